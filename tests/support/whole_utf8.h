// A check the text tests share: whether text cut to fit a terminal still
// holds whole characters.
#pragma once

#include <cstddef>
#include <string>

namespace pelk::testing {

// Whether `text` is valid UTF-8 from its first byte to its last.
inline bool wholeUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    unsigned char first = static_cast<unsigned char>(text[at]);
    std::size_t size = first < 0x80    ? 1
                       : first >= 0xF0 ? 4
                       : first >= 0xE0 ? 3
                       : first >= 0xC2 ? 2
                                       : 0;
    if (size == 0 || at + size > text.size()) return false;
    for (std::size_t i = 1; i < size; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += size;
  }
  return true;
}

}  // namespace pelk::testing
