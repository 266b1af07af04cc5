// Units: the numbers that name the open files of a split.
//
// A unit is how every message names a file: "unit 12, file .../Pelk.log".
// The numbers of the roles are fixed, because the severe lines show them
// and users' scripts read them.
#pragma once

#include <cstdint>

namespace pelk {

using Unit = std::int32_t;

// Units with a fixed role.
constexpr Unit kRawUnit = 10;
constexpr Unit kDiscardUnit = 11;
constexpr Unit kLogUnit = 12;
constexpr Unit kFirstOutputUnit = 100;

// Integer parsing reports its failures against this pseudo unit and name.
constexpr Unit kInternalReadUnit = -5;
extern const char kInternalReadName[];  // "Internal List-Directed Read"

}  // namespace pelk
