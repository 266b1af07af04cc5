/*
 * Checks how exitStatusOf turns one settled FileReport, or a whole CallReport, into a process exit
 * status. settle fills a report from an outcome, an optional FatalError, the raw place reached and
 * a signal. A call's status then depends on the order of its files, any interrupt, a lost standard
 * output and a usage error.
 */
#include "call_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fatal_error.h"

namespace pelk::cli {
namespace {

FileReport ended(SplitOutcome outcome, int signal = 0) {
  FileReport file;
  // The 12 of the raw place is the line that the refused reason names.
  settle(file, outcome, std::nullopt, RawPlace{12, 100, "2"}, signal);
  return file;
}

FileReport failed() {
  FileReport file;
  // The outcome says completed, yet the fatal error makes the status 59.
  settle(file, SplitOutcome::kCompleted,
         FatalError(Cause::kNotANumber, Subject::kRawContent, -5, "Internal List-Directed Read"),
         RawPlace(), 0);
  return file;
}

const FileReport kSplit = ended(SplitOutcome::kCompleted);
const FileReport kRefused = ended(SplitOutcome::kRefused);
// Signal 15 gives 143, which is 128 plus the signal.
const FileReport kStopped = ended(SplitOutcome::kInterrupted, 15);
// Never settled, so exitStatusOf gives it no status of its own.
const FileReport kNotBegun;

TEST(CallReportTest, EachFileHasTheStatusOfACallOfItsOwn) {
  EXPECT_EQ(exitStatusOf(kSplit), 0);
  EXPECT_EQ(exitStatusOf(kRefused), 1);
  EXPECT_EQ(exitStatusOf(failed()), 59);
  EXPECT_EQ(exitStatusOf(kStopped), 143);
  EXPECT_EQ(exitStatusOf(kNotBegun), std::nullopt);
  EXPECT_EQ(kRefused.reason, "its first block (line 12) is a data block, not a head block");
}

// The call ends with the first FILE that did not split, after the others;
// an interrupt with the signal's status, whatever came before; a lost
// standard output only when every FILE split.
TEST(CallReportTest, TheCallEndsAsItsFirstFailureUnlessInterrupted) {
  struct Case {
    std::vector<FileReport> files;
    bool outputLost;
    int status;
  } cases[] = {
      {{kSplit, kSplit}, false, 0},
      {{kSplit, kSplit}, true, 3},
      {{kSplit, kRefused, failed()}, false, 1},
      {{failed(), kRefused}, true, 59},
      {{kRefused, kStopped, kNotBegun}, false, 143},
      {{}, false, 0},
  };
  for (const Case& c : cases) {
    CallReport call;
    call.files = c.files;
    call.outputLost = c.outputLost;
    EXPECT_EQ(exitStatusOf(call), c.status);
  }
  // A usage error gives 2 even though no file began.
  CallReport refused;
  refused.usageError = "gone.raw: no such file";
  refused.files = {kNotBegun, kNotBegun};
  EXPECT_EQ(exitStatusOf(refused), 2);
}

}  // namespace
}  // namespace pelk::cli
