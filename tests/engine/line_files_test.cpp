/*
 * Tests LineFiles, which maps numbered units to files on a FakeSystem. Input units read padded
 * lines and list-directed tokens and can step back over lines already read. Output units write CR
 * LF ended lines, and a file that already exists is written beside itself until the split is
 * finished or abandoned. Each test opens a unit with openUnit before it reads or writes it, and
 * EXPECT_FATAL checks each failure for its number, its unit and the full path. parseInteger, which
 * turns a token buffer into a 32-bit integer, is tested at the end.
 */
#include "line_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_system.h"
#include "support/fatal_matchers.h"

namespace pelk {
namespace {

using testing::FakeFile;
using testing::FakeSystem;

// Builds what a LineBuffer's view holds for `text`: cut to kLineLength and filled with blanks up
// to it. The long-line cases show that width is 512, so "abc" becomes abc followed by 509 blanks.
std::string padded(const std::string& text) {
  std::string field = text.substr(0, kLineLength);
  field.resize(kLineLength, ' ');
  return field;
}

// system_ is declared before files_, so the fake system exists before files_ is built from it.
class LineFilesTest : public ::testing::Test {
 protected:
  // Opens unit 10 on a file holding `content`.
  void openInput(const std::string& content) {
    system_.addFile("/in.raw", content);
    files_.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
  }

  // Reads until readLine returns false and keeps each view as it is, so the padding blanks stay in
  // the result.
  std::vector<std::string> readAllLines() {
    std::vector<std::string> lines;
    LineBuffer buffer;
    while (files_.readLine(kRawUnit, buffer))
      lines.emplace_back(buffer.view());
    return lines;
  }

  // The EXPECT only marks the test failed and does not stop it. trimmedView drops the padding but
  // keeps leading blanks, as the "  7" step-back case shows.
  std::string nextLine() {
    LineBuffer buffer;
    EXPECT_TRUE(files_.readLine(kRawUnit, buffer));
    return std::string(buffer.trimmedView());
  }

  FakeSystem system_;
  LineFiles files_{system_};
};

// content is the file as stored on disk, and lines are the expected lines before padding.
struct LineCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

TEST_F(LineFilesTest, ReadLineSplitsLinesAsStoredOnDisk) {
  // Only a single CR right before an LF is dropped, and only one per line; a CR inside a line or
  // at the end of the file stays. Lines past 512 are cut and the rest of the line is skipped. With
  // 512 y's the CR falls past the kept part and must still count as part of the line end. With 511
  // y's the CR would fit in the last position and must not appear there. A file with no bytes
  // yields no line.
  const std::vector<LineCase> cases = {
      {"lf", "abc\ndef\n", {"abc", "def"}},
      {"crlf", "abc\r\ndef\r\n", {"abc", "def"}},
      {"last line without lf", "abc\r\ndef", {"abc", "def"}},
      {"cr inside a line stays", "a\rb\r\n", {"a\rb"}},
      {"only one cr is dropped", "ab\r\r\n", {"ab\r"}},
      {"cr at end without lf stays", "ab\r", {"ab\r"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"tab line", "\t\n", {"\t"}},
      {"bytes above 127 and nul", std::string("\xe4\xff\0x\n", 5), {std::string("\xe4\xff\0x", 4)}},
      {"long line cut at 512", std::string(600, 'x') + "\nnext\n", {std::string(512, 'x'), "next"}},
      {"512 with cr lf", std::string(512, 'y') + "\r\nnext", {std::string(512, 'y'), "next"}},
      {"511 with cr lf", std::string(511, 'y') + "\r\n", {std::string(511, 'y')}},
      {"empty file", "", {}},
  };
  // Each case gets its own system and LineFiles, so no read position carries over from one case to
  // the next.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFile("/in.raw", c.content);
    LineFiles files(system);
    files.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines)
      expected.push_back(padded(line));
    std::vector<std::string> lines;
    LineBuffer buffer;
    while (files.readLine(kRawUnit, buffer))
      lines.emplace_back(buffer.view());
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(files.readLine(kRawUnit, buffer)) << "the end of a file stays the end";
  }
}

// The middle line is over 3 MiB and spans many read chunks. readLine must keep scanning for its
// end and then still find "last" intact after the CR LF.
TEST_F(LineFilesTest, ReadsLinesOfAnyLengthAcrossReadChunks) {
  std::string huge(3 * 1024 * 1024 + 7, 'h');
  openInput("first\n" + huge + "\r\nlast\n");
  EXPECT_EQ(readAllLines(),
            (std::vector<std::string>{padded("first"), padded(huge), padded("last")}));
}

struct TokenCase {
  const char* name;
  std::string lines;  // followed by "NEXT\n" in the file
  std::string token;
};

TEST_F(LineFilesTest, ReadTokenTakesTheFirstValueAndPassesOverTheRestOfItsLine) {
  // readToken skips blank lines and takes the first value up to a blank, tab, comma, slash or NUL,
  // then drops the rest of its line so the next readLine returns NEXT. Values in ' or " may hold
  // blanks and the other mark, and a doubled mark stands for one. Line ends inside quotes are
  // removed. A CR inside an unquoted value is kept.
  const std::vector<TokenCase> cases = {
      {"plain", "  42 foo\n", "42"},
      {"comma ends", "42,7\n", "42"},
      {"slash ends", "42/7\n", "42"},
      {"tab ends", "\t42\tx\n", "42"},
      {"nul ends", std::string("42\0x\n", 5), "42"},
      {"apostrophes", "'42'\n", "42"},
      {"doubled apostrophe", "'it''s' more\n", "it's"},
      {"quotation marks", "\"say \"\"hi\"\"\"\n", "say \"hi\""},
      {"other mark inside", "'a\"b'\n", "a\"b"},
      {"quoted over line ends", "'ab\r\ncd\nef'x\n", "abcdef"},
      {"blank lines first", "\n\r\n \t\r\n\n  7\n", "7"},
      {"crs before lf dropped", "12\r\r\n", "12"},
      {"cr inside stays", "1\r2\n", "1\r2"},
      {"blanks inside quotes", "' 4 2 '\n", " 4 2 "},
  };
  // Each case builds a fresh system, so each file starts with the case's lines.
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFile("/in.raw", c.lines + "NEXT\n");
    LineFiles files(system);
    files.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
    LineBuffer token;
    ASSERT_TRUE(files.readToken(kRawUnit, token));
    EXPECT_EQ(token.view(), padded(c.token));
    LineBuffer line;
    ASSERT_TRUE(files.readLine(kRawUnit, line));
    EXPECT_EQ(line.trimmedView(), "NEXT");
  }
}

