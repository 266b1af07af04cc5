/*
 * Checks how BlockReader reads the header lines of each block from a raw unit, tells head, data
 * and sync blocks apart, and picks the unit each block goes to. readBlockHeader fills a
 * BlockRecord and a destination, has the OutputRegistry give each new key an output file, then
 * steps back so the next read is the block's number line again. At the end of the input it changes
 * nothing. Options take effect block by block, and outputKey, which joins the two fields into a
 * key, is checked on its own.
 */
#include "block_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_system.h"
#include "support/fatal_matchers.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"

namespace pelk {
namespace {

using testing::dataBlock;
using testing::FakeSystem;
using testing::headBlock;
using testing::plainBlock;
using testing::RecordingStatus;
using testing::syncBlock;

// Keeps every char of the fixed field, NULs included, so a zero-filled field reads as four or
// eight NULs.
std::string text(const std::array<char, 4>& f) {
  return std::string(f.data(), f.size());
}
std::string text(const std::array<char, 8>& f) {
  return std::string(f.data(), f.size());
}

// What the reader made of one block.
struct Seen {
  BlockType type;
  std::string method;
  std::string line;
  int number;
  Unit dest;

  bool operator==(const Seen& o) const {
    return type == o.type && method == o.method && line == o.line && number == o.number &&
           dest == o.dest;
  }
};

// Prints a Seen so that a failed comparison shows which block differed.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << static_cast<int>(s.type) << ", '" << s.method << "', '" << s.line << "', "
             << s.number << ", " << s.dest << "}";
}

// Reads every block header, then passes over the block as the copier would,
// checking that the step back returned to the block number line.
std::vector<Seen> readAll(LineFiles& files, BlockReader& reader) {
  std::vector<Seen> seen;
  BlockRecord record;
  Unit dest = -99;
  BlockType type;
  // Only kEndOfInput ends the loop; every other result is a block.
  while ((type = reader.readBlockHeader(kRawUnit, record, dest)) != BlockType::kEndOfInput) {
    seen.push_back({type, text(record.method), text(record.line), record.blockNumber, dest});
    LineBuffer line;
    EXPECT_TRUE(files.readLine(kRawUnit, line));
    EXPECT_EQ(parseInteger(line), record.blockNumber) << "stepped back to the number line";
    while (files.readLine(kRawUnit, line) && !line.isBlank()) {
    }
  }
  return seen;
}

class BlockReaderTest : public ::testing::Test {
 protected:
  void open(const std::string& raw) {
    system_.addFile("/survey/line.raw", raw);
    system_.setCurrentFolder("/survey");
    files_.openUnit(kRawUnit, "/survey/line.raw", FileRole::kInput);
  }

