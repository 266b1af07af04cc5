/*
 * Checks BlockCopier::copyBlock, which copies one block from a LineFiles input unit to an output
 * unit, up to and including its first blank line. Each line is cut to 512 columns, its trailing
 * blanks become one blank, and it ends in CR LF. The return value tells whether a blank line or
 * the end of the input ended the block, and the counters tally blocks found, copied and discarded.
 */
#include "block_copier.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_system.h"

namespace pelk {
namespace {

using testing::FakeSystem;

struct CopyCase {
  const char* name;
  std::string input;
  std::string output;  // of the first block
  // False when the input ran out before a blank line.
  bool endedByBlankLine;
};

// 652 lines of 99 characters, then a long line across the end of the first
// 64 KiB read, then lines after it.
CopyCase acrossTheEndOfARead() {
  CopyCase c{"lines across the end of a read", "", "", true};
  for (int i = 0; i < 652; ++i) {
    std::string line = std::to_string(i) + std::string(96, '-');
    c.input += line.substr(0, 99) + "\n";
    c.output += line.substr(0, 99) + " \r\n";
  }
  // The 600-character line is cut to 512 on output. The line next follows the blank line, so it is
  // left for the next block.
  c.input += std::string(600, 'x') + "\r\nend\r\n\r\nnext\n";
  c.output += std::string(512, 'x') + " \r\nend \r\n \r\n";
  return c;
}

TEST(BlockCopierTest, CopiesOneBlockLineByLineUpToItsBlankLine) {
  const std::string x600(600, 'x');
  const std::string x511(511, 'x');
  const std::vector<CopyCase> cases = {
      {"trailing blanks become one", "ABC   \n  ABC\n\nnext\n", "ABC \r\n  ABC \r\n \r\n", true},
      {"crlf input, tabs kept", "a\tb\r\n\t\r\n  \r\nnext\r\n", "a\tb \r\n\t \r\n \r\n", true},
      {"long line cut at 512", x600 + "\n\n", std::string(512, 'x') + " \r\n \r\n", true},
      {"only the first 512 columns decide blankness", std::string(512, ' ') + "tail\nnext\n",
       " \r\n", true},
      {"the end of the input ends the block", "a\nb", "a \r\nb \r\n", false},
      {"only the first blank line belongs to the block", "a\n\n\nb\n", "a \r\n \r\n", true},
      {"only the CR right before the LF ends the line", "a\r\r\n\r\n", "a\r \r\n \r\n", true},
      {"a CR in column 512 is the line end", x511 + "\r\n\n", x511 + " \r\n \r\n", true},
      {"a CR ending the input is data", "a\r", "a\r \r\n", false},
      acrossTheEndOfARead(),
  };
  // Each case gets its own system and files, with the raw unit as input and unit 100 as output.
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFile("/in.raw", c.input);
    LineFiles files(system);
    files.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
    files.openUnit(100, "/out.raw", FileRole::kOutput);
    BlockCopier copier(files);
    EXPECT_EQ(copier.copyBlock(kRawUnit, 100), c.endedByBlankLine);
    EXPECT_EQ(system.contentOf("/out.raw"), c.output);
    EXPECT_EQ(copier.counters().foundCount, 1);
    EXPECT_EQ(copier.counters().copiedCount, 1);
  }
}

TEST(BlockCopierTest, BlocksToTheDiscardSinkAreCountedAsDiscarded) {
  FakeSystem system;
  // Three blocks, the last ended only by the end of the input, so the third call returns false.
  system.addFile("/in.raw", "1\na\n\n2\nb\n\n3\nc\n");
  LineFiles files(system);
  files.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
  files.openUnit(kDiscardUnit, system.nullDeviceName(), FileRole::kNullDevice);
  files.openUnit(100, "/out.raw", FileRole::kOutput);
  BlockCopier copier(files);
  EXPECT_TRUE(copier.copyBlock(kRawUnit, kDiscardUnit));
  EXPECT_TRUE(copier.copyBlock(kRawUnit, 100));
  EXPECT_FALSE(copier.copyBlock(kRawUnit, kDiscardUnit));
  EXPECT_EQ(copier.counters().foundCount, 3);
  EXPECT_EQ(copier.counters().copiedCount, 1);
  // Blocks sent to the discard unit count as found and discarded but not copied, and nothing
  // reaches the null device.
  EXPECT_EQ(copier.counters().discardedCount, 2);
  EXPECT_EQ(system.contentOf("/out.raw"), "2 \r\nb \r\n \r\n");
  EXPECT_EQ(system.contentOf("/dev/null"), "");
}

}  // namespace
}  // namespace pelk