TEST_F(LineFilesTest, CommaOrSlashFirstEndsTheReadWithoutAToken) {
  // The second and third reads succeed on the lines ",5" and "/6" but leave the buffer untouched,
  // so it still holds 17. Each of those lines is still consumed.
  openInput("17\n,5\n/6\nNEXT\n");
  LineBuffer token;
  ASSERT_TRUE(files_.readToken(kRawUnit, token));
  ASSERT_TRUE(files_.readToken(kRawUnit, token));
  EXPECT_EQ(token.trimmedView(), "17");
  ASSERT_TRUE(files_.readToken(kRawUnit, token));
  EXPECT_EQ(token.trimmedView(), "17");
  EXPECT_EQ(nextLine(), "NEXT");
  // Two steps back from after NEXT pass over NEXT and land on the start of "/6".
  files_.stepBack(kRawUnit);
  files_.stepBack(kRawUnit);
  EXPECT_EQ(nextLine(), "/6") << "a comma or slash line is a line like any other";
}

TEST_F(LineFilesTest, ReadTokenAtTheEndOfTheFile) {
  // The file holds only blanks, tabs and line ends. The failed readToken consumes all of it, so
  // both a second readToken and a readLine also return false.
  openInput(" \t\r\n\n\r\n");
  LineBuffer token;
  EXPECT_FALSE(files_.readToken(kRawUnit, token));
  EXPECT_FALSE(files_.readToken(kRawUnit, token));
  EXPECT_FALSE(files_.readLine(kRawUnit, token));
}

TEST_F(LineFilesTest, TokensLongerThan2049CharactersAreSyntaxErrors) {
  // The unquoted and the quoted 2049-character values are both accepted. The third value has 2050
  // characters and is the first one over the limit.
  openInput(std::string(2049, '9') + " x\n'" + std::string(2049, 'q') + "'\n" +
            std::string(2050, '9') + "\n");
  LineBuffer token;
  ASSERT_TRUE(files_.readToken(kRawUnit, token));
  EXPECT_EQ(token.view(), std::string(512, '9')) << "the first 512 characters are kept";
  ASSERT_TRUE(files_.readToken(kRawUnit, token));
  EXPECT_FATAL(files_.readToken(kRawUnit, token), 59, kRawUnit, "/in.raw");
}

TEST_F(LineFilesTest, EndOfFileInsideAQuotedTokenIsASyntaxError) {
  // Line ends inside quotes are allowed, but reaching the end of the file before the closing mark
  // is fatal.
  openInput("'12\n\n");
  LineBuffer token;
  EXPECT_FATAL(files_.readToken(kRawUnit, token), 59, kRawUnit, "/in.raw");
}

