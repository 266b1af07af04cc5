// What a split that did not finish left where its outputs go, and how a
// user is told: which files of an earlier split were kept as they were,
// and which new files hold only the blocks before the place it stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fatal_error.h"

namespace pelk {

struct SplitRemains {
  bool stopped = false;  // the split did not finish; nothing below is set otherwise
  // Every block was copied: the split stopped while it put its files in
  // place, and the new files are complete.
  bool allBlocksCopied = false;
  RawPlace before;                    // where it stopped reading the raw file
  std::uint64_t keptEarlier = 0;      // files of an earlier split, as they were
  std::vector<std::string> made;      // new files, by full path
  std::vector<std::string> replaced;  // files of an earlier split replaced before the stop
};

// One or two sentences: "Every file there from an earlier split was kept
// as it was; this split had begun to replace 12 of them. CR200.raw,
// SYNC#.raw and Pelk.log are new and hold only the blocks before line
// 48,431." "" for a split that finished.
std::string remainsWords(const SplitRemains& remains);

}  // namespace pelk
