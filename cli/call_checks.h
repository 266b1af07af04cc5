// What refuses a call of pelk-split before anything is written, as a usage
// error: a FILE that is no raw file, a folder of its outputs that is not
// there and cannot be made, and FILEs whose files would meet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "dry_run.h"
#include "output_folder.h"
#include "system.h"

namespace pelk::cli {

// A usage error's problem, and why it refuses each FILE it refuses (by
// FILE, "" for the others).
struct Refusal {
  std::string problem;
  std::vector<std::string> reasons;
};

// Each FILE a regular file, and the folder of its outputs there or free to
// be made; fills `folders`, one for each FILE.
std::optional<Refusal> checkFiles(System& system, const Settings& settings,
                                  std::vector<OutputFolder>* folders);

// Two FILEs whose files would meet, as the dry runs of them all tell.
std::optional<Refusal> checkMeetings(System& system, const Settings& settings,
                                     const std::vector<SplitPreview>& previews);

}  // namespace pelk::cli
