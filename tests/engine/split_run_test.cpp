/*
 * Tests the split run on an in-memory file system. The SplitRunTest fixture builds an Engine over
 * a FakeSystem with a /survey folder, a RecordingStatus that records each status line, and
 * OptionFlags. Each test sets options, puts raw text in place through openRaw, calls splitRun, and
 * then checks the status lines, Pelk.log, the output files and the engine's counters. A few tests
 * build their own Engine, for option pairs, an output folder or progress reports, and LogLineTest
 * checks the log line format directly.
 */
#include "split_run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fake_system.h"
#include "support/fatal_matchers.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"
#include "support/worked_example.h"

namespace pelk {
namespace {

using testing::FakeSystem;
using testing::RecordingStatus;

using testing::kWorkedExampleRaw;

class SplitRunTest : public ::testing::Test {
 protected:
  // Files can only be added under an existing folder, so /survey is made before any test calls
  // openRaw.
  SplitRunTest() { system_.addFolder("/survey"); }

  // The discard sink is opened before the raw file, the order every test here uses before calling
  // splitRun.
  void openRaw(const std::string& raw) {
    system_.addFile("/survey/line.raw", raw);
    engine_.openDiscardSink();
    engine_.openRawFile("/survey/line.raw");
  }

  std::string file(const std::string& name) { return system_.contentOf("/survey/" + name); }

