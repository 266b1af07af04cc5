// Dry runs: a split that reads the raw file and writes nothing anywhere.
//
// The split run is the same code as for a real split; only its system is a
// DryRunSystem (dry_run_system.h), which probes where the split would write
// and counts what it would write there.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "block_copier.h"
#include "damaged_blocks.h"
#include "dry_run_system.h"
#include "fatal_causes.h"
#include "options.h"
#include "split_run.h"
#include "status_list.h"
#include "system.h"

namespace pelk {

// What a split of one raw file would do, found by a dry run.
struct SplitPreview {
  std::string rawFile;
  std::string rawPath;  // its full path (links resolved), or its name where none is given
  std::vector<std::string> statusLines;
  std::deque<DryOutput> outputs;
  std::vector<FileIdentity> inputs;
  // How the split would end, unless it would meet `fatal`.
  SplitOutcome outcome = SplitOutcome::kCompleted;
  // Interrupted: where the next block would have begun; refused: where the
  // data block that begins the raw file begins.
  RawPlace stoppedAt;
  BlockCounters counters;           // as the split would end, or fail, with them
  std::optional<FatalError> fatal;  // the fatal error the split would meet
  // The blocks with a damaged number that a split keeping going would pass.
  DamagedBlocks damagedBlocks;
  CutLines cutLines;  // the lines the split would cut to 512 characters
};

// Splits `rawFile` through a DryRunSystem over `real`. `progress` (may be
// null) receives splitProgress() calls as a real split's status list would;
// the status lines are kept in the result. `makesOutputFolder`: the split
// would make the options' output folder first (see planFolder).
SplitPreview previewSplit(System& real, const std::string& rawFile, const OptionFlags& options,
                          StatusList* progress, bool makesOutputFolder = false);

// Two raw files of one call whose files would meet: an output of both, or
// an output of one that is the other's raw file.
struct SharedOutput {
  bool found = false;
  std::size_t writer = 0;  // index of the raw file whose split writes the output
  std::size_t other = 0;   // index of the raw file it meets
  std::string name;        // the output's name, as the writer names it
  bool rawFile = false;    // the output is the other raw file itself
};

// The first meeting of files among `previews`, in the order of the raw
// files and of each one's outputs. Outputs meet when they are one existing
// file, or land in one folder under names its file system takes for one
// (letter case counts where it keeps letter case, which the folder is asked:
// NameMeetings); an output meets a raw file that it is. `mayMakeFile`: a
// folder that tells nothing by what it holds may be asked with a file made
// and removed at once (never for a dry run).
SharedOutput findSharedOutput(const std::vector<SplitPreview>& previews, System& system,
                              bool mayMakeFile);

}  // namespace pelk
