#include "line_files.h"

#include "fatal_causes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace pelk {

namespace {

constexpr int kEndOfFile = -1;
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kTab = '\t';

// Bytes asked of the system per read.
constexpr std::size_t kReadChunk = 64 * 1024;
// How far back read data is kept so that stepping back over recent lines
// needs no disk access. Lines longer than this are read again when stepped
// back over.
constexpr std::uint64_t kRetainBytes = 1024 * 1024;
// How many line starts are remembered for stepping back.
constexpr std::size_t kRememberedLines = 64;
// The most bytes of lines held with block writes on: a larger block goes out
// in several writes. Large enough that a write per block costs little beside
// the copy, small enough that a split's memory stays a few megabytes.
constexpr std::size_t kHeldBytes = 1024 * 1024;
// The most bytes of lines held after the complete runs: log lines of a few
// thousand blocks.
constexpr std::size_t kHeldAfterBytes = 64 * 1024;
// With block writes, the system is asked to begin bringing a file to the
// medium each time this much more was written to it, so that the flush at
// the end of a split finds little left to do: on 200 MB it cut the wait for
// the flush from about 0.3 s to 0.15 s.
constexpr std::uint64_t kStartFlushBytes = 1024 * 1024;

bool endsPlainToken(int c) {
  return c == kBlank || c == kTab || c == ',' || c == '/' || c == '\0';
}

}  // namespace

int openErrorNumber(OpenError error) {
  switch (error) {
    case OpenError::kAccessDenied:
    case OpenError::kReadOnlyFile:
    case OpenError::kWriteProtected:
    case OpenError::kFolderInTheWay:
    case OpenError::kLinkInTheWay:
    case OpenError::kNotAFile:
      return kErrPermissionDenied;
    case OpenError::kPathNotFound:
      return kErrFileNotFound;
    case OpenError::kNoDevice:
      return kErrNoSuchDevice;
    case OpenError::kBadName:
    case OpenError::kNameTooLong:
      return kErrFileNameSpecification;
    case OpenError::kSharingViolation:
    case OpenError::kTooManyFiles:
    case OpenError::kOther:
    case OpenError::kNone:
      break;
  }
  return kErrOpenFailure;
}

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

// One open unit: the file, its access and the read-ahead buffer.
//
// The buffer holds `bufferEnd_` bytes of the file from `bufferOffset_` on
// (its storage may be larger). `position_` indexes into it; it always stands
// at the start of a line between calls.
// The starts of the lines most recently read are remembered, so that a step
// back is a move within the buffer.
class LineFiles::OpenUnit {
 public:
  // `readOnlyBecause`: why the file was opened for reading only (kNone:
  // it may be written).
  OpenUnit(Unit unit, std::unique_ptr<SystemFile> file, std::string path, FileRole role,
           OpenError readOnlyBecause, const PieceReadListener& pieceRead)
      : unit_(unit),
        file_(std::move(file)),
        identity_(file_->identity()),
        path_(std::move(path)),
        discards_(role == FileRole::kNullDevice),
        readOnlyBecause_(readOnlyBecause),
        pieceRead_(pieceRead) {}

  Unit unit() const { return unit_; }
  const std::string& path() const { return path_; }
  const SystemFile& file() const { return *file_; }
  const FileIdentity& identity() const { return identity_; }

  bool readLine(std::string_view* line, char* scratch);
  bool readToken(LineBuffer& buffer);
  void writeLine(std::string_view text, bool blankAtEnd, std::vector<char>& line);
  // Writes whole lines, CR LF ended, in one system write.
  void writeLines(const char* data, std::size_t size);
  // Fails (47) when the unit refuses writes.
  void checkWritable() const {
    if (readOnlyBecause_ != OpenError::kNone) fail(kErrWriteReadOnly, causeOf(readOnlyBecause_));
  }
  bool discards() const { return discards_; }
  void stepBack();
  // Whether a line has been written to the unit's file.
  bool written() const { return !truncateMark_ && !discards_; }
  void flush();
  // Starts bringing the file to the medium each time `bytes` more were
  // written: the flush at the end then waits for less.
  void startFlushEvery(std::uint64_t bytes) {
    if (writeOffset_ - flushStartedAt_ < bytes) return;
    file_->startFlush(flushStartedAt_, writeOffset_);
    flushStartedAt_ = writeOffset_;
  }

