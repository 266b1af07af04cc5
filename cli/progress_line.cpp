#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "fatal_error.h"
#include "system.h"
#include "utf8.h"

namespace pelk::cli {

namespace {

const char kEllipsis[] = "...";

// Megabytes as a user reads them: whole ones, but tenths below ten.
std::string megabytes(std::uint64_t bytes, std::uint64_t scale) {
  char text[32];
  if (scale < 10000000) {
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%llu",
                  static_cast<unsigned long long>((bytes + 500000) / 1000000));
  }
  return text;
}

// "0:42", "12:05", "1:02:03"
std::string clockTime(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

// The time left is told once half a second of reading has shown the speed.
constexpr double kLeastSecondsForEstimate = 0.5;

// The figures, fullest first: a narrow terminal gets a shorter set.
std::vector<std::string> figureSets(const CallProgress& progress) {
  std::uint64_t size = std::max<std::uint64_t>(progress.size, 1);
  std::uint64_t read = std::min(progress.read, size);
  double megabytesPerSecond =
      progress.seconds > 0 ? static_cast<double>(read) / 1e6 / progress.seconds : 0.0;
  char text[96];
  std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(read * 100 / size));
  std::string percent = text;
  std::string amount = megabytes(read, size) + " / " + megabytes(size, size) + " MB";
  std::snprintf(text, sizeof text, "%.1f MB/s  %d output%s", megabytesPerSecond,
                progress.outputFiles, progress.outputFiles == 1 ? "" : "s");
  std::string speed = text;
  std::vector<std::string> sets;
  // The whole call's work where it reads its files more than once.
  const bool whole = progress.workSize > 0;
  std::uint64_t workSize = whole ? progress.workSize : size;
  std::uint64_t workRead = whole ? std::min(progress.workRead, workSize) : read;
  double seconds = whole ? progress.workSeconds : progress.seconds;
  if (seconds >= kLeastSecondsForEstimate && workRead > 0 && workRead < workSize) {
    double left =
        seconds * static_cast<double>(workSize - workRead) / static_cast<double>(workRead);
    sets.push_back(percent + "  " + amount + "  " + speed + "  " +
                   clockTime(static_cast<std::uint64_t>(left + 0.5)) + " left");
  }
  sets.push_back(percent + "  " + amount + "  " + speed);
  sets.push_back(percent + "  " + speed);
  return sets;
}

}  // namespace

int StandardErrorTerminal::columns() {
  return standardErrorColumns();
}

void StandardErrorTerminal::write(const std::string& text) {
  writeStandardText(stderr, text);
  std::fflush(stderr);
}

void StandardErrorTerminal::eraseToEnd() {
  std::fflush(stderr);
  eraseStandardErrorToEnd();
}

void ProgressLine::startCall(std::uint64_t size, int passes) {
  callSize_ = size;
  passes_ = std::max(passes, 1);
  pass_ = -1;
  callStarted_ = Clock::now();
  startPass();
}

void ProgressLine::startPass() {
  ++pass_;
  doneBefore_ = 0;
  fileSize_ = 0;
  started_ = Clock::now();
  drawn_ = started_;
}

void ProgressLine::start(const std::string& label) {
  erase();
  label_ = printable(label);  // a control byte would move the cursor
  doneBefore_ += fileSize_;
  fileSize_ = 0;
  if (callSize_ == 0) started_ = Clock::now();
  drawn_ = Clock::now();
}

CallProgress ProgressLine::ofCall(const SplitProgress& progress, double seconds,
                                  double callSeconds) const {
  CallProgress call;
  std::uint64_t read = std::min(progress.bytesRead, progress.rawFileSize);
  call.read = callSize_ == 0 ? read : std::min(doneBefore_ + read, callSize_);
  call.size = callSize_ == 0 ? progress.rawFileSize : callSize_;
  call.outputFiles = progress.outputFiles;
  call.seconds = seconds;
  if (callSize_ > 0 && passes_ > 1) {
    call.workSize = callSize_ * static_cast<std::uint64_t>(passes_);
    call.workRead = callSize_ * static_cast<std::uint64_t>(pass_) + call.read;
    call.workSeconds = callSeconds < 0 ? seconds : callSeconds;
  }
  return call;
}

// The cursor stays at the start of the line between drawings. A terminal
// made narrower may wrap the line drawn last over several rows: they all
// lie from the cursor on, and erasing to the end of the screen takes them,
// whether the terminal wrapped the line or cut it.
void ProgressLine::update(const SplitProgress& progress) {
  fileSize_ = progress.rawFileSize;
  if (!terminal_ || std::max(progress.rawFileSize, callSize_) <= kMinFileSize) return;
  Clock::time_point now = Clock::now();
  if (now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  double seconds = std::chrono::duration<double>(now - started_).count();
  double callSeconds = std::chrono::duration<double>(now - callStarted_).count();
  int columns = terminal_->columns();
  if (columns <= 0) columns = kDefaultColumns;
  // The last column stays free: a character there makes some terminals
  // wrap at once.
  std::string text = format(label_, ofCall(progress, seconds, callSeconds), columns - 1);
  terminal_->write("\r");
  terminal_->eraseToEnd();
  terminal_->write(text + "\r");
  shown_ = true;
}

void ProgressLine::erase() {
  if (!shown_) return;
  terminal_->write("\r");
  terminal_->eraseToEnd();
  shown_ = false;
}

std::string ProgressLine::format(const std::string& label, const CallProgress& progress,
                                 int columns) {
  // The fullest figures that leave room for a piece of the name.
  const int kLeastLabel = static_cast<int>(sizeof kEllipsis - 1) + 4;
  std::vector<std::string> sets = figureSets(progress);
  std::string figures;
  int room = 0;
  for (const std::string& set : sets) {
    figures = set;
    room = columns - static_cast<int>(figures.size()) - 2;
    if (room >= std::min(kLeastLabel, displayColumns(label))) break;
  }
  // Too narrow for even a piece of the name: the shortest figures alone,
  // cut if need be (they are ASCII).
  if (room < std::min(kLeastLabel, displayColumns(label))) {
    return figures.substr(0, static_cast<std::size_t>(std::max(columns, 0)));
  }
  // Long labels keep their end, where a file's name is.
  std::string name = label;
  if (displayColumns(name) > room) {
    name = kEllipsis + lastColumns(name, room - static_cast<int>(sizeof kEllipsis - 1));
  }
  return name + "  " + figures;
}

}  // namespace pelk::cli