  FakeSystem system_;
  RecordingStatus status_;
  OptionFlags options_;
  // Declared in this order because the registry needs files_ and status_, and reader_ needs all
  // three. Changes to options_ between blocks reach reader_.
  LineFiles files_{system_};
  OutputRegistry registry_{files_, status_};
  BlockReader reader_{files_, registry_, options_};
};

const BlockType kHead = BlockType::kHeadBlock;
const BlockType kData = BlockType::kDataBlock;
const BlockType kSync = BlockType::kSyncBlock;

TEST_F(BlockReaderTest, HeadBlockBecomesTheCurrentHeadAndGetsItsOutputFile) {
  open(headBlock(7, "AB", "     123", ' ', 2));
  BlockRecord record;
  Unit dest = 0;
  EXPECT_EQ(reader_.readBlockHeader(kRawUnit, record, dest), kHead);
  // The method field is padded with blanks to four characters.
  EXPECT_EQ(text(record.method), "AB  ");
  EXPECT_EQ(text(record.line), "     123");
  EXPECT_EQ(record.blockNumber, 7);
  // The first key registered gets unit 100.
  EXPECT_EQ(dest, 100);
  EXPECT_EQ(reader_.headUnit(), 100);
  EXPECT_EQ(text(reader_.currentHead().line), "     123");
  EXPECT_EQ(reader_.currentHead().blockNumber, 7);
  // The output file is made in the current folder and named after the key AB123.
  EXPECT_TRUE(system_.exists("/survey/AB123.raw"));
  EXPECT_EQ(status_.lines, std::vector<std::string>{"split block(s) to file:AB123.raw"});
}

struct RouteCase {
  const char* name;
  std::string raw;
  OptionFlags options;
  std::vector<Seen> expected;
};

TEST_F(BlockReaderTest, ClassifiesAndRoutesEveryKindOfBlock) {
  // Default options save both sync and skip blocks, as the cases show; each of the other two sets
  // turns one of them off.
  const OptionFlags all;
  OptionFlags noSync;
  noSync.saveSyncBlocks = false;
  OptionFlags noSkip;
  noSkip.saveSkipBlocks = false;
  const std::string cr = "CR  ";
  const std::string l100 = "     100";
  const std::string hash = "       #";

  // Units follow the order in which keys are first registered: 100, then 101, while 11 takes
  // discarded blocks. A data block takes the current head's method and line, a sync block always
  // reads as SYNC and #, and a ? line field becomes #. Only uppercase SYNC and OPER count, with
  // SYNC winning. Only a lowercase x discards, and only head and data blocks, and only while skip
  // blocks are not saved.
  const std::vector<RouteCase> cases = {
      {"data continues its head across a sync block",
       headBlock(1, "CR", l100) + dataBlock(2) + syncBlock(3) + dataBlock(4),
       all,
       {{kHead, cr, l100, 1, 100},
        {kData, cr, l100, 2, 100},
        {kSync, "SYNC", hash, 3, 101},
        {kData, cr, l100, 4, 100}}},
      {"sync blocks discarded",
       headBlock(1, "CR", l100) + syncBlock(2),
       noSync,
       {{kHead, cr, l100, 1, 100}, {kSync, "SYNC", hash, 2, 11}}},
      {"question-mark line field becomes #",
       headBlock(1, "CR", "       ?") + dataBlock(2),
       all,
       {{kHead, cr, hash, 1, 100}, {kData, cr, hash, 2, 100}}},
      {"lowercase sync and oper mean nothing; sync wins over oper",
       headBlock(1, "CR", l100) + plainBlock(2, "sync") +
           "3\nSYNC\nOPER\nSurvey line:        200\n\n" +
           "4\nCR\noper\nSurvey line:        300\n\n",
       all,
       {{kHead, cr, l100, 1, 100},
        {kData, cr, l100, 2, 100},
        {kSync, "SYNC", hash, 3, 101},
        {kData, cr, l100, 4, 100}}},
      {"skip marks discard head and data blocks but not the head's registration",
       headBlock(1, "CR", l100, 'x') + dataBlock(2) + dataBlock(3, 'x') + dataBlock(4, 'X') +
           plainBlock(5, "SYNC    x"),
       noSkip,
       {{kHead, cr, l100, 1, 11},
        {kData, cr, l100, 2, 100},
        {kData, cr, l100, 3, 11},
        {kData, cr, l100, 4, 100},
        {kSync, "SYNC", hash, 5, 101}}},
      {"skip marks have no effect while skip blocks are saved",
       headBlock(1, "CR", l100, 'x') + dataBlock(2, 'x'),
       all,
       {{kHead, cr, l100, 1, 100}, {kData, cr, l100, 2, 100}}},
      {"data before the first head, after a leading sync, is discarded",
       syncBlock(1) + dataBlock(2) + headBlock(3, "CR", l100) + dataBlock(4),
       all,
       // Without the split run's first look the current head is still zero-filled.
       {{kSync, "SYNC", hash, 1, 100},
        {kData, std::string(4, '\0'), std::string(8, '\0'), 2, 11},
        {kHead, cr, l100, 3, 101},
        {kData, cr, l100, 4, 101}}},
      {"blank lines before blocks are passed over",
       "\n\n\n" + headBlock(1, "CR", l100) + "\n  \n\t\n" + dataBlock(2),
       all,
       {{kHead, cr, l100, 1, 100}, {kData, cr, l100, 2, 100}}},
      {"a two-line block is classified from the lines after it",
       headBlock(1, "CR", l100) + plainBlock(2, "CR", 2) + "3\nSYNC\nOPER\n4\n",
       all,
       {{kHead, cr, l100, 1, 100}, {kData, cr, l100, 2, 100}, {kSync, "SYNC", hash, 3, 101}}},
      {"a short fourth line is padded with blanks",
       "1\nCR\nOPER\nSurvey line:   L10\n\n",
       all,
       {{kHead, cr, "L10     ", 1, 100}}},
      {"same key whatever the blanks and the split between the fields",
       headBlock(1, "AB", "      C1") + headBlock(2, " AB ", "C1      ") +
           headBlock(3, "ABC", "       1") + headBlock(4, "abc", "1       "),
       all,
       {{kHead, "AB  ", "      C1", 1, 100},
        {kHead, " AB ", "C1      ", 2, 100},
        {kHead, "ABC ", "       1", 3, 100},
        {kHead, "abc ", "1       ", 4, 100}}},
      {"numbers keep their sign and leading zeros do not matter",
       headBlock(-12, "CR", l100) + "  007 rest\nCR\nx\nx\n\n",
       all,
       {{kHead, cr, l100, -12, 100}, {kData, cr, l100, 7, 100}}},
      {"fewer than four lines at the end are no block",
       headBlock(1, "CR", l100) + "2\nCR\n3rd\n",
       all,
       {{kHead, cr, l100, 1, 100}}},
      {"empty file", "", all, {}},
      {"only blank lines", "\n  \n\r\n\t\n", all, {}},
  };
  // A fresh system, registry and reader for each case, so unit numbers start again at 100.
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    RecordingStatus status;
    OptionFlags options = c.options;
    LineFiles files(system);
    OutputRegistry registry(files, status);
    BlockReader reader(files, registry, options);
    system.addFile("/line.raw", c.raw);
    files.openUnit(kRawUnit, "/line.raw", FileRole::kInput);
    // readAll also checks the step back after every block, so each case tests that too.
    EXPECT_EQ(readAll(files, reader), c.expected);
  }
}

