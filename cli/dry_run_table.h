// The table --dry-run shows under a FILE's status lines: the files its split
// would write, with their blocks, lines and bytes, and what is on disk now.
#pragma once

#include <string>
#include <vector>

#include "dry_run.h"

namespace pelk::cli {

// The files a split would write, one row each.
std::vector<std::string> outputTable(const SplitPreview& preview);

}  // namespace pelk::cli
