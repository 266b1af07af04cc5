/*
 * Holds the toolkit-independent part of the main dialog: storing handlers, routing file drops
 * through the control table's queue, and throttling a split's progress. splitProgress paints
 * pending work at most every 100 ms and passes the percent to showPercent. showPercent changes the
 * caption only when the percent differs and at most every 250 ms. endProgress restores the usual
 * caption, and endSplit drops queued input and scrolls to the last status line.
 */
#include "main_dialog.h"

#include "dialog_template.h"

namespace pelk::ui {

namespace {

constexpr std::chrono::milliseconds kPaintInterval{100};
constexpr std::chrono::milliseconds kCaptionInterval{250};

}  // namespace

std::string progressCaption(int percent) {
  return std::to_string(percent) + "% - " + mainDialogCaption();
}

int percentRead(const SplitProgress& progress) {
  // A zero-size file, or a read count at or past the size, reports 100; this also keeps the
  // division below from dividing by zero.
  if (progress.rawFileSize == 0 || progress.bytesRead >= progress.rawFileSize) return 100;
  // A file of some exabytes would overflow the product; no raw file nears it.
  return static_cast<int>(progress.bytesRead * 100 / progress.rawFileSize);
}

bool MainDialog::setControlHandler(int controlId, ControlHandler handler) {
  return table_.setHandler(controlId, std::move(handler));
}

bool MainDialog::setDialogHandler(DialogHandler handler) {
  dialogHandler_ = std::move(handler);
  return true;
}

bool MainDialog::setDropHandler(DropHandler handler) {
  dropHandler_ = std::move(handler);
  return true;
}

void MainDialog::reportDialogEvent(DialogEvent event) {
  if (dialogHandler_) dialogHandler_(event);
}

void MainDialog::filesDropped(const std::vector<std::string>& paths) {
  // The lambda captures paths by value, so the drop handler still has them when it runs later from
  // the table's queue.
  if (dropHandler_) table_.run([this, paths] { dropHandler_(paths); });
}

void MainDialog::clearControls() {
  table_.clear();
  dialogHandler_ = nullptr;
  dropHandler_ = nullptr;
}

void MainDialog::splitProgress(const SplitProgress& progress) {
  auto now = std::chrono::steady_clock::now();
  if (now < nextPaint_) return;
  showPercent(percentRead(progress), now);
  paintPending();
  // The next paint time is taken after painting, so slow paint work never shortens the gap to the
  // next paint below 100 ms.
  nextPaint_ = std::chrono::steady_clock::now() + kPaintInterval;
}

void MainDialog::showPercent(int percent, std::chrono::steady_clock::time_point now) {
  // shownPercent_ starts at -1 and nextCaption_ at the clock's epoch, so the first progress call
  // always shows its percent.
  if (percent == shownPercent_ || now < nextCaption_) return;
  shownPercent_ = percent;
  nextCaption_ = now + kCaptionInterval;
  showProgress(percent, progressCaption(percent));
}

void MainDialog::endProgress() {
  // Restores the caption only after a percent was shown, so a second call, or a split that never
  // reported progress, leaves the caption alone.
  if (shownPercent_ < 0) return;
  shownPercent_ = -1;
  nextCaption_ = {};
  showProgress(-1, mainDialogCaption());
}

void MainDialog::endSplit() {
  dropPendingInput();
  showLastStatusLine();
}

}  // namespace pelk::ui