TEST_F(LineFilesTest, StepBackReturnsToTheTokenLineNotTheBlankLinesBeforeIt) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol == std::string("\n") ? "lf" : "crlf");
    FakeSystem system;
    std::string e = eol;
    // The file is "0", then four empty lines, "  7", A, B and C. The four steps back undo C, B and
    // A, and then the readToken. That last step lands on the "  7" line itself, not on the blank
    // lines the token read skipped.
    system.addFile("/in.raw", "0" + e + e + e + e + "  7" + e + "A" + e + "B" + e + "C" + e);
    LineFiles files(system);
    files.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
    LineBuffer buffer;
    ASSERT_TRUE(files.readLine(kRawUnit, buffer));
    ASSERT_TRUE(files.readToken(kRawUnit, buffer));
    EXPECT_EQ(buffer.trimmedView(), "7");
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(files.readLine(kRawUnit, buffer));
    for (int i = 0; i < 4; ++i)
      files.stepBack(kRawUnit);
    ASSERT_TRUE(files.readLine(kRawUnit, buffer));
    EXPECT_EQ(buffer.trimmedView(), "  7");
  }
}

TEST_F(LineFilesTest, StepBackWorksOverLongLinesAndBeyondTheRememberedLines) {
  std::string content;
  const int kLines = 200;
  for (int i = 0; i < kLines; ++i) {
    content += std::to_string(i);
    if (i % 50 == 7) content += std::string(1500 * 1024, '.');  // longer than what is kept
    content += i % 2 ? "\r\n" : "\n";
  }
  openInput(content);
  EXPECT_EQ(readAllLines().size(), static_cast<std::size_t>(kLines));
  // Each round steps back, rereads one line to check its number, and steps back over that reread.
  // Each round therefore ends one line earlier than the last: round 1 rereads 199 and round 200
  // rereads 0.
  for (int back = 1; back <= kLines; ++back) {
    files_.stepBack(kRawUnit);
    LineBuffer buffer;
    ASSERT_TRUE(files_.readLine(kRawUnit, buffer));
    std::string expected = std::to_string(kLines - back);
    ASSERT_EQ(buffer.view().substr(0, expected.size()), expected);
    files_.stepBack(kRawUnit);
  }
  files_.stepBack(kRawUnit);  // at the start of the file: nothing happens
  EXPECT_EQ(nextLine(), "0");
}

TEST_F(LineFilesTest, StepBackOverALastLineWithoutLineFeed) {
  // The last line has no LF, so stepping back must find its start without a line end to count.
  openInput("one\ntwo");
  EXPECT_EQ(readAllLines().size(), 2u);
  files_.stepBack(kRawUnit);
  EXPECT_EQ(nextLine(), "two");
}

TEST_F(LineFilesTest, WriteLineEndsEachLineWithCrLfInOneSystemWrite) {
  // The three lines take 5, 2 and 5 bytes, giving 12 in all. The trailing blank, the tab, the byte
  // above 127 and the NUL are written as given. Each CR LF goes out in the same write call as its
  // line.
  files_.openUnit(100, "/out.raw", FileRole::kOutput);
  FakeFile& out = system_.file("/out.raw");
  files_.writeLine(100, "ab ");
  files_.writeLine(100, "");
  files_.writeLine(100, std::string("\t\xe9\0", 3));
  EXPECT_EQ(out.content, std::string("ab \r\n\r\n\t\xe9\0\r\n", 12));
  EXPECT_EQ(out.writeCalls, 3);
}

