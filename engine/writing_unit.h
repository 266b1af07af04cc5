// A unit opened for writing: an output file, the log or the null device.
//
// Every line goes to the system in a write of its own, ended by CR LF, so a
// file on disk always holds every line written so far. The first line
// written replaces what the file held (the truncate mark): a file this
// split made gets its lines at once; one that was there (an earlier
// split's) keeps its old content until the split has finished, and its new
// lines go to a new file beside it that then takes its place
// (finishReplacement), or is removed when the split stops
// (abandonReplacement). A file holds whole lines only: the piece of a line
// that a refused write let through is cut off again before the failure is
// raised.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "line_buffer.h"
#include "unit_file.h"

namespace pelk {

class WritingUnit : public UnitFile {
 public:
  // `readOnlyBecause`: why the file was opened for reading only (kNone: it
  // may be written), and what the system said when it refused to open it
  // for writing. `discards`: the null device, whose lines are dropped here
  // without a system call.
  WritingUnit(Unit unit, Subject subject, std::unique_ptr<SystemFile> file, std::string path,
              bool discards, OpenError readOnlyBecause, SystemError readOnlySaid)
      : UnitFile(unit, subject, std::move(file), std::move(path)),
        discards_(discards),
        readOnlyBecause_(readOnlyBecause),
        readOnlySaid_(std::move(readOnlySaid)) {}

  // Writes `text`, then a blank when `blankAtEnd`, then CR LF, in one
  // system write, put together in `line` (one buffer for all units, so that
  // writing touches the same memory whichever file the line goes to).
  void writeLine(std::string_view text, bool blankAtEnd, std::vector<char>& line);
  // Writes whole lines, CR LF ended, in one system write.
  void writeLines(const char* data, std::size_t size);
  // Fails (47) when the unit refuses writes.
  void checkWritable() const {
    if (readOnlyBecause_ != OpenError::kNone) failReadOnly();
  }
  bool discards() const { return discards_; }
  // Whether a line has been written to the unit's file.
  bool written() const { return !truncateMark_ && !discards_; }
  // Brings the file to the medium; a refusal is fatal (38).
  void flush();

  // What became of the file: made by this split; there before and not
  // (or not yet) replaced; replaced by this split's lines.
  enum class Fate { kNew, kKept, kReplacing, kReplaced };
  Fate fate() const { return fate_; }
  // Puts the new content in place of the old file; a refusal is fatal, and
  // the old file then stays as it was.
  void finishReplacement();
  // Removes the new content of a file being replaced; the old file stays as
  // it was. Never fails.
  void abandonReplacement() noexcept;

 private:
  // The system is asked to begin bringing the file to the medium each time
  // this much more was written to it, so that the flush at the end of a
  // split finds little left to do: on 200 MB it cut the wait for the flush
  // from about 0.3 s to 0.15 s with block writes, and from about 0.4 s to
  // 0.1 s line by line. (The writes stay as they are: every line is in its
  // file when it is written.)
  static constexpr std::uint64_t kStartFlushBytes = 1024 * 1024;

  void startFlush();
  [[noreturn]] void failReadOnly() const;
  [[noreturn]] void failWrite(const char* data, std::size_t written);
  void truncateOldContent();

  bool discards_;
  OpenError readOnlyBecause_;
  SystemError readOnlySaid_;
  bool truncateMark_ = true;
  Fate fate_ = file_->existedBefore() ? Fate::kKept : Fate::kNew;
  std::uint64_t writeOffset_ = 0;  // where the next written line begins
  std::uint64_t flushStartedAt_ = 0;
};

// Inline, as the line write runs once per line: its failures are out of
// line, so that it stays small. The blank and the line end go in as
// immediates: a constant read from memory (which the compiler made of two
// single-byte stores) touches one more page for every line.
inline void WritingUnit::writeLine(std::string_view text, bool blankAtEnd,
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

inline void WritingUnit::writeLines(const char* data, std::size_t size) {
  checkWritable();
  if (truncateMark_) truncateOldContent();
  std::size_t written = file_->write(data, size);
  if (written != size) failWrite(data, written);
  writeOffset_ += size;
  if (writeOffset_ - flushStartedAt_ >= kStartFlushBytes) startFlush();
}

}  // namespace pelk
