// CountingSystem counts what reached each file: after a whole split and
// after a full disk stopped one in the middle of a line, whose piece the
// line-file layer cuts off again.
#include "counting_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "split_run.h"
#include "support/fake_system.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"
#include "written_files.h"

namespace pelk {
namespace {

using testing::FakeSystem;

const char kRaw[] = "/s/line.raw";
const std::string kOld = std::string(5000, 'o') + "\r\n";

std::string rawFile() {
  return testing::headBlock(1, "CR", "     100", ' ', 3000) + testing::syncBlock(2) +
         testing::headBlock(3, "TD", "     200") + testing::dataBlock(4) + testing::dataBlock(5);
}

TEST(CountingSystemTest, CountsWhatEachFileHoldsWhereverAFullDiskStopsTheSplit) {
  const std::uint64_t unlimited = UINT64_MAX;
  for (std::uint64_t freeSpace :
       {unlimited, std::uint64_t{0}, std::uint64_t{40}, std::uint64_t{3100}, std::uint64_t{3200}}) {
    SCOPED_TRACE(freeSpace);
    FakeSystem real;
    real.addFile(kRaw, rawFile());
    real.addFile("/s/CR100.raw", kOld);
    if (freeSpace != unlimited) real.setFreeSpace(freeSpace);
    CountingSystem counting(real);
    testing::RecordingStatus status;
    OptionFlags options;
    Engine engine(counting, status, options);
    bool failed = false;
    try {
      engine.splitRawFile(kRaw);
    } catch (const FatalError& error) {
      failed = true;
      EXPECT_EQ(error.number(), kErrDuringWrite);
    }
    EXPECT_EQ(failed, freeSpace != unlimited);
    std::int32_t blocks = 0;
    for (const WrittenFile& file : writtenFiles(counting, engine)) {
      SCOPED_TRACE(file.name);
      // A file the split stopped before writing to keeps its old content:
      // none of it is the split's.
      std::string content = real.contentOf(file.path);
      if (content == kOld) content.clear();
      EXPECT_EQ(file.bytes, content.size());
      EXPECT_EQ(file.lines,
                static_cast<std::uint64_t>(std::count(content.begin(), content.end(), '\n')));
      blocks += file.blocks;
    }
    if (!failed) {
      EXPECT_EQ(blocks, engine.counters().copiedCount);
    }
  }
}

}  // namespace
}  // namespace pelk
