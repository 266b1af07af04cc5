// The user's three choices for a split; all start true.
#pragma once

namespace pelk {

struct OptionFlags {
  bool saveSkipBlocks = true;  // copy blocks with the skip mark, else discard them
  bool saveSyncBlocks = true;  // copy synchronisation blocks to SYNC#.raw, else discard them
  bool saveLogFile = true;     // write Pelk.log
};

}  // namespace pelk
