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

// The first line written replaces what the file held. A file of an earlier
// split keeps it until the split has finished: the new lines go to a new
// file, which a split that stops leaves nowhere. A file this split made has
// nothing to lose; anything in it goes right before that line is written,
// not after, so a process killed between the two never leaves a new line
// followed by the rest of an old one.
void WritingUnit::truncateOldContent() {
  if (fate_ == Fate::kKept) {
    OpenError error = file_->beginReplacement();
    if (error != OpenError::kNone) fail(causeOf(error), file_->lastError());
    fate_ = Fate::kReplacing;
  } else if (!file_->truncateHere()) {
    fail(causeOf(file_->refusal()), file_->lastError());
  }
  truncateMark_ = false;
}

void WritingUnit::finishReplacement() {
  if (fate_ != Fate::kReplacing) return;
  OpenError error = file_->finishReplacement();
  if (error != OpenError::kNone) {
    SystemError said = file_->lastError();
    abandonReplacement();
    fail(causeOf(error), said);
  }
  fate_ = Fate::kReplaced;
}

void WritingUnit::abandonReplacement() noexcept {
  if (fate_ != Fate::kReplacing) return;
  file_->abandonReplacement();
  fate_ = Fate::kKept;
  // A line that still came would begin a new replacement, never reach the
  // old file.
  truncateMark_ = true;
}

void WritingUnit::startFlush() {
  file_->startFlush(flushStartedAt_, writeOffset_);
  flushStartedAt_ = writeOffset_;
}

void WritingUnit::flush() {
  if (!file_->flush()) fail(causeOf(file_->refusal()), file_->lastError());
}

}  // namespace pelk
