// Block writes: the same files as a split that writes line by line, one
// system write for the blocks that follow one another into a file, and at
// every moment whole blocks in every file (whole lines of a block larger
// than the buffer) with a log that names none that is not whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dry_run.h"
#include "split_run.h"
#include "support/fake_system.h"
#include "support/large_survey.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"
#include "support/worked_example.h"

namespace pelk {
namespace {

using testing::FakeSystem;

const char kRaw[] = "/s/line.raw";

struct Split {
  std::vector<std::string> status;
  int fatalNumber = 0;
  std::map<std::string, std::string> files;  // every file but the raw file
  std::map<std::string, int> writes;         // system writes of each
  std::map<std::string, int> blocks;         // blocks copied to each
};

Split split(const std::string& raw, OptionFlags options, bool blockWrites,
            const std::map<std::string, std::string>& existing = {}) {
  FakeSystem system;
  system.addFile(kRaw, raw);
  for (const auto& [path, content] : existing)
    system.addFile(path, content);
  testing::RecordingStatus status;
  options.blockWrites = blockWrites;
  Engine engine(system, status, options);
  Split result;
  engine.setBlockListener([&](BlockType, Unit dest) {
    if (dest != kDiscardUnit) ++result.blocks[engine.pathOf(dest)];
  });
  try {
    engine.splitRawFile(kRaw);
  } catch (const FatalError& error) {
    result.fatalNumber = error.number();
  }
  result.status = status.lines;
  for (const std::string& path : system.filePaths()) {
    if (path == kRaw || path == system.nullDeviceName()) continue;
    result.files[path] = system.contentOf(path);
    result.writes[path] = system.file(path).writeCalls;
  }
  return result;
}

OptionFlags flags(bool saveSkip, bool saveSync, bool saveLog) {
  OptionFlags options;
  options.saveSkipBlocks = saveSkip;
  options.saveSyncBlocks = saveSync;
  options.saveLogFile = saveLog;
  return options;
}

// A block of `lines` lines of about 500 characters.
std::string bigBlock(int number, int lines) {
  std::string text = std::to_string(number) + "\nCR      big\n";
  for (int i = 0; i < lines; ++i)
    text += std::to_string(i) + std::string(500, 'b') + "\n";
  return text + "\n";
}

TEST(BlockWritesTest, WritesTheSameFilesAsLineWrites) {
  const std::string oddLines = "7\r\nCR  \t  \r\n" + std::string(700, 'q') + "\r\n\r\r\n" +
                               std::string(600, ' ') + "tail\r\n  \r\n\r\n";
  const std::vector<std::pair<const char*, std::string>> raws = {
      {"worked example", testing::kWorkedExampleRaw},
      {"large survey", testing::largeSurveyBlocks(1, 700)},
      {"a block larger than the buffer",
       testing::headBlock(1, "CR", "     100") + bigBlock(2, 4000) + testing::dataBlock(3)},
      {"odd lines, a last block cut short",
       testing::headBlock(1, "CR", "     100") + oddLines + "8\nCR\nno end"},
      {"nothing but a sync block", testing::syncBlock(1)},
      {"a data block first", testing::dataBlock(1) + testing::headBlock(2, "CR", "     100")},
      {"a bad block number", testing::headBlock(1, "CR", "     100") + "12abc\nCR\n\n"},
      {"an empty file", ""},
  };
  // Old content of a file the split writes, and of one it only opens.
  const std::map<std::string, std::string> existing = {{"/s/CR100.raw", "old\r\nlines\r\n"},
                                                       {"/s/Pelk.log", "old log\r\n"}};
  for (const auto& [name, raw] : raws) {
    for (int bits = 0; bits < 8; ++bits) {
      SCOPED_TRACE(std::string(name) + ", options " + std::to_string(bits));
      const OptionFlags options = flags(bits & 1, bits & 2, bits & 4);
      const Split lines = split(raw, options, false, existing);
      const Split blocks = split(raw, options, true, existing);
      EXPECT_EQ(blocks.status, lines.status);
      EXPECT_EQ(blocks.fatalNumber, lines.fatalNumber);
      EXPECT_EQ(blocks.files, lines.files);

      FakeSystem real;
      real.addFile(kRaw, raw);
      OptionFlags blockOptions = options;
      blockOptions.blockWrites = true;
      const SplitPreview dryLines = previewSplit(real, kRaw, options, nullptr);
      const SplitPreview dryBlocks = previewSplit(real, kRaw, blockOptions, nullptr);
      EXPECT_EQ(dryBlocks.statusLines, dryLines.statusLines);
      ASSERT_EQ(dryBlocks.outputs.size(), dryLines.outputs.size());
      for (std::size_t i = 0; i < dryLines.outputs.size(); ++i) {
        EXPECT_EQ(dryBlocks.outputs[i].lines, dryLines.outputs[i].lines);
        EXPECT_EQ(dryBlocks.outputs[i].bytes, dryLines.outputs[i].bytes);
      }
    }
  }
}

// The blocks that follow one another into a file go out in one write, and
// the log's lines are held until their buffer is full or the split ends. A
// block larger than the buffer goes out in writes of a buffer's worth of
// whole lines.
TEST(BlockWritesTest, BlocksForOneFileShareAWrite) {
  const std::string raw = testing::headBlock(1, "CR", "     100") + testing::dataBlock(2) +
                          testing::dataBlock(3) + testing::headBlock(4, "TD", "     200") +
                          testing::dataBlock(5) + testing::dataBlock(6, 'x') +
                          testing::headBlock(7, "CR", "     100") + testing::dataBlock(8);
  const Split survey = split(raw, flags(false, true, true), true);
  ASSERT_EQ(survey.fatalNumber, 0);
  EXPECT_EQ(survey.writes.at("/s/CR100.raw"), 2) << "blocks 1-3, then 7-8";
  EXPECT_EQ(survey.writes.at("/s/TD200.raw"), 1) << "blocks 4-5; 6 is discarded between";
  EXPECT_EQ(survey.writes.at("/s/Pelk.log"), 2) << "the header, then every block's line at the end";

  const Split big = split(testing::headBlock(1, "CR", "     100") + bigBlock(2, 4200),
                          flags(true, true, false), true);
  const std::size_t bytes = big.files.at("/s/CR100.raw").size();
  ASSERT_GT(bytes, 2u * 1024 * 1024);
  ASSERT_LT(bytes, 3u * 1024 * 1024);
  EXPECT_EQ(big.writes.at("/s/CR100.raw"), 3) << "the head and the big block, in 1 MiB writes";
}

// Whole blocks written so far: each ends in a blank line, written " CR LF".
int wholeBlocks(const std::string& content) {
  int count = 0;
  for (std::size_t at = content.find("\n \r\n"); at != std::string::npos;
       at = content.find("\n \r\n", at + 1))
    ++count;
  return count;
}

bool endsABlock(const std::string& content) {
  return content.empty() || content.compare(content.size() - 4, 4, "\n \r\n") == 0;
}

// What a process killed after any system call leaves, in every file at
// once: an output of an earlier split holds its old content or all of the
// new; what is being written (a new file, or the new content beside an old
// one) is the beginning of what the complete split writes there, ended by
// a whole block (in a block larger than the buffer, by a whole line); the
// log names no block that is not whole in its file. The survey fills the
// buffer of held lines with one block and the log's with thousands of
// small ones.
TEST(BlockWritesTest, AKillAtAnyMomentLeavesWholeBlocksAndALogBehindThem) {
  std::string raw = testing::headBlock(1, "CR", "     100", ' ', 40) + testing::dataBlock(2) +
                    bigBlock(3, 3000) + testing::dataBlock(4) +
                    testing::headBlock(5, "TD", "     200");
  for (int number = 6; number < 3600; ++number)
    raw += testing::dataBlock(number);
  raw += testing::dataBlock(3600, 'x') + testing::headBlock(3601, "CR", "     100") +
         testing::dataBlock(3602);
  const std::string kOld = "OLD LINE of an earlier split\r\n";
  FakeSystem system;
  system.addFile(kRaw, raw);
  system.addFile("/s/CR100.raw", kOld);
  testing::RecordingStatus status;
  OptionFlags options = flags(false, true, true);
  options.blockWrites = true;
  Engine engine(system, status, options);
  std::vector<std::string> destinations;  // of each block found, "" when discarded
  engine.setBlockListener([&](BlockType, Unit dest) {
    destinations.push_back(dest == kDiscardUnit ? "" : engine.pathOf(dest));
  });
  // Each file at each moment, and what is being written for it: its new
  // content beside it while it is replaced, else the file itself.
  struct Moment {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> written;
  };
  std::vector<Moment> moments;
  const char* const kReplacement = "/s/.CR100.raw.pelk-part";
  system.setChangeListener([&] {
    Moment now;
    for (const char* path : {"/s/CR100.raw", "/s/TD200.raw", "/s/Pelk.log"}) {
      now.files[path] = system.exists(path) ? system.contentOf(path) : "";
      now.written[path] = now.files[path];
    }
    if (system.exists(kReplacement)) now.written["/s/CR100.raw"] = system.contentOf(kReplacement);
    moments.push_back(std::move(now));
  });
  engine.splitRawFile(kRaw);
  ASSERT_EQ(destinations.size(), 3602u);
  const std::map<std::string, std::string> complete = moments.back().files;
  EXPECT_FALSE(system.exists(kReplacement));

  int insideTheBigBlock = 0;
  for (std::size_t moment = 0; moment < moments.size(); ++moment) {
    SCOPED_TRACE(moment);
    const std::string& old = moments[moment].files.at("/s/CR100.raw");
    EXPECT_TRUE(old == kOld || old == complete.at("/s/CR100.raw"))
        << "an earlier split's file, torn";
    const std::map<std::string, std::string>& files = moments[moment].written;
    const std::string& log = files.at("/s/Pelk.log");
    EXPECT_EQ(complete.at("/s/Pelk.log").compare(0, log.size(), log), 0);
    const long lines = std::count(log.begin(), log.end(), '\n');
    std::map<std::string, int> named;  // blocks the log names, by file
    for (long block = 0; block + 1 < lines; ++block)
      ++named[destinations[static_cast<std::size_t>(block)]];
    for (const char* path : {"/s/CR100.raw", "/s/TD200.raw"}) {
      SCOPED_TRACE(path);
      const std::string& content = files.at(path);
      if (content == kOld) continue;
      EXPECT_EQ(complete.at(path).compare(0, content.size(), content), 0);
      EXPECT_GE(wholeBlocks(content), named[path]) << "the log is ahead";
      if (!endsABlock(content)) {
        ++insideTheBigBlock;
        EXPECT_EQ(content.compare(content.size() - 2, 2, "\r\n"), 0);
        EXPECT_NE(content.find(std::string(500, 'b')), std::string::npos);
      }
    }
  }
  EXPECT_EQ(insideTheBigBlock, 1) << "a 1.5 MB block goes out in two writes";
  EXPECT_EQ(system.file("/s/Pelk.log").writeCalls, 3) << "the header, a full buffer, the rest";
}

}  // namespace
}  // namespace pelk
