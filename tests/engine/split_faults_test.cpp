// Every fatal failure of the line-file layer, in every file role where it
// can arise, met by a whole split: the number, unit and path it ends with,
// and what the files hold afterwards. Whatever fails, every file holds whole
// lines only, each file the beginning of what a complete split writes there,
// and the raw file is never changed. With block writes, also the log names
// no block that is not whole in its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fatal_causes.h"
#include "split_run.h"
#include "support/fake_system.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"

namespace pelk {
namespace {

using testing::FakeFile;
using testing::FakeSystem;

const char kRaw[] = "/s/line.raw";
const char kLog[] = "/s/Pelk.log";
const char kOutput[] = "/s/CR100.raw";
const char kSink[] = "/dev/null";
const char* const kWritten[] = {kLog, kOutput, "/s/SYNC#.raw", "/s/TD200.raw"};

// A head with over 64 KiB of data (so reads fail mid-file), a sync block, a
// head whose data block carries the skip mark (so the sink is written), and
// a block whose second line is longer than what a step back finds buffered.
std::string rawFile() {
  return testing::headBlock(1, "CR", "     100", ' ', 6000) + testing::syncBlock(2) +
         testing::headBlock(3, "TD", "     200") + testing::dataBlock(4, 'x') +
         testing::plainBlock(5, "CR " + std::string(1200 * 1024, 'w')) + testing::dataBlock(6);
}

struct Outcome {
  int number = 0;
  Unit unit = 0;
  std::string path;
  Cause cause = Cause::kUnknown;
  std::string plainWords;
  std::string systemSaid;
  std::map<std::string, std::string> files;     // what exists of kWritten afterwards
  std::map<std::string, std::string> journals;  // their calls: FakeFile::journal
  std::vector<std::string> destinations;        // each copied block's file, "" for the sink
};

Outcome split(const std::string& raw, const std::function<void(FakeSystem&)>& fault,
              bool blockWrites = false) {
  FakeSystem system;
  system.addFile(kRaw, raw);
  fault(system);
  testing::RecordingStatus status;
  OptionFlags options;
  options.saveSkipBlocks = false;
  options.blockWrites = blockWrites;
  Engine engine(system, status, options);
  Outcome outcome;
  engine.setBlockListener([&](BlockType, Unit dest) {
    outcome.destinations.push_back(dest == kDiscardUnit ? "" : engine.pathOf(dest));
  });
  try {
    engine.splitRawFile(kRaw);
  } catch (const FatalError& error) {
    outcome.number = error.number();
    outcome.unit = error.unit();
    outcome.path = error.path();
    outcome.cause = error.cause();
    outcome.plainWords = plainWords(error);
    outcome.systemSaid = systemSaid(error);
    EXPECT_EQ(error.severeText(), severeText(error.number(), error.unit(), error.path()))
        << "the severe line is the same whatever the cause";
  }
  for (const char* path : kWritten) {
    if (!system.exists(path)) continue;
    outcome.files[path] = system.contentOf(path);
    outcome.journals[path] = system.file(path).journal;
  }
  EXPECT_EQ(system.contentOf(kRaw), raw) << "the raw file is never written";
  return outcome;
}

bool endsOnALine(const std::string& text) {
  return text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

// Where the first `lines` lines of `text` end.
std::size_t endOfLines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int line = 0; line < lines; ++line)
    end = text.find("\r\n", end) + 2;
  return end;
}

// The blocks that lie whole in an output file: each ends with a line of one
// blank, and no other line is that.
int wholeBlocks(const std::string& content) {
  int blocks = content.compare(0, 3, " \r\n") == 0 ? 1 : 0;
  for (std::size_t at = content.find("\n \r\n"); at != std::string::npos;
       at = content.find("\n \r\n", at + 1))
    ++blocks;
  return blocks;
}

// The blocks the log of `outcome` names, the first of `complete`'s blocks,
// must each be whole in the file it went to.
void expectLogNotAhead(const Outcome& outcome, const Outcome& complete) {
  auto log = outcome.files.find(kLog);
  if (log == outcome.files.end()) return;
  const std::string& lines = log->second;
  const int named = std::max(0, static_cast<int>(std::count(lines.begin(), lines.end(), '\n')) - 1);
  std::map<std::string, int> needed;
  for (int block = 0; block < named; ++block)
    ++needed[complete.destinations.at(block)];
  for (const auto& [path, blocks] : needed) {
    if (path.empty() || path == kSink) continue;
    const auto file = outcome.files.find(path);
    const int whole = file == outcome.files.end() ? 0 : wholeBlocks(file->second);
    EXPECT_GE(whole, blocks) << "the log names a block not whole in " << path;
  }
}

struct FaultCase {
  const char* name;
  std::function<void(FakeSystem&)> fault;
  int number;
  Unit unit;
  std::string path;
  Cause cause;
  // What the plain words under the severe line say of it (a part).
  const char* words;
  std::string rawTail = "";  // appended to the raw file
  // When set: the file that failed a write and the whole lines it holds.
  const char* tornFile = nullptr;
  int wholeLines = 0;
  // With block writes, where writes are fewer than lines: the fault in its
  // place, and the whole lines it leaves.
  std::function<void(FakeSystem&)> blockFault = nullptr;
  int blockWholeLines = 0;
};

std::function<void(FakeSystem&)> failOpen(const char* path, OpenError error) {
  return [=](FakeSystem& s) { s.failOpen(path, error); };
}

std::function<void(FakeSystem&)> onFile(const char* path, std::function<void(FakeFile&)> set) {
  return [=](FakeSystem& s) { set(s.exists(path) ? s.file(path) : s.addFile(path, "")); };
}

// The `n`th write of `path` fails after `reaching` bytes of it were taken.
std::function<void(FakeSystem&)> failWrite(const char* path, int n, std::size_t reaching,
                                           WriteRefusal refusal = WriteRefusal::kDiskFull) {
  return onFile(path, [=](FakeFile& f) {
    f.writesBeforeFailure = n - 1;
    f.failingWriteReaches = reaching;
    f.refusal = refusal;
  });
}

std::function<void(FakeSystem&)> inTheWay(const char* path, OpenError what) {
  return onFile(path, [=](FakeFile& f) { f.inTheWay = what; });
}

std::function<void(FakeSystem&)> failFlush(const char* path, WriteRefusal refusal) {
  return onFile(path, [=](FakeFile& f) {
    f.failFlushes = true;
    f.refusal = refusal;
  });
}

class FatalErrorTableTest : public ::testing::TestWithParam<bool> {};

TEST_P(FatalErrorTableTest, EveryFatalNumberInEveryFileRole) {
  const bool blockWrites = GetParam();
  const std::string raw = rawFile();
  const Outcome complete = split(
      raw, [](FakeSystem&) {}, blockWrites);
  ASSERT_EQ(complete.number, 0) << complete.path;
  ASSERT_EQ(complete.files.size(), 4u);
  const std::string& output = complete.files.at(kOutput);
  // Bytes that let the first `lines` lines of the output through, and a
  // piece of the next.
  const auto reachingLines = [&](int lines) { return endOfLines(output, lines) + 3; };

  const std::string longToken(2050, '7');
  const auto denied = [](FakeFile& f) { f.denied = true; };
  const auto readOnly = [](FakeFile& f) { f.readOnly = true; };
  const auto protectedMedium = [](FakeFile& f) { f.writeProtected = true; };
  const auto held = [](FakeFile& f) { f.heldByOther = true; };
  const char* const kFolderWords = "A folder named CR100.raw stands where Pelk must write an";
  const std::vector<FaultCase> cases = {
      // The raw file.
      {"raw: access denied", onFile(kRaw, denied), 9, 10, kRaw, Cause::kAccessDenied,
       "no right to read the raw file"},
      {"raw: missing", failOpen(kRaw, OpenError::kPathNotFound), 29, 10, kRaw, Cause::kMissing,
       "The raw file is not there any more"},
      {"raw: a folder", inTheWay(kRaw, OpenError::kFolderInTheWay), 9, 10, kRaw,
       Cause::kFolderInTheWay, "The raw file line.raw is not a file but a folder, a device"},
      {"raw: a pipe", inTheWay(kRaw, OpenError::kNotAFile), 9, 10, kRaw, Cause::kDeviceInTheWay,
       "The raw file line.raw is not a file but a folder, a device or a pipe"},
      {"raw: open failure", failOpen(kRaw, OpenError::kOther), 30, 10, kRaw, Cause::kUnknown,
       "The system refused to go on with line.raw."},
      {"raw: no such drive", failOpen(kRaw, OpenError::kNoDevice), 42, 10, kRaw, Cause::kNoDrive,
       "The drive of /s/line.raw is not there"},
      {"raw: bad name", failOpen(kRaw, OpenError::kBadName), 43, 10, kRaw, Cause::kBadName,
       "The name line.raw holds a character that the file system refuses"},
      {"raw: name too long", failOpen(kRaw, OpenError::kNameTooLong), 43, 10, kRaw,
       longPathsNeedSwitchingOn() ? Cause::kPathTooLongForThisWindows : Cause::kNameTooLong,
       "The path of line.raw is longer than the system takes"},
      {"raw: read fails mid-file", onFile(kRaw, [](FakeFile& f) { f.readsBeforeFailure = 1; }), 39,
       10, kRaw, Cause::kReadFailed, "The raw file could not be read"},
      {"raw: step back fails", onFile(kRaw, [](FakeFile& f) { f.failSeeks = true; }), 23, 10, kRaw,
       Cause::kStepBackFailed, "The raw file could not be read"},
      {"output folder: cannot be used",
       [](FakeSystem& s) { s.failFolder("/s/", OpenError::kAccessDenied); }, 9, 10, "/s/",
       Cause::kAccessDenied, "You have no right to make or enter the folder /s/ that the outputs"},
      {"raw: token too long", [](FakeSystem&) {}, 59, 10, kRaw, Cause::kBadValue,
       "a value over 2049 characters long", longToken + "\nCR\nd\nd\n"},
      {"raw: quoted token never closed", [](FakeSystem&) {}, 59, 10, kRaw, Cause::kBadValue,
       "a quote never closed", "'7\nCR\nd\nd\n"},
      {"raw: block number not a number", [](FakeSystem&) {}, 59, -5, "Internal List-Directed Read",
       Cause::kNotANumber, "does not begin with its block number", "12abc\nCR\nd\nd\n"},
      // The log file.
      {"log: access denied", onFile(kLog, denied), 9, 12, kLog, Cause::kAccessDenied,
       "no right to write Pelk.log in this folder"},
      {"log: a folder in the way", inTheWay(kLog, OpenError::kFolderInTheWay), 9, 12, kLog,
       Cause::kFolderInTheWay, "A folder named Pelk.log stands where Pelk must write its log."},
      {"log: a link in the way", inTheWay(kLog, OpenError::kLinkInTheWay), 9, 12, kLog,
       Cause::kLinkInTheWay, "Pelk.log is a link, and Pelk never writes through a link."},
      {"log: a pipe in the way", inTheWay(kLog, OpenError::kNotAFile), 9, 12, kLog,
       Cause::kDeviceInTheWay, "Pelk.log is a device or a pipe, not a file"},
      {"log: folder missing", failOpen(kLog, OpenError::kPathNotFound), 29, 12, kLog,
       Cause::kMissing,
       "A folder on the way to /s/Pelk.log is not there any more: the folder that the outputs go "
       "to"},
      {"log: open failure", failOpen(kLog, OpenError::kOther), 30, 12, kLog, Cause::kUnknown,
       "refused to go on with Pelk.log"},
      {"log: no such drive", failOpen(kLog, OpenError::kNoDevice), 42, 12, kLog, Cause::kNoDrive,
       "The drive of /s/Pelk.log is not there"},
      {"log: bad name", failOpen(kLog, OpenError::kBadName), 43, 12, kLog, Cause::kBadName,
       "The name Pelk.log holds a character"},
      {"log: read-only", onFile(kLog, readOnly), 47, 12, kLog, Cause::kOpenedReadOnlyMarked,
       "Pelk.log is read-only (or locked against changes)"},
      {"log: write-protected medium", onFile(kLog, protectedMedium), 47, 12, kLog,
       Cause::kOpenedReadOnlyProtected, "write-protected or read-only"},
      {"log: held by another program", onFile(kLog, held), 47, 12, kLog, Cause::kOpenedReadOnlyHeld,
       "Another program holds Pelk.log"},
      {"log: disk full in line 4", failWrite(kLog, 4, 5), 38, 12, kLog, Cause::kDiskFull,
       "The disk is full", "", kLog, 3, failWrite(kLog, 2, 5), 1},
      {"log: file size limit in line 4", failWrite(kLog, 4, 5, WriteRefusal::kFileTooLarge), 38, 12,
       kLog, Cause::kFileTooLarge, "Pelk.log has reached the largest file", "", kLog, 3,
       failWrite(kLog, 2, 5, WriteRefusal::kFileTooLarge), 1},
      {"log: a write refused in line 4", failWrite(kLog, 4, 0, WriteRefusal::kOther), 38, 12, kLog,
       Cause::kWriteFailed, "could not write Pelk.log", "", kLog, 3,
       failWrite(kLog, 2, 0, WriteRefusal::kOther), 1},
      // An output file.
      {"output: access denied", onFile(kOutput, denied), 9, 100, kOutput, Cause::kAccessDenied,
       "no right to write CR100.raw in this folder"},
      {"output: a folder in the way", inTheWay(kOutput, OpenError::kFolderInTheWay), 9, 100,
       kOutput, Cause::kFolderInTheWay, kFolderWords},
      {"output: folder missing", failOpen(kOutput, OpenError::kPathNotFound), 29, 100, kOutput,
       Cause::kMissing, "A folder on the way to /s/CR100.raw"},
      {"output: open failure", failOpen(kOutput, OpenError::kOther), 30, 100, kOutput,
       Cause::kUnknown, "refused to go on with CR100.raw"},
      {"output: no such drive", failOpen(kOutput, OpenError::kNoDevice), 42, 100, kOutput,
       Cause::kNoDrive, "The drive of /s/CR100.raw"},
      {"output: bad name", failOpen(kOutput, OpenError::kBadName), 43, 100, kOutput,
       Cause::kBadName, "A head block's method or line holds a character that no file name"},
      {"output: read-only", onFile(kOutput, readOnly), 47, 100, kOutput,
       Cause::kOpenedReadOnlyMarked, "CR100.raw is read-only"},
      {"output: held by another program", onFile(kOutput, held), 47, 100, kOutput,
       Cause::kOpenedReadOnlyHeld, "Another program holds CR100.raw"},
      {"output: more than the open files allowed", [](FakeSystem& s) { s.setFileLimit(4); }, 30,
       101, "/s/SYNC#.raw", Cause::kTooManyFiles, "hold open at once (4 files)"},
      {"output: the raw file itself", [](FakeSystem&) {}, 30, 103, kRaw, Cause::kRawFileIsOutput,
       "The raw file is itself the output file", testing::headBlock(7, "li", "      ne")},
      {"output: another name of an output",
       [](FakeSystem& s) {
         s.addFile(kOutput, "");
         s.addLink("/s/TD200.raw", kOutput);
       },
       30, 102, "/s/TD200.raw", Cause::kOutputTwice,
       "TD200.raw is another name (a link) of a file this split already writes"},
      {"output: a key with a slash", [](FakeSystem&) {}, 29, 103, "/s/TD/7.raw",
       Cause::kKeyWithSlash, "holds a slash or backslash, which no file name may hold.",
       testing::headBlock(7, "TD", "     /7")},
      {"output: a device name as key", [](FakeSystem&) {}, 43, 103, "/s/CONIN$.raw",
       Cause::kDeviceName, "CONIN$.raw is named after a device of Windows",
       testing::headBlock(7, "CONI", "      N$")},
      {"output: disk full in line 1000", failWrite(kOutput, 1000, 3), 38, 100, kOutput,
       Cause::kDiskFull, "The disk is full", "", kOutput, 999,
       failWrite(kOutput, 1, reachingLines(999)), 999},
      {"output: disk full part-way through its first block",
       failWrite(kOutput, 1, reachingLines(40)), 38, 100, kOutput, Cause::kDiskFull,
       "The disk is full", "", kOutput, 40},
      {"output: disk full in its first line", failWrite(kOutput, 1, 1), 38, 100, kOutput,
       Cause::kDiskFull, "The disk is full", "", kOutput, 0},
      // Bringing the written files onto the medium at the end, the log first.
      {"log: flush refused", failFlush(kLog, WriteRefusal::kOther), 38, 12, kLog,
       Cause::kWriteFailed, "could not write Pelk.log: the disk or stick may be failing"},
      {"output: flush finds the disk full", failFlush(kOutput, WriteRefusal::kDiskFull), 38, 100,
       kOutput, Cause::kDiskFull, "The disk is full"},
      // The discard sink; its lines never reach the system, so no write of
      // it can fail.
      {"sink: access denied", failOpen(kSink, OpenError::kAccessDenied), 9, 11, kSink,
       Cause::kAccessDenied, "null device (/dev/null), which every split needs"},
      {"sink: open failure", failOpen(kSink, OpenError::kOther), 30, 11, kSink, Cause::kUnknown,
       "null device (/dev/null), which every split needs"},
  };

  for (const auto& [path, journal] : complete.journals) {
    SCOPED_TRACE(path);
    EXPECT_EQ(journal.front(), 't') << "the old content goes before the first line";
    EXPECT_EQ(journal.find('f'), journal.size() - 1) << "one flush, after the last line";
  }

  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool blockFault = blockWrites && c.blockFault;
    const Outcome outcome =
        split(raw + c.rawTail, blockFault ? c.blockFault : c.fault, blockWrites);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.unit, c.unit);
    EXPECT_EQ(outcome.path, c.path);
    EXPECT_EQ(outcome.cause, c.cause);
    EXPECT_NE(outcome.plainWords.find(c.words), std::string::npos) << outcome.plainWords;
    // Pelk's own findings have no answer of the system to show; every
    // refusal of the system has.
    const bool pelksOwn = c.cause == Cause::kRawFileIsOutput || c.cause == Cause::kOutputTwice ||
                          c.cause == Cause::kKeyWithSlash || c.cause == Cause::kDeviceName ||
                          c.cause == Cause::kBadValue || c.cause == Cause::kNotANumber;
    EXPECT_EQ(outcome.systemSaid.empty(), pelksOwn) << outcome.systemSaid;
    for (const auto& [path, content] : outcome.files) {
      SCOPED_TRACE(path);
      if (c.cause == Cause::kOutputTwice && path == c.path) continue;  // the other's lines
      const bool flushFault = std::string(c.name).find("flush") != std::string::npos;
      if (!flushFault) {
        EXPECT_EQ(outcome.journals.at(path).find('f'), std::string::npos)
            << "flushed although the split failed";
      }
      EXPECT_TRUE(endsOnALine(content)) << "a torn line at the end";
      EXPECT_EQ(complete.files.at(path).compare(0, content.size(), content), 0)
          << "not the beginning of what a complete split writes";
    }
    if (c.tornFile) {
      const std::string& content = outcome.files.at(c.tornFile);
      const int lines = blockFault ? c.blockWholeLines : c.wholeLines;
      EXPECT_EQ(content.size(), endOfLines(complete.files.at(c.tornFile), lines))
          << "exactly the lines written before the failure";
    }
    if (blockWrites) expectLogNotAhead(outcome, complete);
  }
}