 private:
  [[noreturn]] void failWrite(const char* data, std::size_t written);
  void truncateOldContent();
  std::uint64_t offset() const { return bufferOffset_ + position_; }
  bool fill();
  int peek();
  int take();
  void rememberLineStart(std::uint64_t start);
  std::size_t takeRestOfLine(char* out, std::size_t capacity);
  void passOverRestOfLine();
  std::size_t takeCarriageReturns();
  void readQuotedToken(char mark, std::string* token);
  void readPlainToken(std::string* token);
  void checkTokenLength(const std::string& token) const;
  std::uint64_t lineStartBeforeOnDisk(std::uint64_t offset);
  void restartReadingAt(std::uint64_t offset);
  [[noreturn]] void fail(int number, Cause cause) const {
    throw FatalError(number, unit_, path_, cause);
  }

  Unit unit_;
  std::unique_ptr<SystemFile> file_;
  // Taken once: asking the system again at each open made n opens cost n² calls.
  FileIdentity identity_;
  std::string path_;
  // Lines written to the null device reach no file: they are dropped here,
  // without a system call.
  bool discards_;
  OpenError readOnlyBecause_;
  const PieceReadListener& pieceRead_;  // owned by LineFiles
  bool truncateMark_ = true;
  std::uint64_t writeOffset_ = 0;  // where the next written line begins
  std::uint64_t flushStartedAt_ = 0;

  std::vector<char> buffer_;
  std::size_t bufferEnd_ = 0;
  std::uint64_t bufferOffset_ = 0;
  std::size_t position_ = 0;
  bool sourceEnded_ = false;
  bool atLineStart_ = true;
  RecentLineStarts lineStarts_;
};

// Reads more of the file into the buffer, first dropping what lies before
// both the position and the oldest line start still worth keeping.
bool LineFiles::OpenUnit::fill() {
  if (sourceEnded_) return false;
  std::uint64_t keepFrom = offset();
  for (std::size_t i = 0; i < lineStarts_.size(); ++i) {
    std::uint64_t start = lineStarts_.at(i);
    if (start >= bufferOffset_ && offset() - start <= kRetainBytes) {
      keepFrom = start;
      break;
    }
  }
  std::size_t drop = static_cast<std::size_t>(keepFrom - bufferOffset_);
  if (drop > 0) {
    std::memmove(buffer_.data(), buffer_.data() + drop, bufferEnd_ - drop);
    bufferEnd_ -= drop;
    bufferOffset_ += drop;
    position_ -= drop;
  }
  // The storage only grows, and is never cleared: what it held is overwritten.
  if (buffer_.size() < bufferEnd_ + kReadChunk) buffer_.resize(bufferEnd_ + kReadChunk);
  std::int64_t got = file_->read(buffer_.data() + bufferEnd_, kReadChunk);
  if (got < 0) fail(kErrDuringRead, Cause::kReadFailed);
  if (got == 0) {
    sourceEnded_ = true;
    return false;
  }
  bufferEnd_ += static_cast<std::size_t>(got);
  if (pieceRead_) pieceRead_(unit_, bufferOffset_ + bufferEnd_);
  return true;
}

int LineFiles::OpenUnit::peek() {
  if (position_ == bufferEnd_ && !fill()) return kEndOfFile;
  return static_cast<unsigned char>(buffer_[position_]);
}

// Takes one byte, noting the start of each line that a read enters.
int LineFiles::OpenUnit::take() {
  int c = peek();
  if (c == kEndOfFile) return c;
  if (atLineStart_) rememberLineStart(offset());
  ++position_;
  atLineStart_ = (c == kLineFeed);
  return c;
}

void LineFiles::OpenUnit::rememberLineStart(std::uint64_t start) {
  lineStarts_.pushBack(start);
  atLineStart_ = false;
}

// A line that lies whole in the buffer is seen where it lies; one that runs
// past the buffer's end is copied to `scratch` (kLineLength characters).
bool LineFiles::OpenUnit::readLine(std::string_view* line, char* scratch) {
  if (peek() == kEndOfFile) return false;
  rememberLineStart(offset());
  const char* begin = buffer_.data() + position_;
  const char* lf = static_cast<const char*>(std::memchr(begin, kLineFeed, bufferEnd_ - position_));
  if (!lf) {
    *line = std::string_view(scratch, takeRestOfLine(scratch, kLineLength));
    return true;
  }
  std::size_t length = static_cast<std::size_t>(lf - begin);
  position_ += length + 1;
  atLineStart_ = true;
  if (length > 0 && begin[length - 1] == kCarriageReturn) --length;
  *line = std::string_view(begin, std::min(length, kLineLength));
  return true;
}

