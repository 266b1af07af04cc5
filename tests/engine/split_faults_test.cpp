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
#include <set>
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
  std::set<std::string> earlier;  // of kWritten, there before the split: kept as they were
};

Outcome split(const std::string& raw, const std::function<void(FakeSystem&)>& fault,
              bool blockWrites = false) {
  FakeSystem system;
  system.addFile(kRaw, raw);
  fault(system);
  Outcome outcome;
  for (const char* path : kWritten) {
    if (system.exists(path)) outcome.earlier.insert(path);
  }
  testing::RecordingStatus status;
  OptionFlags options;
  options.saveSkipBlocks = false;
  options.blockWrites = blockWrites;
  Engine engine(system, status, options);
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
// must each be whole in the file it went to, unless that file, one of an
// earlier split, was kept as it was.
void expectLogNotAhead(const Outcome& outcome, const Outcome& complete) {
  auto log = outcome.files.find(kLog);
  if (log == outcome.files.end()) return;
  const std::string& lines = log->second;
  const int named = std::max(0, static_cast<int>(std::count(lines.begin(), lines.end(), '\n')) - 1);
  std::map<std::string, int> needed;
  for (int block = 0; block < named; ++block)
    ++needed[complete.destinations.at(block)];
  for (const auto& [path, blocks] : needed) {
    if (path.empty() || path == kSink || outcome.earlier.count(path) != 0) continue;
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

// Sets up the file at `path`, or the one the split makes there.
std::function<void(FakeSystem&)> onFile(const char* path, std::function<void(FakeFile&)> set) {
  return [=](FakeSystem& s) {
    if (s.exists(path)) {
      set(s.file(path));
    } else {
      s.whenMade(path, set);
    }
  };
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
      // A split that stops still brings what its new files hold to the
      // medium, after their last line (once more where that was refused).
      const std::string& journal = outcome.journals.at(path);
      const std::size_t flushed = journal.find('f');
      EXPECT_TRUE(flushed == std::string::npos ||
                  journal.find_first_not_of('f', flushed) == std::string::npos)
          << journal;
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

// A full FAT32 card through a driver that answers EPERM: the words cannot
// tell it from a failing card, what the system said can.
TEST(SplitFaultTest, WhatTheSystemSaidTellsARefusalApart) {
  const Outcome outcome = split(rawFile(), onFile(kOutput, [](FakeFile& f) {
                                  f.writesBeforeFailure = 10;
                                  f.said = {1, "EPERM", "Operation not permitted"};
                                }));
  EXPECT_EQ(outcome.number, 38);
  EXPECT_NE(outcome.plainWords.find("could not write CR100.raw"), std::string::npos);
  EXPECT_EQ(outcome.systemSaid, "The system said: EPERM, Operation not permitted.");
}

// Every file a split writes, by path, and its content: what lies in /s.
std::map<std::string, std::string> filesIn(const FakeSystem& system) {
  std::map<std::string, std::string> files;
  for (const std::string& path : system.filePaths()) {
    if (path.rfind("/s/", 0) == 0 && path != kRaw) files[path] = system.contentOf(path);
  }
  return files;
}

bool isReplacement(const std::string& path) {
  return isReplacementFileName(path.substr(path.rfind('/') + 1));
}

// A day in the field: a complete split, then a split again of a raw file
// that has grown (a new line, new blocks) into the same folder.
struct Resplit {
  std::string first = testing::headBlock(1, "CR", "     100") + testing::dataBlock(2) +
                      testing::syncBlock(3) + testing::headBlock(4, "TD", "     200") +
                      testing::dataBlock(5);
  std::string grown = first + testing::dataBlock(6) + testing::headBlock(7, "IP", "     300") +
                      testing::dataBlock(8) + testing::headBlock(9, "CR", "     100") +
                      testing::dataBlock(10);
  std::map<std::string, std::string> earlier;  // what the first split left
};

Resplit firstSplitOf(FakeSystem& system) {
  Resplit day;
  system.addFile(kRaw, day.first);
  testing::RecordingStatus status;
  OptionFlags options;
  Engine(system, status, options).splitRawFile(kRaw);
  day.earlier = filesIn(system);
  return day;
}

// A split that stops, for whatever reason, leaves every file of the split
// before it as it was, byte for byte, and nothing beside them; the files
// of new names hold the blocks before the place it stopped, whole lines,
// on the medium; the user is told both.
TEST(SplitFaultTest, ASplitThatStopsKeepsTheEarlierSplit) {
  const std::string damaged = "7$7\n";
  struct Case {
    const char* name;
    std::function<void(FakeSystem&, std::string&)> stop;
    int number;  // 0: interrupted
  };
  const std::vector<Case> cases = {
      {"a damaged block number",
       [&](FakeSystem&, std::string& raw) { raw.replace(raw.rfind("\n9\n") + 1, 2, damaged); }, 59},
      {"a full disk", [](FakeSystem& s, std::string&) { s.setFreeSpace(200); }, 38},
      {"the new file of an output refused",
       [](FakeSystem& s, std::string&) {
         s.whenMade("/s/IP300.raw", [](FakeFile& f) {
           f.writesBeforeFailure = 3;
           f.refusal = WriteRefusal::kOther;
         });
       },
       38},
      {"a flush refused at the end",
       [](FakeSystem& s, std::string&) {
         s.whenMade("/s/IP300.raw", [](FakeFile& f) { f.failFlushes = true; });
       },
       38},
      {"a replace refused at the end: another program holds the old file",
       [](FakeSystem& s, std::string&) {
         s.file("/s/TD200.raw").renameRefusal = OpenError::kSharingViolation;
       },
       30},
      {"interrupted", [](FakeSystem&, std::string&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    Resplit day = firstSplitOf(system);
    std::string grown = day.grown;
    c.stop(system, grown);
    system.addFile(kRaw, grown);
    // Asked to stop once the first blocks were split, not before.
    int changes = 0;
    if (c.number == 0) {
      system.requestStop(0);
      system.setChangeListener([&] {
        if (++changes == 30) system.requestStop(2);
      });
    }
    testing::RecordingStatus status;
    OptionFlags options;
    Engine engine(system, status, options);
    int number = 0;
    try {
      EXPECT_EQ(engine.splitRawFile(kRaw), SplitOutcome::kInterrupted);
    } catch (const FatalError& error) {
      number = error.number();
    }
    EXPECT_EQ(number, c.number);
    const std::map<std::string, std::string> after = filesIn(system);
    for (const auto& [path, content] : day.earlier) {
      if (c.number == 30 && path != "/s/TD200.raw") continue;  // replaced before it
      EXPECT_EQ(after.at(path), content) << path << " of the split before, changed";
    }
    const SplitRemains& remains = engine.remains();
    EXPECT_TRUE(remains.stopped);
    for (const auto& [path, content] : after) {
      EXPECT_FALSE(isReplacement(path)) << path << " left behind";
      if (day.earlier.count(path) != 0) continue;
      EXPECT_EQ(path, "/s/IP300.raw") << "the one new name";
      EXPECT_TRUE(endsOnALine(content));
      EXPECT_EQ(remains.made, std::vector<std::string>{path});
      if (c.number != 30) {
        EXPECT_EQ(system.file(path).journal.back(), 'f') << "not on the medium";
      }
    }
    // Counted are those it had opened, the earlier split's log first.
    if (c.number != 30) {
      EXPECT_GE(remains.keptEarlier, 1u);
      EXPECT_LE(remains.keptEarlier, day.earlier.size());
      const std::string kept =
          "Every file there from an earlier split was kept as it was; this split had begun to "
          "replace " +
          std::to_string(remains.keptEarlier) + " of them.";
      EXPECT_EQ(remainsWords(remains).rfind(kept, 0), 0u) << remainsWords(remains);
    }
  }
}

// What a re-split killed at any moment leaves (the files after each system
// call that changes one): each file of the split before holds its old
// content or all of the new one, never a mix; each new name the beginning
// of its complete split, whole lines. A new file beside an old one may be
// left by the kill: the next split removes it.
TEST(SplitFaultTest, AKillAtAnyMomentOfAResplitLeavesEachEarlierFileWhole) {
  for (bool blockWrites : {false, true}) {
    SCOPED_TRACE(blockWrites ? "block writes" : "line writes");
    FakeSystem system;
    Resplit day = firstSplitOf(system);
    system.addFile(kRaw, day.grown);
    std::vector<std::map<std::string, std::string>> moments;
    system.setChangeListener([&] { moments.push_back(filesIn(system)); });
    testing::RecordingStatus status;
    OptionFlags options;
    options.blockWrites = blockWrites;
    Engine(system, status, options).splitRawFile(kRaw);
    system.setChangeListener(nullptr);
    const std::map<std::string, std::string> complete = filesIn(system);
    ASSERT_GT(moments.size(), 10u);
    std::map<std::string, std::string> leftover;
    for (std::size_t moment = 0; moment < moments.size(); ++moment) {
      SCOPED_TRACE(moment);
      for (const auto& [path, content] : moments[moment]) {
        SCOPED_TRACE(path);
        if (isReplacement(path)) {
          std::string replaced = path.substr(0, path.rfind('/') + 1) +
                                 replacedFileName(path.substr(path.rfind('/') + 1));
          EXPECT_TRUE(endsOnALine(content));
          EXPECT_EQ(complete.at(replaced).compare(0, content.size(), content), 0);
          leftover = {{path, content}};
        } else if (day.earlier.count(path) != 0) {
          EXPECT_TRUE(content == day.earlier.at(path) || content == complete.at(path))
              << "a mix of two splits";
        } else {
          EXPECT_TRUE(endsOnALine(content));
          EXPECT_EQ(complete.at(path).compare(0, content.size(), content), 0);
        }
      }
    }
    // A split in that folder after a kill removes what the kill left.
    ASSERT_FALSE(leftover.empty());
    for (const auto& [path, content] : leftover)
      system.addFile(path, content);
    system.addFile(kRaw, day.first);
    Engine(system, status, options).splitRawFile(kRaw);
    for (const auto& [path, content] : filesIn(system))
      EXPECT_FALSE(isReplacement(path)) << path;
  }
}

}  // namespace
}  // namespace pelk
