#include "progress_line.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/whole_utf8.h"

namespace pelk::cli {
namespace {

using testing::wholeUtf8;

TEST(ProgressFormatTest, FitsEveryWidthAndKeepsTheNameEndWhole) {
  std::string name;
  for (int i = 0; i < 40; ++i)
    name += "\xe6\xb5\x8b\xe9\x87\x8f";  // 160 columns
  name += "-line.raw";
  const CallProgress progress{42000000, 100000000, 3, 4.0};
  // The fullest first: a narrower terminal gets a shorter one.
  const std::vector<std::string> sets = {" 42%  42 / 100 MB  10.5 MB/s  3 outputs  0:06 left",
                                         " 42%  42 / 100 MB  10.5 MB/s  3 outputs",
                                         " 42%  10.5 MB/s  3 outputs"};
  const int kLeastLabel = 7;  // "..." and four columns of the name
  for (int columns : {10, 20, 39, 40, 59, 60, 69, 80, 119, 120, 200, 300}) {
    std::string line = ProgressLine::format(name, progress, columns);
    SCOPED_TRACE(columns);
    EXPECT_LE(displayColumns(line), columns);
    EXPECT_TRUE(wholeUtf8(line));
    if (columns < 40) continue;
    std::size_t chosen = 0;
    while (chosen < sets.size() && (line.size() < sets[chosen].size() ||
                                    line.compare(line.size() - sets[chosen].size(),
                                                 sets[chosen].size(), sets[chosen]) != 0)) {
      ++chosen;
    }
    ASSERT_LT(chosen, sets.size()) << line;
    for (std::size_t fuller = 0; fuller < chosen; ++fuller)
      EXPECT_LT(columns - static_cast<int>(sets[fuller].size()) - 2, kLeastLabel);
    const std::string& figures = sets[chosen];
    std::string label = line.substr(0, line.size() - figures.size() - 2);
    if (displayColumns(name) + 2 + static_cast<int>(figures.size()) > columns) {
      ASSERT_EQ(label.substr(0, 3), "...");
      std::string end = label.substr(3);
      EXPECT_EQ(name.compare(name.size() - end.size(), end.size(), end), 0);
      EXPECT_GE(displayColumns(line), columns - 1);
    } else {
      EXPECT_EQ(label, name);
    }
  }
}

TEST(ProgressFormatTest, TellsTheAmountAndOnceItCanTheTimeLeft) {
  struct Case {
    CallProgress progress;
    const char* line;
  } cases[] = {
      {{42000000, 100000000, 3, 4.0}, "x.raw   42%  42 / 100 MB  10.5 MB/s  3 outputs  0:06 left"},
      {{42000000, 100000000, 1, 0.25},
       "x.raw   42%  42 / 100 MB  168.0 MB/s  1 output"},  // too soon
      {{5000000, 8000000, 2, 2.0}, "x.raw   62%  5.0 / 8.0 MB  2.5 MB/s  2 outputs  0:01 left"},
      {{100000000, 100000000, 3, 9.0}, "x.raw  100%  100 / 100 MB  11.1 MB/s  3 outputs"},
      {{1000000000, 7200000000, 3, 100.0},
       "x.raw   13%  1000 / 7200 MB  10.0 MB/s  3 outputs  10:20 left"},
      {{1000000, 4000000000, 0, 10.0},
       "x.raw    0%  1 / 4000 MB  0.1 MB/s  0 outputs  11:06:30 left"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressLine::format("x.raw", c.progress, 200), c.line);
}

// Several raw files in one call: the line tells the call as a whole, and
// each file adds what it read to what the files before it read.
TEST(ProgressLineTest, SeveralFilesCountTowardTheWholeCall) {
  ProgressLine line(nullptr);
  line.startCall(300);
  line.start("a.raw");
  line.update({50, 100, 1});
  CallProgress call = line.ofCall({50, 100, 1}, 1.0);
  EXPECT_EQ(call.read, 50u);
  EXPECT_EQ(call.size, 300u);
  line.update({100, 100, 1});
  line.start("b.raw");
  call = line.ofCall({20, 200, 2}, 2.0);
  EXPECT_EQ(call.read, 120u);
  EXPECT_EQ(call.outputFiles, 2);
  line.startCall(300);  // the split, after the check of every file
  line.start("a.raw");
  EXPECT_EQ(line.ofCall({10, 100, 1}, 1.0).read, 10u);

  // Read twice (a check, then the split): the time left runs on from the
  // check into the split, of both together, and does not start afresh.
  ProgressLine twice(nullptr);
  twice.startCall(300, 2);
  twice.start("checking a.raw");
  call = twice.ofCall({150, 300, 0}, 1.0);
  EXPECT_EQ(call.workRead, 150u);
  EXPECT_EQ(call.workSize, 600u);
  EXPECT_NE(ProgressLine::format("a.raw", call, 200).find("0:03 left"), std::string::npos);
  twice.update({300, 300, 0});
  twice.startPass();
  twice.start("a.raw");
  call = twice.ofCall({30, 300, 1}, 0.1, 2.2);
  EXPECT_EQ(call.read, 30u);
  EXPECT_EQ(call.workRead, 330u);
  EXPECT_NE(ProgressLine::format("a.raw", call, 200).find("10%  0.0 / 0.0 MB"), std::string::npos);
  EXPECT_NE(ProgressLine::format("a.raw", call, 200).find("0:02 left"), std::string::npos)
      << "2.2 s for 330 bytes: 270 more take 1.8 s";

  ProgressLine alone(nullptr);
  alone.start("b.raw");
  call = alone.ofCall({20, 200, 2}, 1.0);
  EXPECT_EQ(call.read, 20u);
  EXPECT_EQ(call.size, 200u);
}

}  // namespace
}  // namespace pelk::cli
