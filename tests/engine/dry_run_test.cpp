// A dry run meets what a real split meets, writes nothing, and counts what
// the split writes: each case runs a real split and a preview on two
// identical fake file systems and compares them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

using testing::FakeFile;
using testing::FakeSystem;

// The raw file every case splits, the log and the output the CR100 head block goes to, all in one
// folder so their names can be set up before a split.
const char kRaw[] = "/s/line.raw";
const char kLog[] = "/s/Pelk.log";
const char kOutput[] = "/s/CR100.raw";

// CR100 (one long head block), SYNC#, and TD200 with a skip-marked data
// block (discarded) and two data blocks.
std::string rawFile() {
  // Block 4 is skip-marked, so with the options below it is discarded and TD200.raw gets three
  // blocks: its head and blocks 5 and 6.
  return testing::headBlock(1, "CR", "     100", ' ', 3000) + testing::syncBlock(2) +
         testing::headBlock(3, "TD", "     200") + testing::dataBlock(4, 'x') +
         testing::dataBlock(5) + testing::dataBlock(6);
}

using Fixture = std::function<void(FakeSystem&)>;

// The raw file is added before the fixture runs, so a fixture can change it (as "raw file denied"
// does); the same system is returned so the call can be handed straight to realSplit.
FakeSystem& prepared(FakeSystem& system, const std::string& raw, const Fixture& setup) {
  system.addFile(kRaw, raw);
  setup(system);
  return system;
}

// Turns off saving skip blocks; the real split and every preview take these same flags, which is
// what lets their results be compared.
OptionFlags options() {
  OptionFlags flags;
  flags.saveSkipBlocks = false;
  return flags;
}

// number stays 0 when the split ends without a fatal error; unit and path come from the error so
// that severeText can be rebuilt for the dry run's comparison.
struct RealSplit {
  int number = 0;
  Unit unit = 0;
  std::string path;
  std::vector<std::string> lines;
};

// The status lines are copied after the catch, so they hold what was reported up to the error as
// well as after a finished split; the aggregate assignment empties lines only for that moment.
RealSplit realSplit(FakeSystem& system) {
  testing::RecordingStatus status;
  OptionFlags flags = options();
  Engine engine(system, status, flags);
  RealSplit result;
  try {
    engine.splitRawFile(kRaw);
  } catch (const FatalError& error) {
    result = {error.number(), error.unit(), error.path(), {}};
  }
  result.lines = status.lines;
  return result;
}

// Paths and contents of every file, compared before and after a preview to show it wrote nothing.
std::map<std::string, std::string> snapshot(const FakeSystem& system) {
  std::map<std::string, std::string> files;
  for (const std::string& path : system.filePaths())
    files[path] = system.contentOf(path);
  return files;
}

// The old output and an empty SYNC#.raw exist before the split, so their outputs must be reported
// as existing, while TD200.raw and the log are new.
TEST(DryRunTest, CountsWhatASplitWritesAndWritesNothing) {
  const Fixture existing = [](FakeSystem& s) {
    s.addFile(kOutput, "old\r\n");
    s.addFile("/s/SYNC#.raw", "");
  };
  FakeSystem real;
  // A fatal error here would make every later check meaningless, so it stops the test and shows
  // the path it named.
  RealSplit split = realSplit(prepared(real, rawFile(), existing));
  ASSERT_EQ(split.number, 0) << split.path;

  FakeSystem dry;
  prepared(dry, rawFile(), existing);
  // The dry system is built by the same steps as the real one, so any difference in status lines
  // comes from the preview itself.
  const auto before = snapshot(dry);
  SplitPreview preview = previewSplit(dry, kRaw, options(), nullptr);
  EXPECT_EQ(snapshot(dry), before);
  EXPECT_EQ(preview.statusLines, split.lines);
  EXPECT_FALSE(preview.fatal);

  // Name of each output mapped to whether it existed before the split and how many blocks it gets;
  // the log is listed with no blocks.
  const std::map<std::string, std::pair<bool, std::int32_t>> expected = {{"CR100.raw", {true, 1}},
                                                                         {"Pelk.log", {false, 0}},
                                                                         {"SYNC#.raw", {true, 1}},
                                                                         {"TD200.raw", {false, 3}}};
  ASSERT_EQ(preview.outputs.size(), expected.size());
  for (const DryOutput& output : preview.outputs) {
    SCOPED_TRACE(output.name);
    // Byte and line counts are checked against what the real split actually left under the same
    // name, lines counted by their LF.
    const std::string written = real.contentOf("/s/" + output.name);
    EXPECT_EQ(output.path, "/s/" + output.name);
    EXPECT_EQ(output.bytes, written.size());
    EXPECT_EQ(output.lines,
              static_cast<std::uint64_t>(std::count(written.begin(), written.end(), '\n')));
    EXPECT_EQ(output.exists, expected.at(output.name).first);
    EXPECT_EQ(output.blocks, expected.at(output.name).second);
  }
}