// Takes the rest of the line and its LF (all of what is left of the file
// when no LF comes), copying its first `capacity` bytes to `out`. Returns
// how many were copied, not counting a CR right before the LF (which, if it
// was copied, is blanked again).
std::size_t LineFiles::OpenUnit::takeRestOfLine(char* out, std::size_t capacity) {
  std::size_t copied = 0;
  std::size_t length = 0;  // bytes of the line so far
  char last = 0;
  for (;;) {
    const char* begin = buffer_.data() + position_;
    std::size_t available = bufferEnd_ - position_;
    const char* lf = static_cast<const char*>(std::memchr(begin, kLineFeed, available));
    std::size_t piece = lf ? static_cast<std::size_t>(lf - begin) : available;
    if (copied < capacity) {
      std::size_t n = std::min(piece, capacity - copied);
      std::memcpy(out + copied, begin, n);
      copied += n;
    }
    if (piece > 0) last = begin[piece - 1];
    length += piece;
    position_ += piece;
    if (lf) {
      ++position_;
      if (last == kCarriageReturn && copied == length) out[--copied] = kBlank;
      break;
    }
    if (!fill()) break;  // a last line without LF
  }
  atLineStart_ = true;
  return copied;
}

bool LineFiles::OpenUnit::readToken(LineBuffer& buffer) {
  int c;
  while ((c = peek()) == kBlank || c == kTab || c == kCarriageReturn || c == kLineFeed)
    take();
  if (c == kEndOfFile) return false;

  std::string token;
  bool haveToken = true;
  if (c == '\'' || c == '"') {
    take();
    readQuotedToken(static_cast<char>(c), &token);
  } else if (c == ',' || c == '/') {
    haveToken = false;
  } else {
    readPlainToken(&token);
  }
  if (haveToken) buffer.assign(token);
  passOverRestOfLine();
  return true;
}

// Takes a run of CRs and returns how many there were. Directly before a LF
// they belong to the line end; elsewhere they are data.
std::size_t LineFiles::OpenUnit::takeCarriageReturns() {
  std::size_t count = 0;
  while (peek() == kCarriageReturn) {
    take();
    ++count;
  }
  return count;
}

void LineFiles::OpenUnit::readQuotedToken(char mark, std::string* token) {
  for (;;) {
    int c = peek();
    if (c == kEndOfFile) fail(kErrListDirectedSyntax, Cause::kBadValue);
    if (c == kCarriageReturn) {
      std::size_t carriageReturns = takeCarriageReturns();
      if (peek() != kLineFeed) token->append(carriageReturns, kCarriageReturn);
      checkTokenLength(*token);
      continue;
    }
    take();
    if (c == kLineFeed) continue;  // line ends inside a quoted token add nothing
    if (c == mark) {
      if (peek() != mark) return;
      take();
    }
    token->push_back(static_cast<char>(c));
    checkTokenLength(*token);
  }
}

void LineFiles::OpenUnit::readPlainToken(std::string* token) {
  for (;;) {
    int c = peek();
    if (c == kEndOfFile || c == kLineFeed || endsPlainToken(c)) return;
    if (c == kCarriageReturn) {
      std::size_t carriageReturns = takeCarriageReturns();
      if (peek() == kLineFeed) return;
      token->append(carriageReturns, kCarriageReturn);
    } else {
      token->push_back(static_cast<char>(take()));
    }
    checkTokenLength(*token);
  }
}

void LineFiles::OpenUnit::checkTokenLength(const std::string& token) const {
  if (token.size() > kMaxTokenLength) fail(kErrListDirectedSyntax, Cause::kBadValue);
}

void LineFiles::OpenUnit::passOverRestOfLine() {
  // A comma or slash in column 1 ends a token read before any byte of the
  // line was taken.
  if (atLineStart_ && peek() != kEndOfFile) rememberLineStart(offset());
  takeRestOfLine(nullptr, 0);
}

// Runs once per line: its failures are out of line, so that it stays small.
// The blank and the line end go in as immediates: a constant read from
// memory (which the compiler made of two single-byte stores) touches one
// more page for every line.
void LineFiles::OpenUnit::writeLine(std::string_view text, bool blankAtEnd,
                                    std::vector<char>& line) {
  if (discards_) return;
  const std::size_t size = text.size() + (blankAtEnd ? 1 : 0) + 2;
  if (line.size() < size) line.resize(size);
  std::memcpy(line.data(), text.data(), text.size());
  char* end = line.data() + text.size();
  if (blankAtEnd) *end++ = kBlank;
  std::memcpy(end, "\r\n", 2);
  writeLines(line.data(), size);
}