INSTANTIATE_TEST_SUITE_P(LineAndBlockWrites, FatalErrorTableTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "BlockWrites" : "LineWrites";
                         });

// A file that already held lines loses them right before its first line is
// written, so a first line refused outright or torn part-way leaves it
// empty: never a piece of a new line, never new lines before old ones.
TEST(SplitFaultTest, AFailedFirstLineLeavesNoTornContent) {
  const std::string old = "old line 1\r\nold line 2\r\n";
  for (std::size_t reaching : {0u, 2u}) {
    SCOPED_TRACE(reaching);
    Outcome outcome = split(rawFile(), [&](FakeSystem& s) {
      s.addFile(kOutput, old);
      failWrite(kOutput, 1, reaching)(s);
    });
    EXPECT_EQ(outcome.number, 38);
    EXPECT_EQ(outcome.files.at(kOutput), "");
  }
}

// What a process killed at any moment leaves: the file after each of the
// system calls that change it. Each is the old content whole, or whole new
// lines that begin what the split writes there.
TEST(SplitFaultTest, AKillAtAnyMomentLeavesWholeLines) {
  std::string old;
  for (int i = 0; i < 20; ++i)
    old += "OLD LINE " + std::to_string(1000 + i) + " of an earlier split\r\n";
  FakeSystem system;
  system.addFile(kRaw, testing::headBlock(1, "CR", "     100") + testing::dataBlock(2) +
                           testing::dataBlock(3));
  FakeFile& output = system.addFile(kOutput, old);
  output.keepHistory = true;
  testing::RecordingStatus status;
  OptionFlags options;
  Engine engine(system, status, options);
  engine.splitRawFile(kRaw);
  const std::string& complete = system.contentOf(kOutput);
  ASSERT_GT(output.history.size(), 2u);
  for (std::size_t call = 0; call < output.history.size(); ++call) {
    SCOPED_TRACE(call);
    const std::string& content = output.history[call];
    if (content == old) continue;
    EXPECT_TRUE(endsOnALine(content));
    EXPECT_EQ(complete.compare(0, content.size(), content), 0);
  }
}

}  // namespace
}  // namespace pelk