// Uses the file already at the path or adds an empty one, then sets its flags, so the fixture
// works both for the raw file and for files not yet there.
std::function<void(FakeSystem&)> onFile(const char* path, std::function<void(FakeFile&)> set) {
  return [=](FakeSystem& s) { set(s.exists(path) ? s.file(path) : s.addFile(path, "")); };
}

// Every case must stop a real split; the preview must then report the same error number and severe
// text and the same status lines, and leave the files unchanged.
TEST(DryRunTest, MeetsTheFatalErrorsOfARealSplit) {
  struct Case {
    const char* name;
    Fixture setup;
    std::string rawTail = "";
  };
  const std::vector<Case> cases = {
      {"log read-only", onFile(kLog, [](FakeFile& f) { f.readOnly = true; })},
      {"log held by another program", onFile(kLog, [](FakeFile& f) { f.heldByOther = true; })},
      {"log not a file",
       onFile(kLog, [](FakeFile& f) { f.inTheWay = OpenError::kFolderInTheWay; })},
      {"log denied", onFile(kLog, [](FakeFile& f) { f.denied = true; })},
      {"output read-only", onFile(kOutput, [](FakeFile& f) { f.readOnly = true; })},
      {"output held by another program",
       onFile(kOutput, [](FakeFile& f) { f.heldByOther = true; })},
      {"output not a file",
       onFile(kOutput, [](FakeFile& f) { f.inTheWay = OpenError::kFolderInTheWay; })},
      {"output bad name", [](FakeSystem& s) { s.failOpen(kOutput, OpenError::kBadName); }},
      {"new files refused by the folder", [](FakeSystem& s) { s.protectFolder("/s"); }},
      {"existing log in a folder that refuses new files",
       [](FakeSystem& s) {
         // The log already exists, so only new files are refused here; the error is met at the
         // first output instead.
         s.addFile(kLog, "old\r\n");
         s.protectFolder("/s");
       }},
      {"folder cannot be used",
       [](FakeSystem& s) { s.failFolder("/s", OpenError::kAccessDenied); }},
      {"raw file denied", onFile(kRaw, [](FakeFile& f) { f.denied = true; })},
      {"bad block number", [](FakeSystem&) {}, "12abc\nCR\nd\nd\n"},
      {"key with a question mark", [](FakeSystem&) {}, testing::headBlock(7, "CR?", "     100")},
      {"output is the raw file", [](FakeSystem&) {}, testing::headBlock(7, "li", "      ne")},
      // The sink, the raw file, the log and two outputs fit; the third does not.
      {"open files limited", [](FakeSystem& s) { s.setFileLimit(5); }},
      {"open files limited, a folder in the way first",
       [](FakeSystem& s) {
         // One open file fewer than the case above, and the output's path is blocked by a folder,
         // so both the limit and the folder can stop the split; the preview must meet whichever
         // the real split meets.
         s.setFileLimit(4);
         s.addFile(kOutput, "").inTheWay = OpenError::kFolderInTheWay;
       }},
      {"open files limited before the raw file", [](FakeSystem& s) { s.setFileLimit(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raw = rawFile() + c.rawTail;
    FakeSystem real;
    RealSplit split = realSplit(prepared(real, raw, c.setup));
    ASSERT_NE(split.number, 0) << "not a fatal case";

    FakeSystem dry;
    prepared(dry, raw, c.setup);
    const auto before = snapshot(dry);
    SplitPreview preview = previewSplit(dry, kRaw, options(), nullptr);
    EXPECT_EQ(snapshot(dry), before);
    // A preview without a fatal error counts as 0, which fails against the nonzero number every
    // case requires of the real split.
    EXPECT_EQ(preview.fatal ? preview.fatal->number() : 0, split.number);
    if (preview.fatal) {
      EXPECT_EQ(preview.fatal->severeText(), severeText(split.number, split.unit, split.path));
    }
    EXPECT_EQ(preview.statusLines, split.lines);
  }
}

// Previews of several raw files on one system are searched for two that would write the same file;
// writer and other are the indexes of the two previews, and rawFile tells the shared file is one
// of the raw files itself.
TEST(DryRunTest, FindsRawFilesWhoseFilesWouldMeet) {
  const std::string cr100 = testing::headBlock(1, "CR", "     100");
  const std::string td200 = testing::headBlock(1, "TD", "     200");
  // Its output name is line2.raw, the name of a raw file in the same folder in two of the cases.
  const std::string writesLine = testing::headBlock(1, "li", "     ne2");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, raw
    bool saveLog;
    bool found;
    std::size_t writer = 0;
    std::size_t other = 0;
    std::string shared = "";
    bool rawFile = false;
    std::string linked = "";  // made a second name of /b/TD200.raw
  };
  // Logs in different folders never meet, so "two folders, one key" finds nothing even with the
  // log saved; in the linked case the two output names differ but are one file.
  const std::vector<Case> cases = {
      {"one folder, one key",
       {{"/a/1.raw", cr100}, {"/a/2.raw", cr100}},
       false,
       true,
       0,
       1,
       "CR100.raw"},
      {"one folder, only the log shared",
       {{"/a/1.raw", cr100}, {"/a/2.raw", td200}},
       true,
       true,
       0,
       1,
       "Pelk.log"},
      {"one folder, nothing shared", {{"/a/1.raw", cr100}, {"/a/2.raw", td200}}, false, false},
      {"two folders, one key", {{"/a/1.raw", cr100}, {"/b/2.raw", cr100}}, true, false},
      {"the third meets the first",
       {{"/a/1.raw", cr100}, {"/b/2.raw", cr100}, {"/a/3.raw", cr100}},
       false,
       true,
       0,
       2,
       "CR100.raw"},
      {"a later raw file written",
       {{"/a/1.raw", writesLine}, {"/a/line2.raw", td200}},
       false,
       true,
       0,
       1,
       "line2.raw",
       true},
      {"an earlier raw file written",
       {{"/a/line2.raw", td200}, {"/a/1.raw", writesLine}},
       false,
       true,
       1,
       0,
       "line2.raw",
       true},
      {"one file under two names",
       {{"/a/1.raw", cr100}, {"/b/2.raw", td200}},
       false,
       true,
       0,
       1,
       "CR100.raw",
       false,
       "/a/CR100.raw"},
  };
  // Every raw file is added before any preview, so each preview sees the others' raw files on the
  // system.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    OptionFlags flags;
    flags.saveLogFile = c.saveLog;
    std::vector<SplitPreview> previews;
    for (const auto& [path, raw] : c.files)
      system.addFile(path, raw);
    // /b/TD200.raw is made and linked gets it as a second name, so distinct paths name one file.
    if (!c.linked.empty()) {
      system.addFile("/b/TD200.raw", "");
      system.addLink(c.linked, "/b/TD200.raw");
    }
    for (const auto& file : c.files)
      previews.push_back(previewSplit(system, file.first, flags, nullptr));
    // True lets a file be made to learn a folder's letter case, as the next test's mayMakeFile
    // does.
    SharedOutput shared = findSharedOutput(previews, system, true);
    EXPECT_EQ(shared.found, c.found);
    if (!c.found) continue;
    EXPECT_EQ(shared.writer, c.writer);
    EXPECT_EQ(shared.other, c.other);
    EXPECT_EQ(shared.name, c.shared);
    EXPECT_EQ(shared.rawFile, c.rawFile);
  }
}

// Names that differ only in letter case meet where the folder they land in
// folds letter case, as its file system tells; folders to be made are
// decided by their parent. A folder that tells nothing without a file made
// there counts as folding when no file may be made (a dry run).
TEST(DryRunTest, NamesInOtherLetterCaseMeetWhereTheFolderFoldsIt) {
  const std::string upper = testing::headBlock(1, "CR", "    L100");      // CRL100.raw
  const std::string mixed = testing::headBlock(1, "Cr", "    L100");      // CrL100.raw
  const std::string writesRaw = testing::headBlock(1, "li", "     ne2");  // line2.raw
  struct File {
    std::string path;
    std::string raw;
    std::string outputFolder;  // "" beside the raw file; missing ones are made
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    bool saveLog;
    LetterCase letterCase;  // of the folder that decides
    bool probed;            // only a file made there tells it
    bool mayMakeFile;
    std::string shared;  // "" when nothing meets
    bool rawFile = false;
  };
  // Raw files in two folders both write to /card, with names that differ only in the case of one
  // letter.
  const std::vector<File> oneFolder = {{"/a/1.raw", upper, "/card"}, {"/b/2.raw", mixed, "/card"}};
  // Neither output folder exists, so both would be made and their letter case is decided by /card;
  // with the log saved each folder also gets its own log.
  const std::vector<File> folders = {{"/s/RX.raw", upper, "/card/RX"},
                                     {"/s/rx.raw", upper, "/card/rx"}};
  // 1.raw writes line2.raw beside itself in /card, where LINE2.raw is already a raw file.
  const std::vector<File> rawMet = {{"/card/1.raw", writesRaw, ""}, {"/card/LINE2.raw", upper, ""}};
  const std::vector<Case> cases = {
      {"one folder that keeps case", oneFolder, false, LetterCase::kKept, false, true, ""},
      {"one folder that folds case", oneFolder, false, LetterCase::kFolded, false, true,
       "CRL100.raw"},
      {"folded, told by a file made", oneFolder, false, LetterCase::kFolded, true, true,
       "CRL100.raw"},
      {"kept, told by a file made", oneFolder, false, LetterCase::kKept, true, true, ""},
      {"kept, but no file may be made", oneFolder, false, LetterCase::kKept, true, false,
       "CRL100.raw"},
      {"folders to make, parent keeps case", folders, true, LetterCase::kKept, false, true, ""},
      {"folders to make, parent folds case", folders, true, LetterCase::kFolded, false, true,
       "CRL100.raw"},
      {"a raw file in the other case, kept", rawMet, false, LetterCase::kKept, false, true, ""},
      {"a raw file in the other case, folded", rawMet, false, LetterCase::kFolded, false, true,
       "line2.raw", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFolder("/card");
    // probed makes /card tell its letter case only through a file made there, which the last
    // argument of findSharedOutput allows or forbids.
    system.setLetterCase("/card", c.letterCase, c.probed);
    std::vector<SplitPreview> previews;
    for (const File& file : c.files) {
      system.addFile(file.path, file.raw);
      OptionFlags flags;
      flags.saveLogFile = c.saveLog;
      flags.outputFolder = file.outputFolder;
      // A named output folder that does not probe clean is one to be made, and the preview is told
      // so.
      bool toMake =
          !file.outputFolder.empty() && system.probeFolder(file.outputFolder) != OpenError::kNone;
      previews.push_back(previewSplit(system, file.path, flags, nullptr, toMake));
    }
    // When no file may be made, a probed folder counts as folding, so "kept, but no file may be
    // made" still finds a shared name.
    SharedOutput shared = findSharedOutput(previews, system, c.mayMakeFile);
    EXPECT_EQ(shared.found, !c.shared.empty());
    EXPECT_EQ(shared.name, c.shared);
    EXPECT_EQ(shared.rawFile, c.rawFile);
  }
}

}  // namespace
}  // namespace pelk
