/*
 * Decodes UTF-8 one character at a time with characterAt, which treats a byte that begins no valid
 * sequence as a one-byte character with code point -1. Every public function walks the text from
 * the front with it: to count terminal columns, to cut a tail by columns, to check validity, or to
 * replace bad bytes with U+FFFD. Resuming one byte after a bad byte lets the next valid sequence
 * be found again.
 */
#include "utf8.h"

#include <vector>

#include "character_columns.h"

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
  // A sequence cut off by the end of the text is one bad byte; the default Character is size 1,
  // code point -1.
  if (size == 0 || at + size > text.size()) return {};
  // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
  // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  long codePoint = first & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(next)) return {};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80 decoding to 0, which is below 0x800. It also refuses
  // values past U+10FFFF and UTF-16 surrogates.
  static const long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[size] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {};
  return {size, codePoint};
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
  // Adds widths from the last character backwards until the next would pass `columns`. If the last
  // character alone is too wide, `from` stays at the end and the result is empty. For "aé" with
  // columns 1, only "é" is kept.
  for (std::size_t i = starts.size(); i > 0; --i) {
    if (used + widths[i - 1] > columns) break;
    used += widths[i - 1];
    from = starts[i - 1];
  }
  return text.substr(from);
}

std::size_t characterSize(const std::string& text, std::size_t at) {
  return characterAt(text, at).size;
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
