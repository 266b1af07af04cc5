// A raw file refused because it begins with a data block: the split wrote
// nothing, and its status lines end with "Require head block ,first!".
// What pelk-split says of it on standard error, and in its report.
#pragma once

#include <string>

#include "fatal_error.h"

namespace pelk::cli {

// Why, in a few words: "its first block (line 12) is a data block, not a
// head block".
std::string refusalReason(const RawPlace& firstBlock);

// The line on standard error: the file, why, what that means and what to do.
std::string refusalText(const std::string& file, const RawPlace& firstBlock);

}  // namespace pelk::cli
