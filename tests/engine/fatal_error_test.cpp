/*
 * Checks that groupedDigits writes an unsigned 64-bit value in decimal with a comma before every
 * three digits counted from the right, from zero up to the largest value.
 */
#include "fatal_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pelk {
namespace {

TEST(GroupedDigitsTest, GroupsOfThree) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {48213, "48,213"},
      {2301774, "2,301,774"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(groupedDigits(value), text);
}

}  // namespace
}  // namespace pelk
