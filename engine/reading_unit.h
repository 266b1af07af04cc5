// A unit opened for reading: the raw file.
//
// It reads ahead in large pieces and finds line ends in its buffer, which
// grows as needed, so lines of any length are read whole. The starts of the
// lines most recently read are remembered, so that stepping back over them
// is a move within the buffer.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "line_buffer.h"
#include "unit_file.h"

namespace pelk {

// A quoted or plain token longer than this is a syntax error.
constexpr std::size_t kMaxTokenLength = 2049;

// Called each time a unit has read another piece ahead, with the offset the
// file has been read up to.
using PieceReadListener = std::function<void(Unit unit, std::uint64_t readUpTo)>;

// How many line starts are remembered for stepping back.
constexpr std::size_t kRememberedLines = 64;

// The starts of the lines read most recently, oldest first; the oldest is
// forgotten when a new one comes and all places are taken.
class RecentLineStarts {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The i-th oldest.
  std::uint64_t at(std::size_t i) const { return starts_[(first_ + i) % kRememberedLines]; }
  std::uint64_t back() const { return at(count_ - 1); }
  void popBack() { --count_; }
  void clear() { count_ = 0; }
  void pushBack(std::uint64_t start) {
    if (count_ == kRememberedLines) {
      first_ = (first_ + 1) % kRememberedLines;
      --count_;
    }
    starts_[(first_ + count_) % kRememberedLines] = start;
    ++count_;
  }

 private:
  std::array<std::uint64_t, kRememberedLines> starts_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

// The buffer holds `bufferEnd_` bytes of the file from `bufferOffset_` on
// (its storage may be larger). `position_` indexes into it; it always stands
// at the start of a line between calls.
class ReadingUnit : public UnitFile {
 public:
  // `pieceRead` is owned by the caller and outlives the unit.
  ReadingUnit(Unit unit, std::unique_ptr<SystemFile> file, std::string path,
              const PieceReadListener& pieceRead)
      : UnitFile(unit, Subject::kRawFile, std::move(file), std::move(path)),
        pieceRead_(pieceRead) {}

  // The next line without its line end, cut to kLineLength characters. A
  // line that lies whole in the buffer is seen where it lies; one that runs
  // past the buffer's end is copied to a scratch field. The view is valid
  // until the next read. False at the end of the file.
  bool readLine(std::string_view* line);
  // Reads the first value of the next line that holds one into `buffer`
  // (see LineFiles::readToken). False at the end of the file.
  bool readToken(LineBuffer& buffer);
  // Moves back to the start of the line before the position.
  void stepBack();
  // Where the line at the position lies, for a user to find it (see
  // placeOfLineAt).
  RawPlace placeOfLineHere() { return placeOfLineAt(offset()); }
  // The offset in the file of the position.
  std::uint64_t offset() const { return bufferOffset_ + position_; }
  // The lines longer than kLineLength that readLine() cut, each counted
  // once however often it was read, and the place of the first (read from
  // disk).
  std::uint64_t cutLines() const { return cutLines_; }
  RawPlace placeOfFirstCutLine() { return placeOfLineAt(firstCutStart_); }

 private:
  static constexpr int kEndOfFile = -1;

  bool fill();
  int peek() {
    if (position_ == bufferEnd_ && !fill()) return kEndOfFile;
    return static_cast<unsigned char>(buffer_[position_]);
  }
  int take();
  void rememberLineStart(std::uint64_t start) {
    lineStarts_.pushBack(start);
    atLineStart_ = false;
  }
  std::size_t takeRestOfLine(char* out, std::size_t capacity);
  void noteCutLine();
  void passOverRestOfLine();
  std::size_t takeCarriageReturns();
  void readQuotedToken(char mark, std::string* token);
  void readPlainToken(std::string* token);
  void checkTokenLength(const std::string& token);
  [[noreturn]] void failBadValue();
  RawPlace placeOfLineAt(std::uint64_t lineStart);
  bool countLinesUpTo(std::uint64_t offset);
  std::string lineStartAt(std::uint64_t offset);
  std::uint64_t lineStartBeforeOnDisk(std::uint64_t offset);
  void restartReadingAt(std::uint64_t offset);

  const PieceReadListener& pieceRead_;

  std::vector<char> buffer_;
  std::size_t bufferEnd_ = 0;
  std::uint64_t bufferOffset_ = 0;
  std::size_t position_ = 0;
  bool sourceEnded_ = false;
  bool atLineStart_ = true;
  RecentLineStarts lineStarts_;
  // The start of the line where the value being read began.
  std::uint64_t valueLineStart_ = 0;
  // Places are worked out only when asked for: the lines before
  // `countedUpTo_` were counted, `linesCounted_` of them.
  std::uint64_t countedUpTo_ = 0;
  std::uint64_t linesCounted_ = 0;
  // A line that runs past the end of the read-ahead, as far as it is seen.
  std::array<char, kLineLength> scratch_;
  // The length of the line takeRestOfLine() took last, its line end apart.
  std::uint64_t restLength_ = 0;
  std::uint64_t cutLines_ = 0;
  std::uint64_t firstCutStart_ = 0;
  std::uint64_t lastCutStart_ = 0;
};

// Inline: the block copier's loop calls it for every line, and the line is
// found where it lies with a memchr; the rare rest is out of line.
inline bool ReadingUnit::readLine(std::string_view* line) {
  if (peek() == kEndOfFile) return false;
  rememberLineStart(offset());
  const char* begin = buffer_.data() + position_;
  const char* lf = static_cast<const char*>(std::memchr(begin, kLineFeed, bufferEnd_ - position_));
  if (!lf) {
    *line = std::string_view(scratch_.data(), takeRestOfLine(scratch_.data(), kLineLength));
    if (restLength_ > kLineLength) noteCutLine();
    return true;
  }
  std::size_t length = static_cast<std::size_t>(lf - begin);
  position_ += length + 1;
  atLineStart_ = true;
  if (length > 0 && begin[length - 1] == kCarriageReturn) --length;
  if (length > kLineLength) {
    noteCutLine();
    length = kLineLength;
  }
  *line = std::string_view(begin, length);
  return true;
}

}  // namespace pelk
