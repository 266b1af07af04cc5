// The split run and the engine state that lives for one split.
//
// One Engine is one program run's worth of state: the unit table, the
// current head, the output registry and the block counters. None of it is
// ever reset, so an Engine performs at most one split; a front end makes one
// Engine per raw file.
//
// Log file "Pelk.log": the header "T BlkID  Mtd     Line", then one line per
// block in fixed columns: 1 the block type (0 data, 1 head, 2 sync),
// 3-7 the block number right-aligned ("*****" when it needs more than five
// characters, "?" when it is no number), 9-12 the method, 14-21 the line
// field; trailing blanks removed.
//
// With keepGoing, a split that met damaged block numbers ends its summary
// with "damaged N block number(s): first at line L".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "block_copier.h"
#include "block_reader.h"
#include "line_files.h"
#include "options.h"
#include "output_registry.h"
#include "split_remains.h"
#include "status_list.h"
#include "system.h"

namespace pelk {

extern const char kLogFileName[];    // "Pelk.log"
extern const char kOpenedRawText[];  // "Open file OK!"

enum class SplitOutcome {
  kCompleted,  // every block handled, summary given
  kRefused,    // the file begins with a data block
  // The user asked to stop (System::stopSignal): the blocks before
  // stoppedAt() are in their files, flushed, and no summary was given.
  kInterrupted,
};

// Lines of the raw file longer than the 512 characters a line holds in the
// receiver's format: each was cut to its first 512 in its output.
struct CutLines {
  std::uint64_t count = 0;
  RawPlace first;  // line 0 when none
};

// One log line, trailing blanks removed. A damaged block number shows as "?".
std::string formatLogLine(BlockType type, const BlockRecord& record);

class Engine {
 public:
  // `options` is read while the split runs; the front end owns it.
  Engine(System& system, StatusList& status, const OptionFlags& options);

  // Opens unit 11 on the null device; the first thing a program run does.
  void openDiscardSink();

  // Opens `path` for reading as unit 10 at its start, takes its folder (or
  // the options' output folder) as the one outputs and the log are opened
  // in (when that folder cannot be used that is fatal, before anything is
  // created), and reports "Open file OK!". The process's current folder
  // stays as it is.
  void openRawFile(const std::string& path);

  // Splits the open raw file from its first block to its end, then closes
  // it. The log and output files stay open while the Engine lives. Files
  // that an earlier split left under the names of the outputs and the log
  // get their new content only when the split has finished; a split that
  // stops (a fatal error, an interrupt) leaves them as they were, and its
  // new files hold the blocks before the place it stopped (remains()).
  SplitOutcome splitRun();

  // The three steps above in a row, as a run without a window takes them.
  SplitOutcome splitRawFile(const std::string& path);

  // Called after each block of the loop has been copied, with its type and
  // its destination unit (the discard sink included).
  using BlockListener = std::function<void(BlockType type, Unit destUnit)>;
  void setBlockListener(BlockListener listener) { blockCopied_ = std::move(listener); }

  // Closes every file the Engine holds open: the raw file, the outputs,
  // the log and the null device. A front end calls it when it is done with
  // the split, and before it ends the process on a fatal error.
  void closeFiles() { files_.closeAll(); }
  // Whether `unit` is open, and the full path of the file open on it, as
  // messages show it.
  bool isOpen(Unit unit) const { return files_.isOpen(unit); }
  const std::string& pathOf(Unit unit) const { return files_.pathOf(unit); }

  const BlockCounters& counters() const { return copier_.counters(); }
  // The blocks copied to each output file still open, by its full path
  // (pathOf): what a report gives each file it lists.
  std::map<std::string, std::int32_t> blocksPerOutput() const;
  // Where the next block would have begun when the split was interrupted;
  // where the data block that begins a refused raw file begins.
  const RawPlace& stoppedAt() const { return stoppedAt_; }
  // What a split that did not finish left; nothing for one that finished.
  const SplitRemains& remains() const { return remains_; }
  // The lines the split cut to 512 characters.
  const CutLines& cutLines() const { return cutLines_; }
  // The blocks whose number was damaged, split all the same (keepGoing).
  const DamagedBlocks& damagedBlocks() const { return reader_.damagedBlocks(); }

 private:
  // False when the split was asked to stop before the next block.
  bool copyBlocks(Unit logUnit);
  // The split from its log on: true when every block was copied and every
  // file is in place.
  bool splitBlocks();
  void noteRemains(const RawPlace& before, bool allBlocksCopied);
  void noteCutLines() noexcept;
  RawPlace placeOfFailure(const FatalError& error);
  bool stopRequested();
  void countBlockTo(Unit destUnit);
  void reportSummary();
  void reportProgress(std::uint64_t bytesRead);

  System& system_;
  StatusList& status_;
  const OptionFlags& options_;
  LineFiles files_;
  OutputRegistry registry_;
  BlockReader reader_;
  BlockCopier copier_;
  std::uint64_t rawFileSize_ = 0;
  BlockListener blockCopied_;
  std::vector<std::int32_t> outputBlocks_;  // by unit, from kFirstOutputUnit on
  RawPlace stoppedAt_;
  SplitRemains remains_;
  CutLines cutLines_;
};

}  // namespace pelk
