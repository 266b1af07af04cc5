#include "reading_unit.h"

#include <algorithm>
#include <cstring>

#include "fatal_causes.h"
#include "system_causes.h"

namespace pelk {

namespace {

// Bytes asked of the system per read.
constexpr std::size_t kReadChunk = 64 * 1024;
// How far back read data is kept so that stepping back over recent lines
// needs no disk access. Lines longer than this are read again when stepped
// back over.
constexpr std::uint64_t kRetainBytes = 1024 * 1024;

bool endsPlainToken(int c) {
  return c == kBlank || c == kTab || c == ',' || c == '/' || c == '\0';
}

}  // namespace

// Reads more of the file into the buffer, first dropping what lies before
// both the position and the oldest line start still worth keeping.
bool ReadingUnit::fill() {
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
  if (got < 0) fail(causeOfRefusedRead(), file_->lastError());
  if (got == 0) {
    sourceEnded_ = true;
    return false;
  }
  bufferEnd_ += static_cast<std::size_t>(got);
  if (pieceRead_) pieceRead_(unit_, bufferOffset_ + bufferEnd_);
  return true;
}

// Takes one byte, noting the start of each line that a read enters.
int ReadingUnit::take() {
  int c = peek();
  if (c == kEndOfFile) return c;
  if (atLineStart_) rememberLineStart(offset());
  ++position_;
  atLineStart_ = (c == kLineFeed);
  return c;
}

// Takes the rest of the line and its LF (all of what is left of the file
// when no LF comes), copying its first `capacity` bytes to `out`. Returns
// how many were copied, not counting a CR right before the LF (which, if it
// was copied, is blanked again).
std::size_t ReadingUnit::takeRestOfLine(char* out, std::size_t capacity) {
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
      if (last == kCarriageReturn) --length;
      break;
    }
    if (!fill()) break;  // a last line without LF
  }
  atLineStart_ = true;
  restLength_ = length;
  return copied;
}

// Out of line: the line read runs for every line, a cut is rare. A line
// read again after a step back lies at or before the last one counted.
void ReadingUnit::noteCutLine() {
  std::uint64_t start = lineStarts_.back();
  if (cutLines_ > 0 && start <= lastCutStart_) return;
  if (cutLines_ == 0) firstCutStart_ = start;
  ++cutLines_;
  lastCutStart_ = start;
}

bool ReadingUnit::readToken(LineBuffer& buffer) {
  int c;
  while ((c = peek()) == kBlank || c == kTab || c == kCarriageReturn || c == kLineFeed)
    take();
  if (c == kEndOfFile) return false;
  valueLineStart_ = atLineStart_ ? offset() : lineStarts_.back();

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
std::size_t ReadingUnit::takeCarriageReturns() {
  std::size_t count = 0;
  while (peek() == kCarriageReturn) {
    take();
    ++count;
  }
  return count;
}

void ReadingUnit::readQuotedToken(char mark, std::string* token) {
  for (;;) {
    int c = peek();
    if (c == kEndOfFile) failBadValue();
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

void ReadingUnit::readPlainToken(std::string* token) {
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

void ReadingUnit::checkTokenLength(const std::string& token) {
  if (token.size() > kMaxTokenLength) failBadValue();
}

// A value that cannot be read: the user is told the line where it began.
void ReadingUnit::failBadValue() {
  FatalError error(Cause::kBadValue, Subject::kRawContent, unit_, path_);
  error.setPlace(placeOfLineAt(valueLineStart_), path_);
  throw error;
}

// The place of the line that begins at `lineStart`. Worked out only when
// asked for, on disk: the lines before it are counted from the last place
// asked for when that lies before it, so that places asked for in the
// order of the file cost one pass over it in all. A place that cannot be
// worked out has line 0; the reading goes on where it stood either way.
RawPlace ReadingUnit::placeOfLineAt(std::uint64_t lineStart) {
  RawPlace place;
  place.offset = lineStart;
  if (countLinesUpTo(lineStart)) {
    place.line = linesCounted_ + 1;
    place.text = lineStartAt(lineStart);
  }
  if (!file_->seek(bufferOffset_ + bufferEnd_)) fail(causeOfRefusedSeek(), file_->lastError());
  return place;
}

bool ReadingUnit::countLinesUpTo(std::uint64_t offset) {
  if (offset < countedUpTo_) {
    countedUpTo_ = 0;
    linesCounted_ = 0;
  }
  if (!file_->seek(countedUpTo_)) return false;
  std::vector<char> chunk(kReadChunk);
  while (countedUpTo_ < offset) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), offset - countedUpTo_));
    std::int64_t got = file_->read(chunk.data(), want);
    if (got <= 0) return false;
    linesCounted_ +=
        static_cast<std::uint64_t>(std::count(chunk.data(), chunk.data() + got, kLineFeed));
    countedUpTo_ += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The line's first characters as a user can read them and search for: a
// tab, a CR or a stray byte would not show, or would break the text they
// are shown in.
std::string ReadingUnit::lineStartAt(std::uint64_t offset) {
  constexpr std::size_t kShown = 40;
  char bytes[kShown + 2];
  if (!file_->seek(offset)) return "";
  std::int64_t got = file_->read(bytes, sizeof bytes);
  std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
  std::size_t end = std::find(bytes, bytes + size, kLineFeed) - bytes;
  if (end < size && end > 0 && bytes[end - 1] == kCarriageReturn) --end;
  std::string text = printableAscii(std::string_view(bytes, std::min(end, kShown)));
  if (end > kShown) text += "...";
  return text;
}

void ReadingUnit::passOverRestOfLine() {
  // A comma or slash in column 1 ends a token read before any byte of the
  // line was taken.
  if (atLineStart_ && peek() != kEndOfFile) rememberLineStart(offset());
  takeRestOfLine(nullptr, 0);
}

void ReadingUnit::stepBack() {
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
std::uint64_t ReadingUnit::lineStartBeforeOnDisk(std::uint64_t offset) {
  std::vector<char> chunk(kReadChunk);
  std::uint64_t end = offset - 1;  // search bytes before the previous line's last byte
  while (end > 0) {
    std::uint64_t from = end > kReadChunk ? end - kReadChunk : 0;
    std::size_t size = static_cast<std::size_t>(end - from);
    if (!file_->seek(from)) fail(causeOfRefusedSeek(), file_->lastError());
    for (std::size_t got = 0; got < size;) {
      std::int64_t n = file_->read(chunk.data() + got, size - got);
      if (n <= 0) fail(causeOfRefusedRead(), n < 0 ? file_->lastError() : SystemError());
      got += static_cast<std::size_t>(n);
    }
    for (std::size_t i = size; i > 0; --i) {
      if (chunk[i - 1] == kLineFeed) return from + i;
    }
    end = from;
  }
  return 0;
}

void ReadingUnit::restartReadingAt(std::uint64_t offset) {
  if (!file_->seek(offset)) fail(causeOfRefusedSeek(), file_->lastError());
  bufferEnd_ = 0;
  bufferOffset_ = offset;
  position_ = 0;
  sourceEnded_ = false;
}

}  // namespace pelk
