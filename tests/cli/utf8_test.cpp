#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/whole_utf8.h"

namespace pelk::cli {
namespace {

using testing::wholeUtf8;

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
      {"\xf0\x9f\x9a\x80", 2},              // U+1F680 rocket
      {"\xf0\x9f\xa9\xb0", 2},              // U+1FA70 ballet shoes
      {"\xf0\x9f\xab\xb8", 2},              // U+1FAF8, an emoji newer than the table
      {"\xe2\x98\x94", 2},                  // U+2614 umbrella with rain: emoji, wide
      {"\xe2\x9c\x85", 2},                  // U+2705 check mark: emoji, wide
      {"\xe2\x98\x80", 1},                  // U+2600 sun: a symbol drawn narrow
      {"\xf0\x9f\x8c\xa1", 1},              // U+1F321 thermometer: narrow too
      {"\xef\xbc\xa1", 2},                  // U+FF21 fullwidth A
      {"\xe3\x80\x80", 2},                  // U+3000 ideographic space
      {"\xf0\xab\x9d\x80", 2},              // U+2B740, an ideograph of plane 2
      {"\xd8\xa8\xd9\x90", 1},              // Arabic beh with a kasra below it
      {"\xe2\x80\x8b", 0},                  // U+200B zero width space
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
