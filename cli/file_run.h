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

// The severe line, which scripts read, then what it means in plain words.
void reportFatal(const FatalError& error, StandardOutput& status);

// Splits FILE into `folder`, made first when it is missing (a failure to
// make it is fatal, as one to enter it). With a report to make, the system
// is decorated to count what reaches each file.
FileReport splitFile(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status);

// What a split of FILE into `folder` would do.
SplitPreview preview(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status);

// Shows a dry run's status lines and table; returns the exit status the
// split would end with.
int reportPreview(const SplitPreview& preview, StandardOutput& status);

}  // namespace pelk::cli
