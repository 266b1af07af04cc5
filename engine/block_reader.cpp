/*
 * Classifies the next raw-file block from its first four lines without consuming it.
 * readBlockHeader reads the number line and three more, then decides head, data or synchronisation
 * block. It fills the record and takes the destination from the registry, then steps back four
 * lines so the copier reads the block from its number. A head block's fields become currentHead_
 * and headUnit_, which later data blocks inherit. The skip mark can send head and data blocks to
 * the discard unit, and a damaged number is fatal or noted.
 */
#include "block_reader.h"

#include <algorithm>

namespace pelk {

namespace {

const std::array<char, 8> kQuestionMarkLineField = {' ', ' ', ' ', ' ', ' ', ' ', ' ', '?'};
// Also what a head block with the question-mark line field gets instead.
const std::array<char, 8> kSyncLineField = {' ', ' ', ' ', ' ', ' ', ' ', ' ', '#'};
const std::array<char, 4> kSyncMethod = {'S', 'Y', 'N', 'C'};
constexpr char kSkipMark = 'x';
constexpr std::size_t kSkipMarkColumn = 9;

template <std::size_t N>
std::array<char, N> fieldFrom(std::string_view columns) {
  std::array<char, N> field;
  std::copy_n(columns.begin(), N, field.begin());
  return field;
}

template <std::size_t N>
std::string_view viewOf(const std::array<char, N>& field) {
  return std::string_view(field.data(), N);
}

}  // namespace

// Example: method "AB  " and line field "  12    " give "AB12".
std::string outputKey(const std::array<char, 4>& method, const std::array<char, 8>& line) {
  return std::string(leftAdjustedTrimmed(viewOf(method))) +
         std::string(leftAdjustedTrimmed(viewOf(line)));
}

BlockType BlockReader::readBlockHeader(const Unit& inputUnit, BlockRecord& record, Unit& destUnit) {
  if (!files_.readToken(inputUnit, token_)) return BlockType::kEndOfInput;
  if (!files_.readLine(inputUnit, line2_) || !files_.readLine(inputUnit, line3_) ||
      !files_.readLine(inputUnit, line4_)) {
    return BlockType::kEndOfInput;
  }
  std::optional<std::int32_t> number = readInteger(token_);
  // Steps back before taking the place, so the error names the block's first line.
  if (!number && !options_.keepGoing) {
    stepBackToBlockStart(inputUnit);
    FatalError error(Cause::kNotANumber, Subject::kRawContent, kInternalReadUnit,
                     kInternalReadName);
    error.setPlace(files_.placeOfLine(inputUnit), files_.pathOf(inputUnit));
    throw error;
  }
  record.blockNumber = number.value_or(0);
  record.numberDamaged = !number;

  BlockType type;
  // SYNC is tested first, so a block with both marks is a synchronisation block. It never changes
  // currentHead_ or headUnit_, and the skip mark is not applied to it.
  if (line2_.columns(1, 4) == "SYNC") {
    record.line = kSyncLineField;
    record.method = kSyncMethod;
    destUnit = options_.saveSyncBlocks
                   ? registry_.registerOutput(outputKey(record.method, record.line))
                   : kDiscardUnit;
    type = BlockType::kSyncBlock;
  } else if (line3_.columns(1, 4) == "OPER") {
    record.line = fieldFrom<8>(line4_.columns(16, 23));
    record.method = fieldFrom<4>(line2_.columns(1, 4));
    // A head whose line field is "       ?" files under "#" instead, e.g. method "ABC " gives key
    // "ABC#".
    if (record.line == kQuestionMarkLineField) record.line = kSyncLineField;
    currentHead_ = record;
    destUnit = registry_.registerOutput(outputKey(record.method, record.line));
    headUnit_ = destUnit;
    destUnit = routeSkipMark(destUnit);
    type = BlockType::kHeadBlock;
  } else {
    record.line = currentHead_.line;
    record.method = currentHead_.method;
    // Before the first head block (after a leading synchronisation block)
    // there is no output file to continue: such blocks are discarded.
    destUnit = routeSkipMark(headUnit_ != 0 ? headUnit_ : kDiscardUnit);
    type = BlockType::kDataBlock;
  }

  stepBackToBlockStart(inputUnit);
  // Noted after stepping back, so the offset is the block's start; this is what
  // DamagedBlocks::isNew compares.
  if (record.numberDamaged) noteDamagedBlock(inputUnit);
  return type;
}

void BlockReader::stepBackToBlockStart(const Unit& inputUnit) {
  for (int i = 0; i < 4; ++i)
    files_.stepBack(inputUnit);
}

// Places are read from disk, so only the first ones are worked out: past
// them a damaged block costs no more than any other.
void BlockReader::noteDamagedBlock(const Unit& inputUnit) {
  std::uint64_t offset = files_.offsetOf(inputUnit);
  if (!damagedBlocks_.isNew(offset)) return;
  if (damagedBlocks_.wantsPlace()) {
    damagedBlocks_.note(offset, files_.placeOfLine(inputUnit));
  } else {
    damagedBlocks_.note(offset);
  }
}

Unit BlockReader::routeSkipMark(Unit destUnit) const {
  if (!options_.saveSkipBlocks && line2_.column(kSkipMarkColumn) == kSkipMark) return kDiscardUnit;
  return destUnit;
}

}  // namespace pelk
