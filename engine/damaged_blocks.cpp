/*
 * Counts every damaged block and remembers the last offset, keeping places only below kPlacesKept.
 */
#include "damaged_blocks.h"

namespace pelk {

void DamagedBlocks::note(std::uint64_t offset, RawPlace place) {
  if (wantsPlace()) places_.push_back(std::move(place));
  note(offset);
}

void DamagedBlocks::note(std::uint64_t offset) {
  ++count_;
  lastOffset_ = offset;
}

}  // namespace pelk
