// The blocks a split kept going past because their number was damaged.
//
// A file that is no raw file at all may have a damaged number in every
// block, so what is kept is bounded: the count of all of them and the
// places of the first kPlacesKept, the first of which the summary names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fatal_error.h"

namespace pelk {

class DamagedBlocks {
 public:
  static constexpr std::size_t kPlacesKept = 1000;

  // Whether the block whose first line begins at `offset` is one not yet
  // noted: the head check reads the first block, and the loop reads it
  // again.
  bool isNew(std::uint64_t offset) const { return count_ == 0 || offset > lastOffset_; }
  // Whether a block noted now would have its place kept.
  bool wantsPlace() const { return places_.size() < kPlacesKept; }
  // Notes a damaged block at `offset`; `place` is kept while wantsPlace().
  void note(std::uint64_t offset, RawPlace place);
  void note(std::uint64_t offset);

  std::uint64_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The first places, in the order of the file: all of them when count()
  // is at most kPlacesKept.
  const std::vector<RawPlace>& places() const { return places_; }

 private:
  std::uint64_t count_ = 0;
  std::uint64_t lastOffset_ = 0;
  std::vector<RawPlace> places_;
};

}  // namespace pelk
