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

enum ExitStatus { kExitSplit = 0, kExitRefused = 1, kExitUsage = 2, kExitReportLost = 3 };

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

// What became of one FILE. Made once, as its split or dry run ended; the
// exit status, the JSON report and the end line all read it.
struct FileReport {
  std::string path;  // as given on the command line
  // With --output-dir: the folder its outputs went to (or would go to),
  // "{name}" and "{parent}" filled in.
  std::string outputFolder;
  Outcome outcome = Outcome::kNotTried;
  // Refused: why, in a few words; not tried: the problem of the usage error
  // that refused this FILE, or "".
  std::string reason;
  std::optional<FatalError> fatal;  // the fatal error it met
  int signal = 0;                   // interrupted: the number of the signal that asked
  // Interrupted: where the next block would have begun; refused: where its
  // first block, a data block, begins.
  RawPlace stoppedAt;
  BlockCounters counters;
  DamagedBlocks damagedBlocks;  // kept going past (OptionFlags::keepGoing)
  SplitRemains remains;         // what a split that stopped left
  CutLines cutLines;            // lines cut to 512 characters
  std::vector<OutputReport> outputs;
};

// The outcome of a split or a dry run that ended as `outcome`, or met
// `fatal`, with where it stopped and the signal that stopped it.
void settle(FileReport& file, SplitOutcome outcome, const std::optional<FatalError>& fatal,
            const RawPlace& stoppedAt, int signal);

// The status a call with this FILE alone would end with; none for a FILE
// not begun.
std::optional<int> exitStatusOf(const FileReport& file);

struct CallReport {
  bool dryRun = false;
  OptionFlags options;
  std::string usageError;  // why nothing was tried, or empty
  std::vector<FileReport> files;
  // The status lines or the report could not all be written to standard
  // output (a closed pipe, a full disk).
  bool outputLost = false;
};

// The exit status of the call: 2 after a usage error; 128 + the signal
// when the user stopped it; else that of the first FILE that did not
// split; 3 when every FILE split but standard output was lost.
int exitStatusOf(const CallReport& call);

// What a dry run found for one FILE, stopped by `signal` if interrupted.
FileReport previewReport(const SplitPreview& preview, int signal);

// The outputs and log a split wrote, as counted on their way to the disk.
std::vector<OutputReport> writtenReport(const std::deque<WrittenFile>& files);

}  // namespace pelk::cli