TEST_F(BlockReaderTest, OptionsAreReadAnewForEveryBlock) {
  open(headBlock(1, "CR", "     100") + syncBlock(2) + syncBlock(3));
  std::vector<Seen> seen;
  BlockRecord record;
  Unit dest;
  reader_.readBlockHeader(kRawUnit, record, dest);
  for (int i = 0; i < 2; ++i) {
    LineBuffer line;
    while (files_.readLine(kRawUnit, line) && !line.isBlank()) {
    }
    // Flipped between blocks, so the first sync block goes to 11 while sync blocks are not saved,
    // and the second goes to 101 once they are.
    options_.saveSyncBlocks = !options_.saveSyncBlocks;
    reader_.readBlockHeader(kRawUnit, record, dest);
    // Only dest comes from the reader here; the other fields are fixed.
    seen.push_back({BlockType::kSyncBlock, "SYNC", "       #", record.blockNumber, dest});
  }
  EXPECT_EQ(seen[0].dest, 11);
  EXPECT_EQ(seen[1].dest, 101);
}

TEST_F(BlockReaderTest, EndOfInputLeavesRecordAndDestinationAlone) {
  // Only three lines, which is too few for a block, so the reader reports the end.
  open("5\nCR\nOPER\n");
  BlockRecord record;
  record.blockNumber = 42;
  record.method = {'K', 'E', 'E', 'P'};
  Unit dest = 77;
  EXPECT_EQ(reader_.readBlockHeader(kRawUnit, record, dest), BlockType::kEndOfInput);
  EXPECT_EQ(record.blockNumber, 42);
  EXPECT_EQ(text(record.method), "KEEP");
  EXPECT_EQ(dest, 77);
  LineBuffer line;
  // The three lines stay consumed, because no step back follows the end.
  EXPECT_FALSE(files_.readLine(kRawUnit, line)) << "no step back after the end";
}

TEST_F(BlockReaderTest, CurrentHeadAsTheRecordOfTheFirstLook) {
  // The split run's first look passes the current head itself.
  open(syncBlock(4) + dataBlock(5));
  Unit dest = 0;
  // Passing the current head as the record makes the sync block the current head, while headUnit
  // stays 0.
  EXPECT_EQ(reader_.readBlockHeader(kRawUnit, reader_.currentHead(), dest), kSync);
  EXPECT_EQ(text(reader_.currentHead().method), "SYNC");
  EXPECT_EQ(text(reader_.currentHead().line), "       #");
  EXPECT_EQ(reader_.currentHead().blockNumber, 4);
  EXPECT_EQ(reader_.headUnit(), 0);

  FakeSystem system;
  system.addFile("/d.raw", dataBlock(9));
  LineFiles files(system);
  OutputRegistry registry(files, status_);
  BlockReader reader(files, registry, options_);
  files.openUnit(kRawUnit, "/d.raw", FileRole::kInput);
  // A data block copies the current head's method and line into the record, which is the head
  // itself, so only its number changes and both fields stay zero.
  EXPECT_EQ(reader.readBlockHeader(kRawUnit, reader.currentHead(), dest), kData);
  EXPECT_EQ(reader.currentHead().blockNumber, 9);
  EXPECT_EQ(reader.currentHead().method, (std::array<char, 4>{}));
  EXPECT_EQ(reader.currentHead().line, (std::array<char, 8>{}));
}

TEST_F(BlockReaderTest, BlockNumberThatIsNoIntegerIsFatal) {
  // 12abc is not an integer even though it starts with digits.
  open("12abc\nCR\nOPER\nSurvey line:        100\n\n");
  BlockRecord record;
  Unit dest;
  EXPECT_FATAL(reader_.readBlockHeader(kRawUnit, record, dest), 59, -5,
               "Internal List-Directed Read");
}

TEST(OutputKeyTest, DropsLeadingAndTrailingBlanksOfBothFields) {
  using M = std::array<char, 4>;
  using L = std::array<char, 8>;
  // Leading and trailing blanks of each field go before the two are joined.
  EXPECT_EQ(outputKey(M{'A', 'B', ' ', ' '}, L{' ', ' ', ' ', ' ', ' ', '1', '2', '3'}), "AB123");
  EXPECT_EQ(outputKey(M{' ', 'A', 'B', ' '}, L{'1', '2', '3', ' ', ' ', ' ', ' ', ' '}), "AB123");
  EXPECT_EQ(outputKey(M{'S', 'Y', 'N', 'C'}, L{' ', ' ', ' ', ' ', ' ', ' ', ' ', '#'}), "SYNC#");
  // Blanks inside a field stay.
  EXPECT_EQ(outputKey(M{'A', ' ', 'B', ' '}, L{' ', ' ', ' ', ' ', ' ', ' ', ' ', '7'}), "A B7");
  // All blanks give an empty key.
  EXPECT_EQ(outputKey(M{' ', ' ', ' ', ' '}, L{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}), "");
}

}  // namespace
}  // namespace pelk