inline void LineFiles::OpenUnit::writeLines(const char* data, std::size_t size) {
  checkWritable();
  if (truncateMark_) truncateOldContent();
  std::size_t written = file_->write(data, size);
  if (written != size) failWrite(data, written);
  writeOffset_ += size;
}

// A file holds whole lines only: the piece of a line that reached it goes
// again (a full disk lets a piece through before it refuses). The whole
// lines before it stay.
void LineFiles::OpenUnit::failWrite(const char* data, std::size_t written) {
  std::size_t whole = written;
  while (whole > 0 && data[whole - 1] != kLineFeed)
    --whole;
  if (whole < written && file_->seek(writeOffset_ + whole)) file_->truncateHere();
  fail(kErrDuringWrite, causeOf(file_->writeRefusal()));
}

// The first line written replaces what the file held. The old content goes
// right before that line is written, not after: a process killed between
// the two leaves an empty file, never a new line followed by the rest of
// an old one.
void LineFiles::OpenUnit::truncateOldContent() {
  if (!file_->truncateHere()) fail(kErrDuringWrite, causeOf(file_->refusal()));
  truncateMark_ = false;
}

void LineFiles::OpenUnit::flush() {
  if (!file_->flush()) fail(kErrDuringWrite, causeOf(file_->refusal()));
}

void LineFiles::OpenUnit::stepBack() {
  std::uint64_t here = offset();
  if (here == 0) return;
  atLineStart_ = true;
  if (!lineStarts_.empty() && lineStarts_.back() < here) {
    std::uint64_t target = lineStarts_.back();
    lineStarts_.popBack();
    if (target >= bufferOffset_) {
      position_ = static_cast<std::size_t>(target - bufferOffset_);
      return;
    }
    restartReadingAt(target);
    return;
  }
  lineStarts_.clear();
  restartReadingAt(lineStartBeforeOnDisk(here));
}

// The start of the line whose last byte lies right before `offset`, found
// by reading the file backwards for the LF before it. Needed only when a
// step back goes further back than the line starts remembered.
std::uint64_t LineFiles::OpenUnit::lineStartBeforeOnDisk(std::uint64_t offset) {
  std::vector<char> chunk(kReadChunk);
  std::uint64_t end = offset - 1;  // search bytes before the previous line's last byte
  while (end > 0) {
    std::uint64_t from = end > kReadChunk ? end - kReadChunk : 0;
    std::size_t size = static_cast<std::size_t>(end - from);
    if (!file_->seek(from)) fail(kErrBackspace, Cause::kReadFailed);
    for (std::size_t got = 0; got < size;) {
      std::int64_t n = file_->read(chunk.data() + got, size - got);
      if (n <= 0) fail(kErrDuringRead, Cause::kReadFailed);
      got += static_cast<std::size_t>(n);
    }
    for (std::size_t i = size; i > 0; --i) {
      if (chunk[i - 1] == kLineFeed) return from + i;
    }
    end = from;
  }
  return 0;
}

void LineFiles::OpenUnit::restartReadingAt(std::uint64_t offset) {
  if (!file_->seek(offset)) fail(kErrBackspace, Cause::kReadFailed);
  bufferEnd_ = 0;
  bufferOffset_ = offset;
  position_ = 0;
  sourceEnded_ = false;
}

LineFiles::LineFiles(System& system) : system_(system) {}

LineFiles::~LineFiles() = default;

