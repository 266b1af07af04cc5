#include "progress_line.h"

#include <algorithm>

#include "system.h"

namespace pelk::cli {

namespace {

// Long labels keep their end, where a file's name is.
constexpr std::size_t kMaxLabel = 40;

}  // namespace

void ProgressLine::start(const std::string& label) {
  erase();
  label_ = label;
  started_ = Clock::now();
  drawn_ = started_;
}

void ProgressLine::update(const SplitProgress& progress) {
  if (!enabled_ || progress.rawFileSize <= kMinFileSize) return;
  Clock::time_point now = Clock::now();
  if (now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  double seconds = std::chrono::duration<double>(now - started_).count();
  std::string text = format(label_, progress, seconds);
  std::string line = "\r" + text;
  if (text.size() < shown_) line.append(shown_ - text.size(), ' ');
  pelk::writeStandardText(terminal_, line);
  std::fflush(terminal_);
  shown_ = text.size();
}

void ProgressLine::erase() {
  if (shown_ == 0) return;
  std::string blank = "\r" + std::string(shown_, ' ') + "\r";
  pelk::writeStandardText(terminal_, blank);
  std::fflush(terminal_);
  shown_ = 0;
}

std::string ProgressLine::format(const std::string& label, const SplitProgress& progress,
                                 double seconds) {
  std::string name = label;
  if (name.size() > kMaxLabel) name = "..." + name.substr(name.size() - (kMaxLabel - 3));
  std::uint64_t size = std::max<std::uint64_t>(progress.rawFileSize, 1);
  std::uint64_t read = std::min(progress.bytesRead, size);
  double megabytesPerSecond = seconds > 0 ? static_cast<double>(read) / 1e6 / seconds : 0.0;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%3d%%  %.1f MB/s  %d output%s",
                static_cast<int>(read * 100 / size), megabytesPerSecond, progress.outputFiles,
                progress.outputFiles == 1 ? "" : "s");
  return name + "  " + numbers;
}

}  // namespace pelk::cli
