// A raw file whose content cannot be read: where the damage is, and a
// split that keeps going past damaged block numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dry_run.h"
#include "fatal_causes.h"
#include "split_run.h"
#include "support/fake_system.h"
#include "support/raw_blocks.h"
#include "support/recording_status.h"

namespace pelk {
namespace {

using testing::dataBlock;
using testing::FakeSystem;
using testing::headBlock;
using testing::RecordingStatus;
using testing::syncBlock;

// A survey of 300 blocks over three keys: 1,200 lines and more, so that a
// place near its end has a grouped line number.
std::string survey(const std::string& lineEnd = "\n") {
  // Block 1 is a sync block, and loop step i writes block i + 2. Every 20th step writes a head
  // block, keyed CR or TD by i % 40 and L0 to L2 by i % 3, and the other steps write data blocks.
  // For example, i = 40 gives head block 42 with "CR" and "L1", and i = 248 gives data block 250.
  std::string raw = syncBlock(1);
  for (int i = 0; i < 300; ++i) {
    raw += i % 20 == 0
               ? headBlock(i + 2, i % 40 == 0 ? "CR" : "TD", "      L" + std::to_string(i % 3))
               : dataBlock(i + 2, i % 7 == 0 ? 'x' : ' ');
  }
  // Any other line end replaces each '\n' byte and keeps all other bytes, so "\r\n" gives the same
  // survey with CR LF lines, one byte longer per line.
  if (lineEnd == "\n") return raw;
  std::string converted;
  for (char c : raw)
    converted += c == '\n' ? lineEnd : std::string(1, c);
  return converted;
}

// The offset of the start of line `line` (from 1) in `raw`.
std::uint64_t offsetOfLine(const std::string& raw, std::uint64_t line) {
  std::uint64_t offset = 0;
  for (std::uint64_t i = 1; i < line; ++i)
    offset = raw.find('\n', offset) + 1;
  return offset;
}

// `raw` with line `line` (from 1) replaced by `text`.
std::string spoiled(const std::string& raw, std::uint64_t line, const std::string& text) {
  // The replaced span stops before a '\r' that precedes the '\n', so "42\r\n" spoiled with "4$2"
  // becomes "4$2\r\n". A `text` holding newlines adds lines, which moves every later line down.
  std::uint64_t start = offsetOfLine(raw, line);
  std::size_t end = raw.find('\n', start);
  std::size_t cr = end > start && raw[end - 1] == '\r' ? 1 : 0;
  return raw.substr(0, start) + text + raw.substr(end - cr);
}

// The line (from 1) on which the block with number `number` begins.
std::uint64_t lineOfBlock(const std::string& raw, int number) {
  // A block begins on the first line or on the line after an empty one, and a trailing '\r' is
  // dropped before comparing. The result is 0 when no block has that number.
  std::string first = std::to_string(number);
  std::uint64_t line = 1;
  bool blockStarts = true;
  for (std::size_t start = 0; start < raw.size(); ++line) {
    std::size_t end = raw.find('\n', start);
    std::string text = raw.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (blockStarts && text == first) return line;
    // Only the line right after an empty line can start a block, so a data line that equals the
    // number is never taken for it.
    blockStarts = text.empty();
    start = end + 1;
  }
  return 0;
}

// What one split leaves behind. `damaged` holds the places the engine kept, and `damagedCount`
// counts every damaged block, so it can exceed `damaged.size()`.
struct Split {
  std::vector<std::string> status;
  std::map<std::string, std::string> files;  // by name, the raw file's apart
  std::vector<RawPlace> damaged;
  std::uint64_t damagedCount = 0;
};

// The raw file is the only file in a fresh fake folder. Only the names listed below are collected
// afterwards, so a file under any other name is not compared.
Split split(const std::string& raw, const OptionFlags& options) {
  FakeSystem system;
  system.addFolder("/survey");
  system.addFile("/survey/line.raw", raw);
  RecordingStatus status;
  Engine engine(system, status, options);
  engine.splitRawFile("/survey/line.raw");
  Split result{status.lines, {}, engine.damagedBlocks().places(), engine.damagedBlocks().count()};
  for (const char* name : {"Pelk.log", "CRL0.raw", "TDL0.raw", "TDL1.raw", "TDL2.raw", "CRL1.raw",
                           "CRL2.raw", "SYNC#.raw"}) {
    std::string path = std::string("/survey/") + name;
    if (system.exists(path)) result.files[name] = system.contentOf(path);
  }
  return result;
}

// Runs with default options, so any damage is fatal. If nothing is thrown, a test failure is
// recorded and a placeholder error is returned so the case's checks fail as well.
FatalError failureOf(const std::string& raw) {
  FakeSystem system;
  system.addFolder("/survey");
  system.addFile("/survey/line.raw", raw);
  RecordingStatus status;
  OptionFlags options;
  Engine engine(system, status, options);
  try {
    engine.splitRawFile("/survey/line.raw");
  } catch (const FatalError& error) {
    return error;
  }
  ADD_FAILURE() << "the split did not fail";
  return FatalError(Cause::kUnknown, Subject::kRawFile, 0, "");
}

TEST(RawDamageTest, FailuresOfTheContentNameTheirPlace) {
  const std::string raw = survey();
  const std::string crLf = survey("\r\n");
  const std::uint64_t early = lineOfBlock(crLf, 3);
  const std::uint64_t late = lineOfBlock(raw, 290);
  ASSERT_GT(late, 1000u);
  struct Case {
    const char* name;
    std::string raw;
    std::uint64_t line;
    std::string text;
    int unit;
    std::string path;  // of the severe line, as before
    std::string plainWords;
  };
  const std::string longValue(3000, '9');
  // The unit is -5 with the internal read path for a number that cannot be read, and 10 with the
  // raw file's path for a value that cannot be read. In the blank-lines case three lines are
  // inserted, so the place is `late` + 3, the first non-blank one, and its control byte and tab
  // are shown as \x escapes. A long value is shown as its first 40 characters and "...".
  const std::vector<Case> cases = {
      {"a block number that is no number", spoiled(raw, late, "1$7       1"), late, "1$7       1",
       -5, "Internal List-Directed Read",
       "A block at line " + groupedDigits(late) + " (byte " +
           groupedDigits(offsetOfLine(raw, late)) +
           ") of line.raw does not begin with its block number: \"1$7       1\". Mend that line "
           "in a text editor and split again."},
      {"a number too large, after CR LF lines", spoiled(crLf, early, "99999999999"), early,
       "99999999999", -5, "Internal List-Directed Read",
       "A block at line " + std::to_string(early) + " (byte " +
           std::to_string(offsetOfLine(crLf, early)) +
           ") of line.raw does not begin with its block number: \"99999999999\". Mend that line "
           "in a text editor and split again."},
      {"blank lines before it are not its place", spoiled(raw, late, "\n\n  \t\n\x01x2\tand so on"),
       late + 3, "\\x01x2\\x09and so on", -5, "Internal List-Directed Read", ""},
      {"bytes outside ASCII are shown as such", spoiled(raw, late, "\xc3\xa9t\xe9\x7f 1"), late,
       "\\xc3\\xa9t\\xe9\\x7f 1", -5, "Internal List-Directed Read", ""},
      {"a value too long is cut for showing", spoiled(raw, late, longValue), late,
       std::string(40, '9') + "...", 10, "/survey/line.raw",
       "A value at line " + groupedDigits(late) + " (byte " +
           groupedDigits(offsetOfLine(raw, late)) +
           ") of line.raw cannot be read (a quote never closed, or a value over 2049 characters "
           "long): \"" +
           std::string(40, '9') + "...\". Mend that line in a text editor and split again."},
      {"a quote never closed: the line where it opened",
       spoiled(raw, late, "  'it never ends") + "one more line\n", late, "  'it never ends", 10,
       "/survey/line.raw", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FatalError error = failureOf(c.raw);
    EXPECT_EQ(error.number(), 59);
    EXPECT_EQ(error.unit(), c.unit);
    EXPECT_EQ(error.path(), c.path);
    EXPECT_EQ(error.place().line, c.line);
    // The offset is measured in the case's own raw text, so lines inserted by the spoiling are
    // counted.
    EXPECT_EQ(error.place().offset, offsetOfLine(c.raw, c.line));
    EXPECT_EQ(error.place().text, c.text);
    EXPECT_EQ(error.rawFile(), "/survey/line.raw");
    // Only cases with words given check the full message.
    if (!c.plainWords.empty()) {
      EXPECT_EQ(plainWords(error), c.plainWords);
    }
  }
}

// The split of a damaged survey, kept going, against the split of the same
// survey undamaged: the same files but for the damaged lines, the log but
// for "?" in their blocks, and one more status line.
TEST(RawDamageTest, KeepingGoingSplitsDamagedBlocksLikeAnyOther) {
  const std::string raw = survey();
  // Block 42 comes from step 40, a head block. Block 250 comes from step 248, a data block spoiled
  // with a letter O.
  const std::uint64_t head = lineOfBlock(raw, 42);  // a head block
  const std::uint64_t data = lineOfBlock(raw, 250);
  const std::string damaged = spoiled(spoiled(raw, head, "4$2"), data, "25O");
  // In each write mode the undamaged split, run without keeping going, gives what the kept split
  // must match.
  for (bool blockWrites : {false, true}) {
    SCOPED_TRACE(blockWrites ? "block writes" : "line by line");
    OptionFlags options;
    options.blockWrites = blockWrites;
    const Split whole = split(raw, options);
    options.keepGoing = true;
    const Split kept = split(damaged, options);

    // Keeping going adds exactly one status line, which names the count and the first damaged
    // line.
    std::vector<std::string> status = whole.status;
    status.push_back("damaged 2 block number(s): first at line " + std::to_string(head));
    EXPECT_EQ(kept.status, status);
    ASSERT_EQ(kept.damaged.size(), 2u);
    EXPECT_EQ(kept.damaged[0].line, head);
    EXPECT_EQ(kept.damaged[0].offset, offsetOfLine(damaged, head));
    EXPECT_EQ(kept.damaged[0].text, "4$2");
    EXPECT_EQ(kept.damaged[1].line, data);
    EXPECT_EQ(kept.damaged[1].text, "25O");

    ASSERT_EQ(kept.files.size(), whole.files.size());
    for (const auto& [name, content] : whole.files) {
      SCOPED_TRACE(name);
      std::string expected = content;
      if (name == "Pelk.log") {
        // Each number column is six characters wide, so replacing it with "    ? " leaves the rest
        // of the log unchanged. `find` takes the first match.
        for (const char* number : {"   42 ", "  250 "}) {
          std::size_t at = expected.find(number);
          ASSERT_NE(at, std::string::npos);
          expected.replace(at, 6, "    ? ");
        }
      } else {
        // The damaged lines are copied as they are.
        expected = "\n" + expected;
        for (auto [from, to] : {std::pair<const char*, const char*>{"\n42 \r\n", "\n4$2 \r\n"},
                                {"\n250 \r\n", "\n25O \r\n"}}) {
          std::size_t at = expected.find(from);
          if (at != std::string::npos) expected.replace(at, std::string(from).size(), to);
        }
        expected.erase(0, 1);
      }
      EXPECT_EQ(kept.files.at(name), expected);
    }
  }
}

// The head check reads the first block before the loop reads it again; a
// damaged first block is still one damaged block, whatever reads it.
TEST(RawDamageTest, EachDamagedBlockIsCountedOnce) {
  const std::string raw =
      "9x\nCR\nOPER\n123456789012345   L100\n\n2\nCR\n d\n e\n\n3y\nCR\n f\n g\n";
  for (bool blockWrites : {false, true}) {
    SCOPED_TRACE(blockWrites ? "block writes" : "line by line");
    OptionFlags options;
    options.blockWrites = blockWrites;
    options.keepGoing = true;
    const Split kept = split(raw, options);
    EXPECT_EQ(kept.status.back(), "damaged 2 block number(s): first at line 1");
    EXPECT_EQ(kept.damagedCount, 2u);
    ASSERT_EQ(kept.damaged.size(), 2u);
    EXPECT_EQ(kept.damaged[0].line, 1u);
    EXPECT_EQ(kept.damaged[1].line, 11u);

    // The dry run of the same file must report the same last status line and the same count.
    FakeSystem system;
    system.addFolder("/survey");
    system.addFile("/survey/line.raw", raw);
    SplitPreview preview = previewSplit(system, "/survey/line.raw", options, nullptr);
    EXPECT_EQ(preview.statusLines.back(), kept.status.back());
    EXPECT_EQ(preview.damagedBlocks.count(), 2u);
    EXPECT_EQ(preview.damagedBlocks.places().size(), 2u);
  }
}

// A file damaged throughout keeps the count of all its damaged blocks but
// the places of only the first ones.
TEST(RawDamageTest, OnlyTheFirstPlacesAreKept) {
  const std::size_t blocks = DamagedBlocks::kPlacesKept + 500;
  std::string raw = "1\nCR\nOPER\n123456789012345   L100\n\n";
  for (std::size_t i = 0; i < blocks; ++i)
    raw += "?" + std::to_string(i) + "\nCR\n d\n e\n\n";
  OptionFlags options;
  options.keepGoing = true;
  const Split kept = split(raw, options);
  EXPECT_EQ(kept.status.back(),
            "damaged " + std::to_string(blocks) + " block number(s): first at line 6");
  EXPECT_EQ(kept.damagedCount, blocks);
  ASSERT_EQ(kept.damaged.size(), DamagedBlocks::kPlacesKept);
  EXPECT_EQ(kept.damaged.back().line, 6u + 5 * (DamagedBlocks::kPlacesKept - 1));
  EXPECT_EQ(kept.damaged.back().text, "?" + std::to_string(DamagedBlocks::kPlacesKept - 1));
}

TEST(RawDamageTest, WithoutKeepingGoingNothingChanges) {
  const std::string raw = survey();
  OptionFlags options;
  const Split whole = split(raw, options);
  EXPECT_TRUE(whole.damaged.empty());
  // rfind from position 0 returns 0 only when the last status line starts with "discarded ".
  EXPECT_EQ(whole.status.back().rfind("discarded ", 0), 0u) << whole.status.back();
}

}  // namespace
}  // namespace pelk
