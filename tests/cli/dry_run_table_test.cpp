/*
 * Checks the dry-run table that outputTable builds from a SplitPreview: a heading, a row for each
 * output, then a total row. Names are padded to the widest by terminal columns, and figures are
 * right-aligned in their columns.
 */
#include "dry_run_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelk::cli {
namespace {

// Every output lies under /survey, but only its name appears in the table.
DryOutput output(const std::string& name, bool exists, std::int32_t blocks, std::uint64_t lines,
                 std::uint64_t bytes) {
  DryOutput output;
  output.name = name;
  output.path = "/survey/" + name;
  output.exists = exists;
  output.blocks = blocks;
  output.lines = lines;
  output.bytes = bytes;
  return output;
}

TEST(OutputTableTest, LinesUpUnderTheWidestNameAndAddsUpTheTotals) {
  SplitPreview preview;
  preview.outputs = {
      output("A.raw", false, 2, 10, 250),
      output("TDIP123456789.raw", true, 1, 4, 96),
      output("B.raw", true, 0, 0, 0),
      output("Pelk.log", true, 0, 4, 180),
  };
  // An absent output is new, and B.raw exists with nothing to write, so it is kept. Pelk.log shows
  // - for its blocks while its lines and bytes still count, giving totals of 3 blocks, 18 lines
  // and 526 bytes.
  const std::vector<std::string> expected = {
      "output             blocks      lines         bytes  on disk",
      "A.raw                   2         10           250  new",
      "TDIP123456789.raw       1          4            96  replaced",
      "B.raw                   0          0             0  kept",
      "Pelk.log                -          4           180  replaced",
      "total                   3         18           526",
  };
  EXPECT_EQ(outputTable(preview), expected);
}

TEST(OutputTableTest, ShortNamesKeepTheHeadingsWidthAndLargeFiguresTheirColumns) {
  SplitPreview preview;
  // Figures of 6, 9 and 12 digits fill their columns exactly, and a name no longer than the word
  // output keeps the heading's width.
  preview.outputs = {output("C1.raw", false, 123456, 987654321, 123456789012)};
  const std::vector<std::string> expected = {
      "output  blocks      lines         bytes  on disk",
      "C1.raw  123456  987654321  123456789012  new",
      "total   123456  987654321  123456789012",
  };
  EXPECT_EQ(outputTable(preview), expected);
}

// Names of UTF-8 keys line up by the columns a terminal draws them in, not
// by their bytes.
TEST(OutputTableTest, WideAndAccentedNamesLineUpOnATerminal) {
  const std::string cjk = "\xe6\xb5\x8b\xe9\x87\x8f";  // two CJK characters: four columns
  const std::string acute = "\xc3\xa9";                // e with an acute accent: one column
  SplitPreview preview;
  preview.outputs = {
      output(cjk + "L1.raw", false, 1, 4, 96),
      output(acute + "L2.raw", false, 2, 10, 250),
  };
  // The CJK name takes 10 columns in 12 bytes and so sets the name column to 10 plus two blanks.
  // The accented name takes 7 columns and gets three more blanks than the CJK one.
  const std::vector<std::string> expected = {
      "output      blocks      lines         bytes  on disk",
      cjk + "L1.raw       1          4            96  new",
      acute + "L2.raw          2         10           250  new",
      "total            3         14           346",
  };
  EXPECT_EQ(outputTable(preview), expected);
}

TEST(OutputTableTest, SaysSoWhenNoFileWouldBeWritten) {
  // An empty preview gives this single line and no heading.
  EXPECT_EQ(outputTable(SplitPreview()), std::vector<std::string>{"no file would be written"});
}

}  // namespace
}  // namespace pelk::cli
