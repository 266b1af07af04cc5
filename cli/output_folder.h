// --output-dir DIR: the folder the outputs and Pelk.log of each FILE go to.
// DIR is one folder for every FILE, which must exist; or, holding "{name}",
// a folder for each FILE named after it, made when it is missing (its
// parent must exist).
#pragma once

#include <string>

#include "system.h"

namespace pelk::cli {

inline constexpr char kNameField[] = "{name}";

// The raw file's name without its folder and its last extension: "rx1" of
// "card/rx1.raw"; the whole name when nothing stands before the dot.
std::string rawFileStem(const System& system, const std::string& file);

struct OutputFolder {
  std::string path;     // "" without --output-dir: the raw file's folder
  bool toMake = false;  // missing, and made before the split
};

// The output folder of `file` by `pattern` (the value of --output-dir, ""
// when none), checked. Returns a usage error's problem ("DIR: no such
// folder"), or "" with `folder` filled in.
std::string outputFolderOf(System& system, const std::string& pattern, const std::string& file,
                           OutputFolder* folder);

}  // namespace pelk::cli
