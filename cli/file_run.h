// What a call of pelk-split does with each FILE: its split or its dry run,
// each begun in the folder the call began in, and the fatal error either
// meets told on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arguments.h"
#include "dry_run.h"
#include "fatal_error.h"
#include "json_report.h"
#include "output_folder.h"
#include "standard_output.h"
#include "system.h"

namespace pelk::cli {

// Every FILE is named relative to the folder the call began in; each split
// moves into its file's folder.
class StartFolder {
 public:
  explicit StartFolder(System& system) : system_(system), path_(system.fullPath(".")) {}
  // False when the folder has no full path to come back by.
  bool known() const { return path_ != "."; }
  // Throws as a split does when it cannot move into a folder.
  void enter();

 private:
  System& system_;
  std::string path_;
};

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

// What a split of FILE into `folder` would do, from the start folder.
SplitPreview preview(System& system, StartFolder& start, const std::string& file,
                     const Settings& settings, const OutputFolder& folder, StandardOutput& status);

// Shows a dry run's status lines and table; returns the exit status the
// split would end with.
int reportPreview(const SplitPreview& preview, StandardOutput& status);

}  // namespace pelk::cli