// A file that was there gets its new lines beside it, in the place only
// when the split has finished; a new file gets them at once; a file that
// gets none keeps what it held. Stopped, the old files stay as they were.
TEST_F(LineFilesTest, FirstWriteReplacesTheOldContentAndUnwrittenFilesKeepIt) {
  std::string hundredLines;
  for (int i = 0; i < 100; ++i)
    hundredLines += "old line " + std::to_string(i) + "\r\n";
  // Runs the same writes twice: once finishing with flushWrittenFiles and then finishReplacements,
  // and once calling abandonReplacements as a stopped split would.
  for (bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "stopped");
    FakeSystem system;
    LineFiles files(system);
    system.addFile("/written.raw", hundredLines);
    system.addFile("/untouched.raw", hundredLines);
    files.openUnit(100, "/written.raw", FileRole::kOutput);
    files.openUnit(101, "/untouched.raw", FileRole::kOutput);
    // /new.raw does not exist yet, so its lines go straight into it. /written.raw exists, so its
    // lines go to a hidden part file in the same folder.
    files.openUnit(102, "/new.raw", FileRole::kOutput);
    for (const char* line : {"a", "b", "c"}) {
      files.writeLine(100, line);
      files.writeLine(102, line);
    }
    EXPECT_EQ(system.contentOf("/written.raw"), hundredLines) << "replaced before the end";
    EXPECT_EQ(system.contentOf("/.written.raw.pelk-part"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(system.contentOf("/new.raw"), "a\r\nb\r\nc\r\n");
    if (finished) {
      // The flush comes first, so the part file is complete before finishReplacements puts it in
      // place of /written.raw.
      files.flushWrittenFiles();
      files.finishReplacements();
      EXPECT_EQ(system.contentOf("/written.raw"), "a\r\nb\r\nc\r\n");
      EXPECT_EQ(files.fates().replaced, std::vector<std::string>{"/written.raw"});
    } else {
      // Abandoning removes the part file. kept counts both old files, the written one and the
      // untouched one, which stay as they were.
      files.abandonReplacements();
      EXPECT_EQ(system.contentOf("/written.raw"), hundredLines);
      EXPECT_EQ(files.fates().kept, 2u);
    }
    EXPECT_FALSE(system.exists("/.written.raw.pelk-part"));
    EXPECT_EQ(system.contentOf("/untouched.raw"), hundredLines);
    // The new file is listed as made in both runs, so even a stopped split leaves it in place.
    EXPECT_EQ(files.fates().made, std::vector<std::string>{"/new.raw"});
  }
}

TEST_F(LineFilesTest, WritesToTheNullDeviceVanish) {
  // The fake system's null device is at /dev/null, which is the path the checks below read.
  files_.openUnit(kDiscardUnit, system_.nullDeviceName(), FileRole::kNullDevice);
  files_.writeLine(kDiscardUnit, "gone");
  EXPECT_EQ(system_.contentOf("/dev/null"), "");
  EXPECT_EQ(system_.file("/dev/null").writeCalls, 0) << "dropped without a system call";
}

struct OpenCase {
  const char* name;
  std::function<void(FakeSystem&)> setUp;
  std::string fileName;
  int number;  // of the failure; 0 when opening succeeds and the write fails instead
  int writeNumber;
};

// Each case opens by a name relative to /d, the current folder, and its failure must name the full
// /d path. A read-only file or one held by another program still opens, and the first write fails
// instead. A denied file, a protected folder or a missing folder fail in openUnit and leave the
// unit closed.
TEST_F(LineFilesTest, OpenAndWriteFailuresCarryNumberUnitAndFullPath) {
  const std::vector<OpenCase> cases = {
      {"read-only file opens, writing is refused",
       [](FakeSystem& s) { s.addFile("/d/Pelk.log", "keep\r\n").readOnly = true; }, "Pelk.log", 0,
       47},
      {"file held by another program opens read-only",
       [](FakeSystem& s) { s.addFile("/d/Pelk.log", "").heldByOther = true; }, "Pelk.log", 0, 47},
      {"full disk", [](FakeSystem& s) { s.addFile("/d/Pelk.log", "").failWrites = true; },
       "Pelk.log", 0, 38},
      {"access denied even for reading",
       [](FakeSystem& s) { s.addFile("/d/Pelk.log", "").denied = true; }, "Pelk.log", 9, 0},
      {"folder that may not be written", [](FakeSystem& s) { s.protectFolder("/d"); }, "Pelk.log",
       9, 0},
      {"missing folder", [](FakeSystem&) {}, "nowhere/Pelk.log", 29, 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFolder("/d");
    system.setCurrentFolder("/d");
    c.setUp(system);
    LineFiles files(system);
    std::string path = "/d/" + c.fileName;
    if (c.number != 0) {
      EXPECT_FATAL(files.openUnit(kLogUnit, c.fileName, FileRole::kOutput), c.number, kLogUnit,
                   path);
      EXPECT_FALSE(files.isOpen(kLogUnit));
      continue;
    }
    files.openUnit(kLogUnit, c.fileName, FileRole::kOutput);
    EXPECT_EQ(files.pathOf(kLogUnit), path);
    EXPECT_FATAL(files.writeLine(kLogUnit, "T BlkID  Mtd     Line"), c.writeNumber, kLogUnit, path);
  }
  // Repeats the read-only case on its own to look at the file after the refused write, which the
  // loop does not do.
  FakeSystem system;
  system.addFile("/d/Pelk.log", "keep\r\n").readOnly = true;
  LineFiles files(system);
  files.openUnit(kLogUnit, "/d/Pelk.log", FileRole::kOutput);
  EXPECT_THROW(files.writeLine(kLogUnit, "x"), FatalError);
  EXPECT_EQ(system.contentOf("/d/Pelk.log"), "keep\r\n") << "a refused write changes nothing";
}

TEST_F(LineFilesTest, AFileAlreadyOpenOnAnotherUnitIsRefused) {
  system_.addFile("/survey/cr100.raw", "1\n");
  files_.openUnit(kRawUnit, "/survey/cr100.raw", FileRole::kInput);
  system_.setCurrentFolder("/survey");
  // The refused path is checked against the raw file's full path after the relative name is
  // resolved in /survey. Refusing it leaves the raw file's content untouched.
  EXPECT_FATAL(files_.openUnit(100, "cr100.raw", FileRole::kOutput), 30, 100, "/survey/cr100.raw");
  EXPECT_EQ(system_.contentOf("/survey/cr100.raw"), "1\n");
  // The raw file by another spelling, which names it where the folder folds
  // letter case (and a FUSE file system gives it a number of its own).
  files_.openUnit(101, "CR100.raw", FileRole::kOutput);
  // Before folding, "CR100.raw" on unit 101 was a different file. Once /survey folds letter case,
  // "Cr100.raw" names the open raw file and is refused. The error keeps the spelling it was given.
  system_.setLetterCase("/survey", LetterCase::kFolded);
  EXPECT_FATAL(files_.openUnit(102, "Cr100.raw", FileRole::kOutput), 30, 102, "/survey/Cr100.raw");
  EXPECT_EQ(system_.contentOf("/survey/cr100.raw"), "1\n");
}

TEST_F(LineFilesTest, ReadAndRepositionFailures) {
  FakeFile& in = system_.addFile("/in.raw", "1\n2\n");
  files_.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
  LineBuffer buffer;
  ASSERT_TRUE(files_.readLine(kRawUnit, buffer));
  ASSERT_TRUE(files_.readLine(kRawUnit, buffer));
  // Reads fail only after both lines are read, so the failure comes from the third readLine.
  in.failReads = true;
  EXPECT_FATAL(files_.readLine(kRawUnit, buffer), 39, kRawUnit, "/in.raw");

  FakeFile& far = system_.addFile("/far.raw", std::string(3000 * 1024, 'x') + "\nnext\n");
  files_.openUnit(20, "/far.raw", FileRole::kInput);
  ASSERT_TRUE(files_.readLine(20, buffer));
  ASSERT_TRUE(files_.readLine(20, buffer));
  // This step back is done before seeks fail, so only the step back over the 3000 KiB line meets
  // the failure.
  files_.stepBack(20);
  far.failSeeks = true;  // the long line is no longer buffered: the disk must be visited
  EXPECT_FATAL(files_.stepBack(20), 23, 20, "/far.raw");
}

TEST_F(LineFilesTest, CloseFreesTheUnitAndClosingAFreeUnitDoesNothing) {
  // Closing a unit twice is harmless, and reopening the same file starts reading it again from its
  // first line.
  openInput("x\n");
  files_.closeUnit(kRawUnit);
  EXPECT_FALSE(files_.isOpen(kRawUnit));
  files_.closeUnit(kRawUnit);
  files_.openUnit(kRawUnit, "/in.raw", FileRole::kInput);
  EXPECT_EQ(nextLine(), "x");
}

TEST(ParseIntegerTest, AcceptsDecimalIntegersWithin32Bits) {
  // Leading zeros, a sign and leading blanks or tabs are accepted. A comma, slash or blank ends
  // the number. The range is the full int32 range, and -2147483647 - 1 spells the lowest value,
  // since 2147483648 alone does not fit an int.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"007", 7},
      {"+5", 5},
      {"-3", -3},
      {" \t12", 12},
      {"12,3", 12},
      {"12/3", 12},
      {"4 2", 4},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0", 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(parseInteger(LineBuffer(text)), value) << text;
  }
}

TEST(ParseIntegerTest, EverythingElseIsASyntaxError) {
  // Trailing letters, a decimal point or exponent, a lone sign, an empty text, a trailing CR and
  // values one past either end of the range all fail. They report number 59 with unit -5 and that
  // name in place of a path.
  for (const char* text : {"12abc", "SYNC", "3*7", "1.5", "1E3", "12)", "2147483648", "-2147483649",
                           "99999999999999999999", "+", "-", "", "x12", "1\r"}) {
    SCOPED_TRACE(text);
    EXPECT_FATAL(parseInteger(LineBuffer(text)), 59, -5, "Internal List-Directed Read");
  }
}

}  // namespace
}  // namespace pelk
