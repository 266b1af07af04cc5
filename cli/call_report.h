// The report of one call of pelk-split: what became of each FILE, as its
// split or its dry run ended, kept for the JSON report.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "block_copier.h"
#include "counting_system.h"
#include "dry_run.h"
#include "fatal_error.h"
#include "options.h"
#include "split_remains.h"
#include "split_run.h"

namespace pelk::cli {

enum class Outcome { kSplit, kRefused, kFatal, kInterrupted, kNotTried };

// The outcome's name in the report: "split", "not_tried".
const char* outcomeName(Outcome outcome);

// The name of every outcome in the report, as the help lists them:
// "split, refused, ...".
std::string outcomeNames();

// One output file or the log, as written or as a dry run would write it.
struct OutputReport {
  std::string name;
  bool isLog = false;
  std::int32_t blocks = 0;
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  std::string onDisk;  // dry runs only: "replaced", "kept" or "new"
};

struct FileReport {
  std::string path;  // as given on the command line
  // With --output-dir: the folder its outputs went to (or would go to),
  // "{name}" filled in.
  std::string outputFolder;
  Outcome outcome = Outcome::kNotTried;
  // Why it was refused: it begins with a data block, or (not tried) a usage
  // error refused it.
  std::string reason;
  int exitStatus = 0;
  BlockCounters counters;
  std::optional<FatalError> fatal;
  RawPlace stoppedAt;           // where an interrupted split stopped
  DamagedBlocks damagedBlocks;  // kept going past (OptionFlags::keepGoing)
  SplitRemains remains;         // what a split that stopped left
  CutLines cutLines;            // lines cut to 512 characters
  std::vector<OutputReport> outputs;
};

struct CallReport {
  bool dryRun = false;
  OptionFlags options;
  int exitStatus = 0;
  std::string usageError;  // why nothing was tried, or empty
  std::vector<FileReport> files;
};

// What a dry run found for one FILE.
FileReport previewReport(const SplitPreview& preview, int exitStatus);

// The outputs and log a split wrote, as counted on their way to the disk.
std::vector<OutputReport> writtenReport(const std::deque<WrittenFile>& files);

// Takes the fatal error's number, unit, path and texts into `report`.
void setFatal(FileReport& report, const FatalError& error);

}  // namespace pelk::cli
