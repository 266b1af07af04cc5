#include "utf8.h"

#include <iterator>
#include <vector>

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

bool isValidUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    Character character = characterAt(text, at);
    if (character.codePoint < 0) return false;
    at += character.size;
  }
  return true;
}

std::string replacedUtf8(const std::string& text) {
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    Character character = characterAt(text, at);
    result +=
        character.codePoint < 0 ? std::string("\xef\xbf\xbd") : text.substr(at, character.size);
    at += character.size;
  }
  return result;
}

}  // namespace pelk::cli
