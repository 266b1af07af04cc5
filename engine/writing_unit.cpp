#include "writing_unit.h"

#include "system_causes.h"

namespace pelk {

void WritingUnit::failReadOnly() const {
  fail(causeOfWriteToReadOnly(readOnlyBecause_), readOnlySaid_);
}

// A file holds whole lines only: the piece of a line that reached it goes
// again (a full disk lets a piece through before it refuses). The whole
// lines before it stay.
void WritingUnit::failWrite(const char* data, std::size_t written) {
  const Cause cause = causeOf(file_->writeRefusal());
  const SystemError said = file_->writeError();
  std::size_t whole = written;
  while (whole > 0 && data[whole - 1] != kLineFeed)
    --whole;
  if (whole < written && file_->seek(writeOffset_ + whole)) file_->truncateHere();
  fail(cause, said);
}

// The first line written replaces what the file held. The old content goes
// right before that line is written, not after: a process killed between
// the two leaves an empty file, never a new line followed by the rest of
// an old one.
void WritingUnit::truncateOldContent() {
  if (!file_->truncateHere()) fail(causeOf(file_->refusal()), file_->lastError());
  truncateMark_ = false;
}

void WritingUnit::startFlush() {
  file_->startFlush(flushStartedAt_, writeOffset_);
  flushStartedAt_ = writeOffset_;
}

void WritingUnit::flush() {
  if (!file_->flush()) fail(causeOf(file_->refusal()), file_->lastError());
}

}  // namespace pelk
