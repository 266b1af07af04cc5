// Runs a statement that must fail fatally and checks number, unit and path.
#pragma once

#include <gtest/gtest.h>

#include "fatal_error.h"

// A normal return from `statement` adds a failure that quotes it. A thrown ::pelk::FatalError has
// each field compared, printing what() beside any mismatch. Any other exception leaves the macro
// uncaught, and the do-while(0) lets it stand as one statement.
#define EXPECT_FATAL(statement, number_, unit_, path_)     \
  do {                                                     \
    try {                                                  \
      statement;                                           \
      ADD_FAILURE() << "no fatal error from: " #statement; \
    } catch (const ::pelk::FatalError& fatal) {            \
      EXPECT_EQ(fatal.number(), number_) << fatal.what();  \
      EXPECT_EQ(fatal.unit(), unit_) << fatal.what();      \
      EXPECT_EQ(fatal.path(), path_) << fatal.what();      \
    }                                                      \
  } while (0)
