#include "held_lines.h"

#include <cstring>

namespace pelk {

namespace {

// The most bytes of lines held: a larger run goes out in several writes.
// Large enough that a write per block costs little beside the copy, small
// enough that a split's memory stays a few megabytes.
constexpr std::size_t kHeldBytes = 1024 * 1024;
// The most bytes of lines held after the complete runs: log lines of a few
// thousand blocks.
constexpr std::size_t kHeldAfterBytes = 64 * 1024;

}  // namespace

void HeldLines::start() {
  runs_.bytes.resize(kHeldBytes);
  after_.bytes.resize(kHeldAfterBytes);
}

void HeldLines::Buffer::append(std::string_view text, bool blankAtEnd) {
  char* end = bytes.data() + size;
  std::memcpy(end, text.data(), text.size());
  end += text.size();
  if (blankAtEnd) *end++ = kBlank;
  std::memcpy(end, "\r\n", 2);
  size = static_cast<std::size_t>(end + 2 - bytes.data());
}

// A unit that refuses writes fails at its first line, as without block
// writes, not once a block later.
void HeldLines::hold(WritingUnit& unit, std::string_view text, bool blankAtEnd,
                     std::vector<char>& line) {
  if (unit.discards()) return;
  unit.checkWritable();
  const std::size_t size = text.size() + (blankAtEnd ? 1 : 0) + 2;
  if (after_.unit == &unit) writeAll();  // its own lines keep their order
  if (runs_.unit != &unit) {
    writeRuns(runs_.size);
  } else if (runs_.size + size > runs_.bytes.size()) {
    makeRoomFor(size);
  }
  if (size > runs_.bytes.size()) {
    unit.writeLine(text, blankAtEnd, line);
    return;
  }
  runs_.append(text, blankAtEnd);
  runs_.unit = &unit;
}

// The complete runs go out; the run being written stays held, unless it
// will not fit even alone: a run larger than the buffer goes out in pieces
// of whole lines.
void HeldLines::makeRoomFor(std::size_t size) {
  if (runs_.size - completeSize_ + size > runs_.bytes.size()) {
    writeRuns(runs_.size);
  } else {
    writeRuns(completeSize_);
  }
}

void HeldLines::holdAfter(WritingUnit& unit, std::string_view text, std::vector<char>& line) {
  if (unit.discards()) return;
  unit.checkWritable();
  const std::size_t size = text.size() + 2;
  if (runs_.unit == &unit) writeAll();  // its own lines keep their order
  if ((after_.unit != &unit && after_.size > 0) || after_.size + size > after_.bytes.size()) {
    writeLinesHeldAfter();
  }
  if (size > after_.bytes.size()) {
    unit.writeLine(text, false, line);
    return;
  }
  after_.append(text, false);
  after_.unit = &unit;
}

// Writes the first `size` bytes of the held runs in one system write and
// keeps the rest. Everything held is let go while the write runs: after a
// failed write nothing more may reach a file, since a later line would
// follow a gap and the lines held after the runs may tell of runs that did
// not reach their file whole.
void HeldLines::writeRuns(std::size_t size) {
  if (size == 0) return;
  WritingUnit* const unit = runs_.unit;
  const std::size_t heldSize = runs_.size;
  WritingUnit* const afterUnit = after_.unit;
  const std::size_t afterSize = after_.size;
  runs_.clear();
  completeSize_ = 0;
  after_.clear();
  unit->writeLines(runs_.bytes.data(), size);
  after_.size = afterSize;
  after_.unit = afterUnit;
  if (heldSize > size) {
    std::memmove(runs_.bytes.data(), runs_.bytes.data() + size, heldSize - size);
    runs_.size = heldSize - size;
    runs_.unit = unit;
  }
}

// The complete runs first, then the lines held after them.
void HeldLines::writeLinesHeldAfter() {
  writeRuns(completeSize_);
  if (after_.size == 0) return;
  WritingUnit& unit = *after_.unit;
  const std::size_t size = after_.size;
  after_.clear();
  unit.writeLines(after_.bytes.data(), size);
}

void HeldLines::writeAll() {
  writeLinesHeldAfter();
  writeRuns(runs_.size);
}

void HeldLines::dropLinesOf(const WritingUnit* unit) {
  if (runs_.unit == unit) {
    runs_.clear();
    completeSize_ = 0;
  }
  if (after_.unit == unit) after_.clear();
}

void HeldLines::clear() {
  runs_.clear();
  completeSize_ = 0;
  after_.clear();
}

}  // namespace pelk
