// The causes behind fatal errors, and what each means to the user.
//
// The "severe (N): ..." line names a number and a unit, which scripts rely
// on but a user in the field cannot act on. Every front end shows one more
// line under it, from the one table here: what happened, and what to do.
#pragma once

#include <string>

#include "fatal_error.h"

namespace pelk {

// One or two sentences for `error`: what happened, and what the user can do
// about it. Never empty.
std::string plainWords(const FatalError& error);

// What a command line adds to plainWords(): the option that gets past the
// failure without mending anything, where one does; "" where none does.
// The window, which has no such options, says nothing more.
std::string commandLineWayOut(const FatalError& error);

// A fatal error as it is told after its split: kept by a dry run's preview
// and a call's report, where the error itself is gone.
struct FatalReport {
  int number = 0;  // 0: no fatal error
  Unit unit = 0;
  std::string path;
  std::string severeText;  // its "severe (N): ..." text
  std::string plainWords;  // and what it means to the user
  std::string wayOut;      // what a command line adds (commandLineWayOut)
  RawPlace place;          // where in the raw file, when its content failed
};

FatalReport reportOf(const FatalError& error);

}  // namespace pelk