void LineFiles::openUnit(Unit unit, const std::string& name, FileRole role) {
  if (isOpen(unit)) throw std::logic_error("unit " + std::to_string(unit) + " is already open");
  std::string path = system_.fullPath(name);
  OpenError error = OpenError::kNone;
  Access access = role == FileRole::kInput ? Access::kReadOnly : Access::kReadWrite;
  // The raw file is never written; any reason will do.
  OpenError readOnlyBecause = access == Access::kReadOnly ? OpenError::kOther : OpenError::kNone;
  std::unique_ptr<SystemFile> file = system_.open(name, role, access, Sharing::kOthersRead, &error);
  if (!file && access == Access::kReadWrite &&
      (error == OpenError::kAccessDenied || error == OpenError::kReadOnlyFile ||
       error == OpenError::kWriteProtected)) {
    readOnlyBecause = error;
    file = system_.open(name, role, Access::kReadOnly, Sharing::kOthersRead, &error);
  } else if (!file && error == OpenError::kSharingViolation) {
    readOnlyBecause = error;
    file = system_.open(name, role, Access::kReadOnly, Sharing::kOthersReadWrite, &error);
  }
  if (!file) {
    std::uint64_t limit = error == OpenError::kTooManyFiles ? system_.openFileLimit() : 0;
    throw FatalError(openErrorNumber(error), unit, path, causeOf(error), limit);
  }

  auto opened = std::make_unique<OpenUnit>(unit, std::move(file), std::move(path), role,
                                           readOnlyBecause, pieceRead_);
  for (const auto& other : units_) {
    if (other && opened->identity().sameFileAs(other->identity())) {
      Cause cause = other->unit() == kRawUnit ? Cause::kRawFileIsOutput : Cause::kOutputTwice;
      throw FatalError(kErrOpenFailure, unit, opened->path(), cause);
    }
  }
  if (static_cast<std::size_t>(unit) >= units_.size()) units_.resize(unit + 1);
  units_[unit] = std::move(opened);
}

LineFiles::OpenUnit* LineFiles::find(Unit unit) const {
  if (unit < 0 || static_cast<std::size_t>(unit) >= units_.size()) return nullptr;
  return units_[unit].get();
}

LineFiles::OpenUnit& LineFiles::unitFor(Unit unit) const {
  OpenUnit* open = find(unit);
  if (!open) throw std::logic_error("unit " + std::to_string(unit) + " is not open");
  return *open;
}

bool LineFiles::readLine(Unit unit, LineBuffer& buffer) {
  std::string_view line;
  if (!readLine(unitFor(unit), &line)) return false;
  buffer.assign(line);
  return true;
}

// Hot: beside the block copier's loop, which calls it for every line.
[[gnu::hot]] bool LineFiles::readLine(OpenUnit& unit, std::string_view* line) {
  return unit.readLine(line, readScratch_.data());
}

bool LineFiles::readToken(Unit unit, LineBuffer& buffer) {
  return unitFor(unit).readToken(buffer);
}

void LineFiles::writeLine(Unit unit, std::string_view text) {
  writeLine(unitFor(unit), text, false);
}

// Hot: beside the block copier's loop, which calls it for every line.
[[gnu::hot]] void LineFiles::writeLine(OpenUnit& unit, std::string_view text, bool blankAtEnd) {
  if (blockWrites_) {
    holdLine(unit, text, blankAtEnd);
    return;
  }
  unit.writeLine(text, blankAtEnd, line_);
}

void LineFiles::setBlockWrites(bool on) {
  blockWrites_ = on;
  if (on) {
    held_.bytes.resize(kHeldBytes);
    heldAfter_.bytes.resize(kHeldAfterBytes);
  }
}

void LineFiles::HeldLines::append(std::string_view text, bool blankAtEnd) {
  char* end = bytes.data() + size;
  std::memcpy(end, text.data(), text.size());
  end += text.size();
  if (blankAtEnd) *end++ = kBlank;
  std::memcpy(end, "\r\n", 2);
  size = static_cast<std::size_t>(end + 2 - bytes.data());
}

// A unit that refuses writes fails at its first line, as without block
// writes, not once a block later.
void LineFiles::holdLine(OpenUnit& unit, std::string_view text, bool blankAtEnd) {
  if (unit.discards()) return;
  unit.checkWritable();
  const std::size_t size = text.size() + (blankAtEnd ? 1 : 0) + 2;
  if (heldAfter_.unit == &unit) writeHeldLines();  // its own lines keep their order
  if (held_.unit != &unit) {
    writeHeldRuns(held_.size);
  } else if (held_.size + size > held_.bytes.size()) {
    makeHeldRoomFor(size);
  }
  if (size > held_.bytes.size()) {
    unit.writeLine(text, blankAtEnd, line_);
    return;
  }
  held_.append(text, blankAtEnd);
  held_.unit = &unit;
}

// The complete runs go out; the run being written stays held, unless it
// will not fit even alone: a run larger than the buffer goes out in pieces
// of whole lines.
void LineFiles::makeHeldRoomFor(std::size_t size) {
  if (held_.size - heldComplete_ + size > held_.bytes.size()) {
    writeHeldRuns(held_.size);
  } else {
    writeHeldRuns(heldComplete_);
  }
}

