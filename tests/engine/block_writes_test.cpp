// Block writes: the same files as a split that writes line by line, one
// system write per block and file, and at every moment whole blocks in every
// file (whole lines of a block larger than the buffer) with a log that names
// none that is not whole.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dry_run_system.h"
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
    if (dest != kDiscardUnit) ++result.blocks[engine.files().pathOf(dest)];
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

// One write for each block a file receives, and one for the log's header
// before the first block. A block larger than the buffer takes one write for
// each buffer's worth of whole lines.
TEST(BlockWritesTest, OneSystemWritePerBlockAndFile) {
  const Split survey = split(testing::largeSurveyBlocks(1, 700), flags(true, true, true), true);
  ASSERT_EQ(survey.fatalNumber, 0);
  int blocks = 0;
  for (const auto& [path, count] : survey.blocks) {
    SCOPED_TRACE(path);
    EXPECT_EQ(survey.writes.at(path), count);
    blocks += count;
  }
  EXPECT_EQ(survey.writes.at("/s/Pelk.log"), 1 + blocks);

  const Split big = split(testing::headBlock(1, "CR", "     100") + bigBlock(2, 4200),
                          flags(true, true, false), true);
  const std::size_t bytes = big.files.at("/s/CR100.raw").size();
  ASSERT_GT(bytes, 2u * 1024 * 1024);
  ASSERT_LT(bytes, 3u * 1024 * 1024);
  EXPECT_EQ(big.writes.at("/s/CR100.raw"), 1 + 3) << "the head, then the big block in three";
}

bool endsABlock(const std::string& content) {
  return content.empty() || content == " \r\n" ||
         (content.size() >= 4 && content.compare(content.size() - 4, 4, "\n \r\n") == 0);
}

// What a process killed after any system call leaves in a file: its old
// content, or the beginning of what the complete split writes there, ended
// by a whole block; in a block larger than the buffer, by a whole line.
TEST(BlockWritesTest, AKillAtAnyMomentLeavesWholeBlocks) {
  FakeSystem system;
  system.addFile(kRaw, testing::headBlock(1, "CR", "     100", ' ', 40) + testing::dataBlock(2) +
                           bigBlock(3, 3000) + testing::dataBlock(4));
  const std::string old = "OLD LINE of an earlier split\r\n";
  testing::FakeFile& output = system.addFile("/s/CR100.raw", old);
  output.keepHistory = true;
  testing::RecordingStatus status;
  OptionFlags options;
  options.blockWrites = true;
  Engine engine(system, status, options);
  engine.splitRawFile(kRaw);
  const std::string& complete = system.contentOf("/s/CR100.raw");
  ASSERT_GE(output.history.size(), 6u);
  int insideTheBigBlock = 0;
  for (std::size_t call = 0; call < output.history.size(); ++call) {
    SCOPED_TRACE(call);
    const std::string& content = output.history[call];
    if (content == old) continue;
    EXPECT_EQ(complete.compare(0, content.size(), content), 0);
    if (!endsABlock(content)) {
      ++insideTheBigBlock;
      EXPECT_EQ(content.compare(content.size() - 2, 2, "\r\n"), 0);
      EXPECT_NE(content.find(std::string(500, 'b')), std::string::npos);
    }
  }
  EXPECT_EQ(insideTheBigBlock, 1) << "a 1.5 MB block goes out in two writes";
}

}  // namespace
}  // namespace pelk
