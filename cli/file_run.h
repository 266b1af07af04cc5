// What a call of pelk-split does with each FILE: its split or its dry run,
// and the fatal error either meets told on standard error. FILEs and
// folders are named as the call named them, relative to the folder it began
// in, which no split changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arguments.h"
#include "call_report.h"
#include "dry_run.h"
#include "fatal_error.h"
#include "output_folder.h"
#include "standard_output.h"
#include "system.h"

namespace pelk::cli {

// The size of every FILE together, as far as they can be opened now: the
// whole that the progress line tells.
std::uint64_t sizeOfFiles(System& system, const std::vector<std::string>& files);

// Splits FILE into `folder` (its missing folders made when the split
// reaches for its first file), and tells on standard error what failed.
// With a report to make, the system is decorated to count what reaches each
// file.
FileReport splitFile(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status);

// What a split of FILE into `folder` would do.
SplitPreview preview(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status);

// Shows a dry run's status lines and table and tells what the split would
// meet; returns the dry run's report.
FileReport reportPreview(System& system, const SplitPreview& preview, const OutputFolder& folder,
                         StandardOutput& status);

}  // namespace pelk::cli