  FakeSystem system_;
  RecordingStatus status_;
  OptionFlags options_;
  // Members are built in the order they are declared, so system_, status_ and options_ exist
  // before engine_ takes them. Tests change options_ after this point and before splitRun, and
  // expect those changes to take effect.
  Engine engine_{system_, status_, options_};
};

// Checks the whole outcome of the worked example: every status line, the log, and each output
// file. The raw file must be left unchanged, and only the raw unit is closed at the end.
TEST_F(SplitRunTest, WorkedExample) {
  options_.saveSkipBlocks = false;
  openRaw(kWorkedExampleRaw);
  EXPECT_EQ(engine_.splitRun(), SplitOutcome::kCompleted);
  EXPECT_EQ(status_.lines, std::vector<std::string>(std::begin(testing::kWorkedExampleStatus),
                                                    std::end(testing::kWorkedExampleStatus)));
  EXPECT_EQ(file("Pelk.log"), testing::kWorkedExampleLog);
  for (const auto& [name, content] : testing::kWorkedExampleOutputs) {
    EXPECT_EQ(file(name), content) << name;
  }
  EXPECT_EQ(system_.contentOf("/survey/line.raw"), kWorkedExampleRaw);
  EXPECT_FALSE(engine_.isOpen(kRawUnit));
  EXPECT_TRUE(engine_.isOpen(kLogUnit)) << "log and outputs stay open";
}

// With both save options on, all 6 blocks are copied, SYNC#.raw is made and block 4 stays in
// CR100.raw. With both off, 2 of the 6 blocks are discarded and no sync file appears.
TEST_F(SplitRunTest, WorkedExampleWithTheOtherOptionSettings) {
  struct Case {
    bool saveSkip, saveSync;
    std::vector<std::string> summary;
    bool syncFile;
  };
  for (const Case& c :
       {Case{
            true, true, {"Found 6 block(s).", "copied 6 block(s).", "discarded 0 block(s)."}, true},
        Case{false,
             false,
             {"Found 6 block(s).", "copied 4 block(s).", "discarded 2 block(s)."},
             false}}) {
    FakeSystem system;
    RecordingStatus status;
    OptionFlags options;
    options.saveSkipBlocks = c.saveSkip;
    options.saveSyncBlocks = c.saveSync;
    Engine engine(system, status, options);
    system.addFile("/s/line.raw", kWorkedExampleRaw);
    engine.openDiscardSink();
    engine.openRawFile("/s/line.raw");
    engine.splitRun();
    // The last three status lines are the found, copied and discarded summary.
    std::vector<std::string> tail(status.lines.end() - 3, status.lines.end());
    EXPECT_EQ(tail, c.summary);
    EXPECT_EQ(system.exists("/s/SYNC#.raw"), c.syncFile);
    // Block 4 is recognised in CR100.raw by its own number and method text.
    bool block4Kept =
        system.contentOf("/s/CR100.raw").find("4 \r\nCR      x \r\n") != std::string::npos;
    EXPECT_EQ(block4Kept, c.saveSkip);
  }
}

// A first block that is a data block stops the run before anything is written: the old log stays,
// no output is made and no block is counted.
TEST_F(SplitRunTest, AFileThatBeginsWithADataBlockIsRefused) {
  system_.addFile("/survey/Pelk.log", "old log\r\n");
  openRaw(testing::dataBlock(1) + testing::headBlock(2, "CR", "     100"));
  EXPECT_EQ(engine_.splitRun(), SplitOutcome::kRefused);
  EXPECT_EQ(status_.lines, (std::vector<std::string>{
                               "Open file OK!", "============", "Require head block ,first!"}));
  EXPECT_EQ(file("Pelk.log"), "old log\r\n");
  EXPECT_FALSE(system_.exists("/survey/CR100.raw"));
  EXPECT_FALSE(engine_.isOpen(kRawUnit));
  EXPECT_EQ(engine_.counters().foundCount, 0);
}

// Stray lines that never form a complete block still leave a log holding only its header line.
TEST_F(SplitRunTest, AFileWithoutACompleteBlockGivesAnEmptyLogAndZeroCounts) {
  openRaw("\n \n7\nCR\n");
  EXPECT_EQ(engine_.splitRun(), SplitOutcome::kCompleted);
  EXPECT_EQ(status_.lines, (std::vector<std::string>{
                               "Open file OK!", "============", "============", "Found 0 block(s).",
                               "copied 0 block(s).", "discarded 0 block(s)."}));
  EXPECT_EQ(file("Pelk.log"), "T BlkID  Mtd     Line\r\n");
}

// The data block after a leading sync block is logged with method SYNC and type 0 but discarded,
// so SYNC#.raw holds only block 1. The first log column is the type: 2 for sync, 0 for data, 1 for
// head.
TEST_F(SplitRunTest, DataBlocksAfterALeadingSyncBlockAreLoggedAsSyncAndDiscarded) {
  openRaw(testing::syncBlock(1) + testing::dataBlock(2) + testing::headBlock(3, "CR", "     100"));
  engine_.splitRun();
  EXPECT_EQ(status_.lines[2], "split block(s) to file:SYNC#.raw");
  EXPECT_EQ(file("Pelk.log"),
            "T BlkID  Mtd     Line\r\n"
            "2     1 SYNC        #\r\n"
            "0     2 SYNC        #\r\n"
            "1     3 CR        100\r\n");
  EXPECT_EQ(file("SYNC#.raw"), "1 \r\nSYNC    gps lock \r\n  0.125  2.0 \r\n \r\n");
  EXPECT_EQ(status_.lines.back(), "discarded 1 block(s).");
}

TEST_F(SplitRunTest, WithoutTheLogNoLogFileIsCreatedOrChanged) {
  options_.saveLogFile = false;
  system_.addFile("/survey/Pelk.log", "old log\r\n");
  openRaw(testing::headBlock(1, "CR", "     100"));
  engine_.splitRun();
  EXPECT_EQ(file("Pelk.log"), "old log\r\n");
  EXPECT_EQ(
      file("CR100.raw"),
      "1 \r\nCR       head \r\nOPER  tx 1 \r\nSurvey line:        100  station 1000 \r\n \r\n");
}

// Every file by its path after a split of the worked example with
// `outputFolder`, started in the root folder.
std::map<std::string, std::string> splitInto(const std::string& outputFolder) {
  FakeSystem system;
  for (const char* folder : {"/", "/survey", "/out"})
    system.addFolder(folder);
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  system.setCurrentFolder("/");
  RecordingStatus status;
  OptionFlags options;
  options.outputFolder = outputFolder;
  Engine engine(system, status, options);
  // The raw path is relative to the current folder "/".
  engine.splitRawFile("survey/line.raw");
  std::map<std::string, std::string> files;
  for (const std::string& path : system.filePaths()) {
    // Paths under /dev/ are left out, so only the files the split touched are compared.
    if (path.rfind("/dev/", 0) != 0) files[path] = system.contentOf(path);
  }
  return files;
}

// An output folder given as "/out" or as "out" (relative to "/") must receive exactly the log and
// the three outputs that an empty setting puts beside the raw file, with the same contents.
TEST(OutputFolderTest, TheOutputsAndTheLogLandInTheOutputFolder) {
  std::map<std::string, std::string> beside = splitInto("");
  ASSERT_EQ(beside.size(), 5u) << "the raw file, the log and three outputs";
  for (const char* folder : {"/out", "out"}) {
    SCOPED_TRACE(folder);
    std::map<std::string, std::string> expected{{"/survey/line.raw", kWorkedExampleRaw}};
    for (const auto& [path, content] : beside) {
      if (path != "/survey/line.raw")
        expected["/out/" + path.substr(path.rfind('/') + 1)] = content;
    }
    EXPECT_EQ(splitInto(folder), expected);
  }
}

// Opening the log's own path as the raw file makes the run fatal for the log unit, and the file's
// content survives.
TEST_F(SplitRunTest, TheLogFileMustNotBeTheRawFile) {
  system_.addFile("/survey/Pelk.log", kWorkedExampleRaw);
  engine_.openDiscardSink();
  engine_.openRawFile("/survey/Pelk.log");
  EXPECT_FATAL(engine_.splitRun(), 30, kLogUnit, "/survey/Pelk.log");
  EXPECT_EQ(file("Pelk.log"), kWorkedExampleRaw);
}

// The last status line shows that the first output was already announced, so the read-only log is
// refused only after the head check has passed.
TEST_F(SplitRunTest, AReadOnlyLogIsFatalAfterTheHeadCheck) {
  system_.addFile("/survey/Pelk.log", "old log\r\n").readOnly = true;
  openRaw(kWorkedExampleRaw);
  EXPECT_FATAL(engine_.splitRun(), 47, kLogUnit, "/survey/Pelk.log");
  EXPECT_EQ(status_.lines.back(), "split block(s) to file:CR100.raw");
  EXPECT_EQ(file("Pelk.log"), "old log\r\n");
}

// Progress comes with every piece read, also from inside one block that
// holds most of the file, and ends at the file's size.
TEST_F(SplitRunTest, ProgressIsReportedWhileTheRawFileIsRead) {
  struct ProgressStatus : RecordingStatus {
    void splitProgress(const SplitProgress& progress) override { reports.push_back(progress); }
    std::vector<SplitProgress> reports;
  } status;
  Engine engine(system_, status, options_);
  // The first block is made large, so progress must also be reported from within that one block.
  std::string raw = testing::headBlock(1, "CR", "     100", ' ', 20000) +
                    testing::headBlock(2, "TD", "     200") + testing::dataBlock(3);
  system_.addFile("/survey/big.raw", raw);
  engine.openDiscardSink();
  engine.openRawFile("/survey/big.raw");
  engine.splitRun();
  // At least one report is expected for each full 64 KiB of input.
  ASSERT_GE(status.reports.size(), raw.size() / (64 * 1024));
  for (std::size_t i = 1; i < status.reports.size(); ++i) {
    EXPECT_GT(status.reports[i].bytesRead, status.reports[i - 1].bytesRead);
    EXPECT_GE(status.reports[i].outputFiles, status.reports[i - 1].outputFiles);
  }
  EXPECT_EQ(status.reports.front().outputFiles, 0);
  // The second report already counts CR100.raw, which the first block opens.
  EXPECT_EQ(status.reports[1].outputFiles, 1) << "CR100.raw opened by the first block";
  EXPECT_EQ(status.reports.back().bytesRead, raw.size());
  EXPECT_EQ(status.reports.back().rawFileSize, raw.size());
}

// A line holds 512 characters; a longer one is cut in its output, and the
// cut lines are counted, each once however often the split reads it (a
// head block's lines are read twice, the file's first block's three times),
// with the place of the first. A line of exactly 512 is whole.
TEST_F(SplitRunTest, LinesLongerThan512CharactersAreCutAndCounted) {
  const std::string longHead = "CR       head " + std::string(600, 'h');
  // The survey line is 12 + 8 + 3 + 1 + 489 = 513 characters. Block 2's line is 3 + 509 = 512,
  // which is kept whole. Block 3's line is 513 before its "\r", so it is cut. The three cut lines
  // are the 614-character head line, the survey line and block 3's line.
  const std::string raw = "1\n" + longHead + "\nOPER\nSurvey line:        100 " +
                          std::string(489, '4') + "\n\n" +  // 513 characters
                          testing::plainBlock(2, "CR " + std::string(509, 'x')) +
                          testing::plainBlock(3, "CR " + std::string(510, 'y') + "\r");
  openRaw(raw);
  engine_.splitRun();
  EXPECT_EQ(engine_.cutLines().count, 3u);
  EXPECT_EQ(engine_.cutLines().first.line, 2u);
  EXPECT_EQ(engine_.cutLines().first.offset, 2u);
  const std::string output = file("CR100.raw");
  // A cut line keeps its first 512 characters, followed by the output's usual " \r\n" ending.
  EXPECT_NE(output.find(longHead.substr(0, 512) + " \r\n"), std::string::npos);
  EXPECT_NE(output.find("CR " + std::string(509, 'x') + " \r\n"), std::string::npos);
}

// The block number is right-aligned in five columns; a number needing six characters, such as
// 100000 or -10000, is shown as five asterisks.
TEST(LogLineTest, FixedColumnsWithTrailingBlanksRemoved) {
  BlockRecord record;
  record.method = {'C', 'R', ' ', ' '};
  record.line = {'1', '0', '0', ' ', ' ', ' ', ' ', ' '};
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {1, "0     1 CR   100"},     {-12, "0   -12 CR   100"},    {99999, "0 99999 CR   100"},
      {-9999, "0 -9999 CR   100"}, {100000, "0 ***** CR   100"}, {-10000, "0 ***** CR   100"},
  };
  for (const auto& [number, expected] : cases) {
    record.blockNumber = number;
    EXPECT_EQ(formatLogLine(BlockType::kDataBlock, record), expected);
  }
}

}  // namespace
}  // namespace pelk
