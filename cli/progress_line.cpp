#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "system.h"

namespace pelk::cli {

namespace {

// One character of UTF-8 text: where it starts, how many bytes, and its
// code point (-1 for a byte that begins no valid sequence).
struct Character {
  std::size_t size = 1;
  long codePoint = -1;
};

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

Character characterAt(const std::string& text, std::size_t at) {
  unsigned char first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {1, first};
  std::size_t size = first >= 0xF0 && first < 0xF5   ? 4
                     : first >= 0xE0                 ? 3
                     : first >= 0xC2 && first < 0xE0 ? 2
                                                     : 0;
  if (size == 0 || at + size > text.size()) return {};
  long codePoint = first & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(next)) return {};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  static const long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[size] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {};
  return {size, codePoint};
}

bool inRanges(long codePoint, const long (*ranges)[2], std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (codePoint >= ranges[i][0] && codePoint <= ranges[i][1]) return true;
  }
  return false;
}

// The blocks of East Asian wide and fullwidth characters, and of the
// combining marks met in names; what terminals draw two or no columns wide.
int characterColumns(long codePoint) {
  static const long kWide[][2] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
      {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
      {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  static const long kZero[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
      {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
  };
  if (codePoint < 0) return 1;
  if (inRanges(codePoint, kZero, std::size(kZero))) return 0;
  if (inRanges(codePoint, kWide, std::size(kWide))) return 2;
  return 1;
}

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

int displayColumns(const std::string& text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    Character character = characterAt(text, at);
    columns += characterColumns(character.codePoint);
    at += character.size;
  }
  return columns;
}

std::string lastColumns(const std::string& text, int columns) {
  // Where each character starts, read from the front: UTF-8 cannot be
  // read backwards safely when it holds bytes that are no part of it.
  std::vector<std::size_t> starts;
  std::vector<int> widths;
  for (std::size_t at = 0; at < text.size();) {
    Character character = characterAt(text, at);
    starts.push_back(at);
    widths.push_back(characterColumns(character.codePoint));
    at += character.size;
  }
  std::size_t from = text.size();
  int used = 0;
  for (std::size_t i = starts.size(); i > 0; --i) {
    if (used + widths[i - 1] > columns) break;
    used += widths[i - 1];
    from = starts[i - 1];
  }
  return text.substr(from);
}

int StandardErrorTerminal::columns() {
  return standardErrorColumns();
}

void StandardErrorTerminal::write(const std::string& text) {
  std::fputs(text.c_str(), stderr);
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
