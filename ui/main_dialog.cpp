#include "main_dialog.h"

namespace pelk::ui {

namespace {

constexpr std::chrono::milliseconds kPaintInterval{100};

}  // namespace

void MainDialog::splitProgress(const SplitProgress& /*progress*/) {
  auto now = std::chrono::steady_clock::now();
  if (now < nextPaint_) return;
  paintPending();
  nextPaint_ = std::chrono::steady_clock::now() + kPaintInterval;
}

}  // namespace pelk::ui
