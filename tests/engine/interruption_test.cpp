// A split the user asks to stop: it stops between two blocks, and every file
// holds what a complete split of the blocks before it would hold, flushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dry_run.h"
#include "split_run.h"
#include "support/fake_system.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"

namespace pelk {
namespace {

using testing::dataBlock;
using testing::FakeSystem;
using testing::headBlock;
using testing::syncBlock;

const char kRaw[] = "/s/day.raw";
constexpr int kSigint = 2;

// Blocks for several files, one of them over the 1 MiB that block writes
// hold at most, one with the skip mark, one CR LF ended.
std::vector<std::string> surveyBlocks() {
  std::string big = "5\nTDIP    big\n";
  for (int i = 0; i < 2500; ++i)
    big += std::to_string(i) + std::string(500, 'b') + "\n";
  big += "\n";
  return {headBlock(1, "CR", "L100", ' ', 2),     dataBlock(2), syncBlock(3),
          headBlock(4, "TDIP", "L200"),           big,          dataBlock(6, 'x'),
          "7\r\nTDIP    crlf  \r\n  1.0\r\n\r\n", dataBlock(8)};
}

std::string joined(const std::vector<std::string>& blocks, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += blocks[i];
  return text;
}

struct SplitResult {
  SplitOutcome outcome = SplitOutcome::kCompleted;
  RawPlace stoppedAt;
  std::vector<std::string> status;
  std::map<std::string, std::string> files;  // every file but the raw file
  std::vector<std::string> unflushed;        // files whose last call is no flush
};

// Splits `raw`; with `stopAfter` >= 0 the user asks to stop once that many
// blocks are copied.
SplitResult split(const std::string& raw, bool blockWrites, int stopAfter = -1) {
  FakeSystem system;
  system.addFile(kRaw, raw);
  testing::RecordingStatus status;
  OptionFlags options;
  options.blockWrites = blockWrites;
  Engine engine(system, status, options);
  int copied = 0;
  engine.setBlockListener([&](BlockType, Unit) {
    if (++copied == stopAfter) system.requestStop(kSigint);
  });
  if (stopAfter == 0) system.requestStop(kSigint);
  SplitResult run;
  run.outcome = engine.splitRawFile(kRaw);
  run.stoppedAt = engine.stoppedAt();
  run.status = status.lines;
  for (const std::string& path : system.filePaths()) {
    if (path == kRaw || path == system.nullDeviceName()) continue;
    run.files[path] = system.contentOf(path);
    const std::string& journal = system.file(path).journal;
    if (!journal.empty() && journal.back() != 'f') run.unflushed.push_back(path);
  }
  return run;
}

TEST(InterruptionTest, TheFilesHoldTheCompleteSplitOfTheBlocksBeforeTheStop) {
  const std::vector<std::string> blocks = surveyBlocks();
  const std::string raw = joined(blocks, blocks.size());
  for (bool blockWrites : {false, true}) {
    for (int k : {1, 3, 4, 5, 7}) {
      SCOPED_TRACE("block writes " + std::to_string(blockWrites) + ", stop after " +
                   std::to_string(k));
      SplitResult stopped = split(raw, blockWrites, k);
      std::string before = joined(blocks, static_cast<std::size_t>(k));
      SplitResult whole = split(before, blockWrites);
      EXPECT_EQ(stopped.outcome, SplitOutcome::kInterrupted);
      // The log included: it names exactly the blocks in the files.
      EXPECT_EQ(stopped.files, whole.files);
      EXPECT_TRUE(stopped.unflushed.empty()) << stopped.unflushed.front();
      // The status lines of the outputs opened, but no summary after them.
      EXPECT_EQ(std::count(stopped.status.begin(), stopped.status.end(), "============"), 1);
      EXPECT_EQ(stopped.stoppedAt.line, std::count(before.begin(), before.end(), '\n') + 1u);
      EXPECT_EQ(stopped.stoppedAt.offset, before.size());
      EXPECT_EQ(stopped.stoppedAt.text, std::to_string(k + 1));
    }
  }
}

TEST(InterruptionTest, AStopAskedForBeforeTheFirstBlockCreatesNothing) {
  const std::vector<std::string> blocks = surveyBlocks();
  for (bool blockWrites : {false, true}) {
    SplitResult run = split(joined(blocks, blocks.size()), blockWrites, 0);
    EXPECT_EQ(run.outcome, SplitOutcome::kInterrupted);
    EXPECT_TRUE(run.files.empty());
    EXPECT_EQ(run.stoppedAt.line, 1u);
  }
}

TEST(InterruptionTest, AStopAskedForAfterTheLastBlockEndsTheSplitAsUsual) {
  const std::vector<std::string> blocks = surveyBlocks();
  SplitResult run = split(joined(blocks, blocks.size()), false, static_cast<int>(blocks.size()));
  EXPECT_EQ(run.outcome, SplitOutcome::kCompleted);
  EXPECT_EQ(run.status.back(), "discarded 0 block(s).");
  EXPECT_EQ(run.stoppedAt.line, 0u);
}

// Asks to stop when the raw file is read a second piece ahead: inside the
// first block past the read-ahead's first piece.
class StopOnSecondPiece : public testing::RecordingStatus {
 public:
  explicit StopOnSecondPiece(FakeSystem& system) : system_(system) {}
  void splitProgress(const SplitProgress&) override {
    if (++pieces_ == 2) system_.requestStop(kSigint);
  }

 private:
  FakeSystem& system_;
  int pieces_ = 0;
};

TEST(InterruptionTest, ADryRunStopsAsTheSplitDoesAndWritesNothing) {
  const std::vector<std::string> blocks = surveyBlocks();
  FakeSystem system;
  system.addFile(kRaw, joined(blocks, blocks.size()));
  StopOnSecondPiece status(system);
  SplitPreview preview = previewSplit(system, kRaw, OptionFlags(), &status);
  EXPECT_EQ(preview.outcome, SplitOutcome::kInterrupted);
  // The big block 5 is the first one past the first piece.
  EXPECT_EQ(preview.counters.foundCount, 5);
  EXPECT_EQ(preview.stoppedAt.line, split(joined(blocks, blocks.size()), false, 5).stoppedAt.line);
  EXPECT_EQ(system.filePaths(), (std::vector<std::string>{system.nullDeviceName(), kRaw}));
}

}  // namespace
}  // namespace pelk
