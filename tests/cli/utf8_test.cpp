#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk::cli {
namespace {

// Whether `text` is valid UTF-8 from its first byte to its last.
bool wholeUtf8(const std::string& text) {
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

TEST(DisplayColumnsTest, CountsWhatATerminalDraws) {
  struct Case {
    const char* text;
    int columns;
  } cases[] = {
      {"", 0},
      {"line.raw", 8},
      {"\xe6\xb5\x8b\xe9\x87\x8f.raw", 8},  // two CJK characters: two columns each
      {"e\xcc\x81", 1},                     // e and a combining acute accent
      {"\xed\x85\xb8", 2},                  // a Hangul syllable
      {"caf\xe9.raw", 8},                   // Latin-1, no UTF-8: a column per byte
      {"\xe6\xb5", 2},                      // a cut sequence: its bytes, one each
      {"\xf0\x9f\x98\x80", 2},              // an emoji
  };
  for (const Case& c : cases)
    EXPECT_EQ(displayColumns(c.text), c.columns) << c.text;
}

TEST(LastColumnsTest, CutsBetweenWholeCharacters) {
  const std::string name =
      "\xe6\xb5\x8b\xe9\x87\x8f\xe7\xba\xbf"
      "a\xcc\x81"
      "\xe6\xb5\x8b.raw";
  for (int columns = 0; columns <= displayColumns(name) + 1; ++columns) {
    std::string end = lastColumns(name, columns);
    EXPECT_TRUE(wholeUtf8(end)) << columns;
    EXPECT_LE(displayColumns(end), columns);
    EXPECT_GE(displayColumns(end), columns - 1) << "a wide character may leave one column over";
    EXPECT_EQ(name.compare(name.size() - end.size(), end.size(), end), 0);
  }
}

}  // namespace
}  // namespace pelk::cli
