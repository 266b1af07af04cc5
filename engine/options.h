// The user's choices for a split. The three flags of the window start true;
// block writes and keeping going, choices of pelk-split alone, start false.
#pragma once

#include <string>

namespace pelk {

struct OptionFlags {
  bool saveSkipBlocks = true;  // copy blocks with the skip mark, else discard them
  bool saveSyncBlocks = true;  // copy synchronisation blocks to SYNC#.raw, else discard them
  bool saveLogFile = true;     // write Pelk.log
  // Write each output's lines of a block in one system write once the block
  // has been read whole (the blocks that follow for the same file in the
  // same write), and its log line after them; else one write per line.
  bool blockWrites = false;
  // A block whose first value is no whole number is split like any other
  // (its number only names it in the log), and the split goes on; else such
  // a block ends the split with a fatal error.
  bool keepGoing = false;
  // The folder the outputs and the log are written into (relative names
  // against the process's current folder, which no split changes); empty: the raw
  // file's own folder.
  std::string outputFolder;
};

}  // namespace pelk
