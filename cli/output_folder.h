// --output-dir DIR: the folder the outputs and Pelk.log of each FILE go to.
// DIR is one folder for every FILE, which must exist; or, holding "{name}"
// (the FILE's name without its extension) or "{parent}" (the name of the
// folder FILE is in), a folder for each FILE. Every folder of such a DIR
// below its first placeholder is made when missing, once that FILE's split
// begins; the part before the placeholder must exist.
#pragma once

#include <string>
#include <vector>

#include "system.h"

namespace pelk::cli {

inline constexpr char kNameField[] = "{name}";
inline constexpr char kParentField[] = "{parent}";

// Whether `pattern` holds a placeholder: a folder for each FILE.
bool hasPlaceholder(const std::string& pattern);

// The raw file's name without its folder and its last extension: "rx1" of
// "card/rx1.raw"; the whole name when nothing stands before the dot.
std::string rawFileStem(const System& system, const std::string& file);

// The name of the folder `file` is in, as {parent} gives it: "day01" of
// "survey/day01/rx1.raw"; of a FILE named without a folder, the current
// folder's. Returns a usage error's problem (a root folder has no name), or
// "" with `parent` filled in.
std::string rawFileParent(System& system, const std::string& file, std::string* parent);

struct OutputFolder {
  std::string path;  // "" without --output-dir: the raw file's folder
  // The folders of `path` that are missing, outermost first: made before
  // the split writes its first file.
  std::vector<std::string> toMake;
};

// The output folder of `file` by `pattern` (the value of --output-dir, ""
// when none), checked by looking only: each folder of it exists, or may be
// made (System::probeOutput, as a new output is looked at: Windows tells
// that a folder takes no new one only when asked to make one, so there a
// refusal is met when the split makes it). Returns a usage error's problem
// ("DIR: no such folder"), or "" with `folder` filled in.
std::string outputFolderOf(System& system, const std::string& pattern, const std::string& file,
                           OutputFolder* folder);

// A folder that could not be made, and why.
struct FolderRefusal {
  OpenError error = OpenError::kNone;
  std::string folder;
  SystemError said;  // what the system answered
};

// Makes the folders `folder` lacks, outermost first; one that someone else
// made meanwhile is as good.
FolderRefusal makeOutputFolder(System& system, const OutputFolder& folder);

}  // namespace pelk::cli