void LineFiles::completeHeldRun() {
  heldComplete_ = held_.size;
}

void LineFiles::writeLineAfterHeld(Unit unit, std::string_view text) {
  OpenUnit& open = unitFor(unit);
  if (!blockWrites_) {
    open.writeLine(text, false, line_);
    return;
  }
  if (open.discards()) return;
  open.checkWritable();
  const std::size_t size = text.size() + 2;
  if (held_.unit == &open) writeHeldLines();  // its own lines keep their order
  if ((heldAfter_.unit != &open && heldAfter_.size > 0) ||
      heldAfter_.size + size > heldAfter_.bytes.size()) {
    writeLinesHeldAfter();
  }
  if (size > heldAfter_.bytes.size()) {
    open.writeLine(text, false, line_);
    return;
  }
  heldAfter_.append(text, false);
  heldAfter_.unit = &open;
}

// Writes the first `size` bytes of the held runs in one system write and
// keeps the rest. Everything held is let go while the write runs: after a
// failed write nothing more may reach a file, since a later line would
// follow a gap and the lines held after the runs may tell of runs that did
// not reach their file whole.
void LineFiles::writeHeldRuns(std::size_t size) {
  if (size == 0) return;
  OpenUnit* const unit = held_.unit;
  const std::size_t heldSize = held_.size;
  OpenUnit* const afterUnit = heldAfter_.unit;
  const std::size_t afterSize = heldAfter_.size;
  held_.clear();
  heldComplete_ = 0;
  heldAfter_.clear();
  unit->writeLines(held_.bytes.data(), size);
  unit->startFlushEvery(kStartFlushBytes);
  heldAfter_.size = afterSize;
  heldAfter_.unit = afterUnit;
  if (heldSize > size) {
    std::memmove(held_.bytes.data(), held_.bytes.data() + size, heldSize - size);
    held_.size = heldSize - size;
    held_.unit = unit;
  }
}

// The complete runs first, then the lines held after them.
void LineFiles::writeLinesHeldAfter() {
  writeHeldRuns(heldComplete_);
  if (heldAfter_.size == 0) return;
  OpenUnit& unit = *heldAfter_.unit;
  const std::size_t size = heldAfter_.size;
  heldAfter_.clear();
  unit.writeLines(heldAfter_.bytes.data(), size);
}

void LineFiles::writeHeldLines() {
  writeLinesHeldAfter();
  writeHeldRuns(held_.size);
}

void LineFiles::writeHeldLinesAfterFailure() noexcept {
  try {
    writeHeldLines();
  } catch (...) {
  }
}

void LineFiles::dropHeldLinesOf(const OpenUnit* unit) {
  if (held_.unit == unit) {
    held_.clear();
    heldComplete_ = 0;
  }
  if (heldAfter_.unit == unit) heldAfter_.clear();
}

void LineFiles::stepBack(Unit unit) {
  unitFor(unit).stepBack();
}

void LineFiles::closeUnit(Unit unit) {
  OpenUnit* open = find(unit);
  if (!open) return;
  dropHeldLinesOf(open);
  units_[unit].reset();
}

void LineFiles::closeAll() {
  held_.clear();
  heldComplete_ = 0;
  heldAfter_.clear();
  units_.clear();
}

void LineFiles::flushWrittenFiles() {
  writeHeldLines();
  for (const auto& unit : units_) {
    if (unit && unit->written()) unit->flush();
  }
}

bool LineFiles::isOpen(Unit unit) const {
  return find(unit) != nullptr;
}

const std::string& LineFiles::pathOf(Unit unit) const {
  return unitFor(unit).path();
}

std::uint64_t LineFiles::sizeOf(Unit unit) const {
  return unitFor(unit).file().size();
}

std::int32_t parseInteger(const LineBuffer& buffer) {
  std::string_view text = buffer.view();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == kBlank || text[i] == kTab))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t firstDigit = i;
  std::int64_t magnitude = 0;
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit)
      throw FatalError(kErrListDirectedSyntax, kInternalReadUnit, kInternalReadName,
                       Cause::kNotANumber);
  }
  bool ended =
      i == text.size() || text[i] == kBlank || text[i] == kTab || text[i] == ',' || text[i] == '/';
  if (i == firstDigit || !ended) {
    throw FatalError(kErrListDirectedSyntax, kInternalReadUnit, kInternalReadName,
                     Cause::kNotANumber);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace pelk
