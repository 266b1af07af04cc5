// The block copier: moves one block from the input to its destination, line
// by line, and counts it.
//
// Output file content: every line of the block in order, cut to 512
// characters, trailing blanks removed and exactly one blank appended, then
// the block's ending blank line as a single blank; CR LF after each line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_buffer.h"
#include "line_files.h"

namespace pelk {

struct BlockCounters {
  std::int32_t foundCount = 0;      // every block copied or discarded
  std::int32_t copiedCount = 0;     // blocks to an output file
  std::int32_t discardedCount = 0;  // blocks to the discard sink
};

class BlockCopier {
 public:
  explicit BlockCopier(LineFiles& files) : files_(files) {}

  // Copies lines from `inputUnit` to `destUnit` up to and including the
  // first blank line. True when that line came; false when the input ended
  // first. Counts the block either way. The block is streamed: only one
  // line is held at a time, or with block writes (LineFiles) its written
  // lines up to a bounded buffer, marked complete before the return.
  bool copyBlock(const Unit& inputUnit, const Unit& destUnit);

  const BlockCounters& counters() const { return counters_; }

 private:
  // Copied lines end with one blank before the CR LF.
  static constexpr bool kBlankAtEnd = true;

  LineFiles& files_;
  BlockCounters counters_;
};

}  // namespace pelk
