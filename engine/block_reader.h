// The block reader: looks at the next block of the raw file without
// consuming it.
//
// Raw file layout as seen here (columns from 1), in the first four lines of
// a block:
//   line 1: the block number, the line's first value;
//   line 2: columns 1-4 the method, or "SYNC" in a synchronisation block;
//           column 9 the skip mark, a lowercase "x";
//   line 3: columns 1-4 "OPER" in a head block;
//   line 4: columns 16-23 the survey line field of a head block.
// A head block opens a measurement; the data blocks after it continue it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "damaged_blocks.h"
#include "line_buffer.h"
#include "line_files.h"
#include "options.h"
#include "output_registry.h"

namespace pelk {

enum class BlockType : int {
  kEndOfInput = -1,
  kDataBlock = 0,
  kHeadBlock = 1,
  kSyncBlock = 2,
};

struct BlockRecord {
  std::array<char, 8> line{};    // survey line field of the block's head
  std::array<char, 4> method{};  // method of the block's head, or "SYNC"
  std::int32_t blockNumber = 0;
  // The block's first value is no whole number (kept going past it):
  // `blockNumber` means nothing.
  bool numberDamaged = false;
};

// The output key: the method and the line field, each without leading and
// trailing blanks, joined; 0 to 12 characters.
std::string outputKey(const std::array<char, 4>& method, const std::array<char, 8>& line);

class BlockReader {
 public:
  BlockReader(LineFiles& files, OutputRegistry& registry, const OptionFlags& options)
      : files_(files), registry_(registry), options_(options) {}

  // Reads the next block's first four lines, fills `record`, chooses the
  // block's `destUnit` and steps `inputUnit` back to the line holding the
  // block number. At the end of the input returns kEndOfInput and touches
  // neither `record` nor `destUnit`. `record` may be currentHead() itself.
  // A block number that is no whole number is fatal (59), with its place
  // in the raw file, unless the options say to keep going: then the block
  // is read as any other and its place noted.
  BlockType readBlockHeader(const Unit& inputUnit, BlockRecord& record, Unit& destUnit);

  BlockRecord& currentHead() { return currentHead_; }
  Unit headUnit() const { return headUnit_; }
  // The blocks kept going past, each once, in the order of the file.
  const DamagedBlocks& damagedBlocks() const { return damagedBlocks_; }

 private:
  Unit routeSkipMark(Unit destUnit) const;
  void stepBackToBlockStart(const Unit& inputUnit);
  void noteDamagedBlock(const Unit& inputUnit);

  LineFiles& files_;
  OutputRegistry& registry_;
  const OptionFlags& options_;

  LineBuffer token_;
  LineBuffer line2_;
  LineBuffer line3_;
  LineBuffer line4_;
  BlockRecord currentHead_;
  Unit headUnit_ = 0;
  DamagedBlocks damagedBlocks_;
};

}  // namespace pelk
