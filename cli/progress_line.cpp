#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "system.h"
#include "utf8.h"

namespace pelk::cli {

namespace {

// A control character in a file name would move the cursor: shown as "?".
std::string printableLabel(const std::string& label) {
  std::string shown = label;
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

const char kEllipsis[] = "...";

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

void ProgressLine::start(const std::string& label) {
  erase();
  label_ = printableLabel(label);
  started_ = Clock::now();
  drawn_ = started_;
}

// The cursor stays at the start of the line between drawings. A terminal
// made narrower may wrap the line drawn last over several rows: they all
// lie from the cursor on, and erasing to the end of the screen takes them,
// whether the terminal wrapped the line or cut it.
void ProgressLine::update(const SplitProgress& progress) {
  if (!terminal_ || progress.rawFileSize <= kMinFileSize) return;
  Clock::time_point now = Clock::now();
  if (now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  double seconds = std::chrono::duration<double>(now - started_).count();
  int columns = terminal_->columns();
  if (columns <= 0) columns = kDefaultColumns;
  // The last column stays free: a character there makes some terminals
  // wrap at once.
  std::string text = format(label_, progress, seconds, columns - 1);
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

std::string ProgressLine::format(const std::string& label, const SplitProgress& progress,
                                 double seconds, int columns) {
  std::uint64_t size = std::max<std::uint64_t>(progress.rawFileSize, 1);
  std::uint64_t read = std::min(progress.bytesRead, size);
  double megabytesPerSecond = seconds > 0 ? static_cast<double>(read) / 1e6 / seconds : 0.0;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%3d%%  %.1f MB/s  %d output%s",
                static_cast<int>(read * 100 / size), megabytesPerSecond, progress.outputFiles,
                progress.outputFiles == 1 ? "" : "s");
  std::string figures = numbers;
  int room = columns - static_cast<int>(figures.size()) - 2;
  // Too narrow for even a piece of the name: the figures alone, cut if
  // need be (they are ASCII).
  const int kLeastLabel = static_cast<int>(sizeof kEllipsis - 1) + 4;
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
