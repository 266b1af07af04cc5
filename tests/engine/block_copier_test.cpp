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
  bool endedByBlankLine;
};

TEST(BlockCopierTest, CopiesOneBlockLineByLineUpToItsBlankLine) {
  const std::string x600(600, 'x');
  const std::vector<CopyCase> cases = {
      {"trailing blanks become one", "ABC   \n  ABC\n\nnext\n", "ABC \r\n  ABC \r\n \r\n", true},
      {"crlf input, tabs kept", "a\tb\r\n\t\r\n  \r\nnext\r\n", "a\tb \r\n\t \r\n \r\n", true},
      {"long line cut at 512", x600 + "\n\n", std::string(512, 'x') + " \r\n \r\n", true},
      {"only the first 512 columns decide blankness", std::string(512, ' ') + "tail\nnext\n",
       " \r\n", true},
      {"the end of the input ends the block", "a\nb", "a \r\nb \r\n", false},
      {"only the first blank line belongs to the block", "a\n\n\nb\n", "a \r\n \r\n", true},
  };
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
  EXPECT_EQ(copier.counters().discardedCount, 2);
  EXPECT_EQ(system.contentOf("/out.raw"), "2 \r\nb \r\n \r\n");
  EXPECT_EQ(system.contentOf("/dev/null"), "");
}

}  // namespace
}  // namespace pelk
