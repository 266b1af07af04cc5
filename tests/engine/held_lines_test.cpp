// The rules of held lines, call by call: which system writes a sequence of
// hold, completeRun and holdAfter makes, in which order, and what is let go
// after a refused write.
#include "held_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pelk {
namespace {

// A file that records every system write made to it into one journal for
// all files, as "A:line|line|" ("R!..." when refused: a full disk).
class RecordingFile : public SystemFile {
 public:
  RecordingFile(std::string name, bool refuses, std::vector<std::string>& journal)
      : name_(std::move(name)), refuses_(refuses), journal_(journal) {}

  std::int64_t read(char*, std::size_t) override { return -1; }
  std::int64_t writeOnce(const char* data, std::size_t size) override {
    journal_.push_back(name_ + (refuses_ ? "!" : ":") + shown(std::string(data, size)));
    return refuses_ ? -1 : static_cast<std::int64_t>(size);
  }
  WriteRefusal refusal() const override { return WriteRefusal::kDiskFull; }
  bool seek(std::uint64_t) override { return true; }
  bool truncateHere() override { return true; }
  FileIdentity identity() const override { return {}; }
  std::uint64_t size() const override { return 0; }
  bool flush() override { return true; }

  // Lines of CR LF as "line|"; a long line of one repeated character as
  // "x*600000|".
  static std::string shown(const std::string& bytes) {
    std::string text;
    for (std::size_t begin = 0; begin < bytes.size();) {
      std::size_t end = bytes.find("\r\n", begin);
      std::string line = bytes.substr(begin, end - begin);
      if (line.size() > 16 && line.find_first_not_of(line[0]) == std::string::npos)
        line = line.substr(0, 1) + "*" + std::to_string(line.size());
      text += line + "|";
      begin = end + 2;
    }
    return text;
  }

 private:
  std::string name_;
  bool refuses_;
  std::vector<std::string>& journal_;
};

// A line as a script writes it: "x*600000" for a long line.
std::string lineText(const std::string& text) {
  std::size_t star = text.find('*');
  if (star != 1) return text;
  return std::string(std::stoul(text.substr(2)), text[0]);
}

// One call on the held lines: 'h' hold, 'b' hold with a blank at the end,
// 'c' completeRun, 'a' holdAfter, 'w' writeAll, 'd' dropLinesOf, 'x' clear.
struct Call {
  char call;
  char unit = 0;
  std::string text;
};

Call hold(char unit, std::string text) {
  return {'h', unit, std::move(text)};
}
Call after(char unit, std::string text) {
  return {'a', unit, std::move(text)};
}
Call holdWithBlank(char unit, std::string text) {
  return {'b', unit, std::move(text)};
}
Call drop(char unit) {
  return {'d', unit, ""};
}
const Call complete{'c', 0, ""};
const Call writeAll{'w', 0, ""};
const Call clearAll{'x', 0, ""};

struct Case {
  const char* name;
  std::vector<Call> calls;
  // The journal of system writes; "#38" where a call failed with that
  // number, followed by what writing the held lines after the failure
  // wrote (as after a fatal error of a split).
  std::vector<std::string> writes;
};

// Units: A, B and L write; N is the null device; R refuses every write (a
// full disk); P was opened read-only.
std::vector<std::string> run(const std::vector<Call>& calls) {
  std::vector<std::string> journal;
  std::map<char, std::unique_ptr<WritingUnit>> units;
  Unit number = 10;
  for (char name : std::string("ABLNRP")) {
    units[name] = std::make_unique<WritingUnit>(
        number++, Subject::kOutput,
        std::make_unique<RecordingFile>(std::string(1, name), name == 'R', journal),
        std::string(1, name), name == 'N',
        name == 'P' ? OpenError::kReadOnlyFile : OpenError::kNone, SystemError());
  }
  HeldLines held;
  held.start();
  std::vector<char> line;
  try {
    for (const Call& c : calls) {
      WritingUnit* unit = c.unit ? units.at(c.unit).get() : nullptr;
      switch (c.call) {
        case 'h':
          held.hold(*unit, lineText(c.text), false, line);
          break;
        case 'b':
          held.hold(*unit, lineText(c.text), true, line);
          break;
        case 'c':
          held.completeRun();
          break;
        case 'a':
          held.holdAfter(*unit, lineText(c.text), line);
          break;
        case 'w':
          held.writeAll();
          break;
        case 'd':
          held.dropLinesOf(unit);
          break;
        case 'x':
          held.clear();
          break;
      }
    }
  } catch (const FatalError& error) {
    journal.push_back("#" + std::to_string(error.number()));
    try {
      held.writeAll();
    } catch (const FatalError& again) {
      journal.push_back("#" + std::to_string(again.number()));
    }
  }
  return journal;
}

TEST(HeldLinesTest, WritesEachSequenceAsItsRulesSay) {
  const std::vector<Case> cases = {
      {"runs of one unit gather into one write until another unit's line comes",
       {hold('A', "a1"), complete, hold('A', "a2"), complete, hold('B', "b1"), complete, writeAll},
       {"A:a1|a2|", "B:b1|"}},
      {"a run not yet complete goes out too when another unit's line comes",
       {hold('A', "a1"), hold('B', "b1"), writeAll},
       {"A:a1|", "B:b1|"}},
      {"a blank at the end", {holdWithBlank('A', "a1"), complete, writeAll}, {"A:a1 |"}},
      {"lines held after wait for the complete runs, and go before the run not complete",
       {hold('A', "a1"), complete, after('L', "l1"), hold('A', "a2"), writeAll},
       {"A:a1|", "L:l1|", "A:a2|"}},
      {"the next unit's run, not complete, stays behind the lines held after",
       {hold('A', "a1"), complete, hold('B', "b1"), after('L', "l1"), writeAll},
       {"A:a1|", "L:l1|", "B:b1|"}},
      {"lines held after wait while another unit's runs go out",
       {hold('A', "a1"), complete, after('L', "l1"), hold('B', "b1"), complete, after('L', "l2"),
        writeAll},
       {"A:a1|", "B:b1|", "L:l1|l2|"}},
      {"a line held after, for the unit that holds runs: its runs go first",
       {hold('L', "x1"), after('L', "l1"), writeAll},
       {"L:x1|", "L:l1|"}},
      {"a run for the unit that holds lines after: everything held goes first",
       {hold('A', "a1"), complete, after('L', "l1"), hold('L', "x1"), complete, hold('A', "a2"),
        writeAll},
       {"A:a1|", "L:l1|", "L:x1|", "A:a2|"}},
      {"lines held after for another unit: the first unit's go out first",
       {hold('A', "a1"), complete, after('L', "l1"), after('B', "k1"), writeAll},
       {"A:a1|", "L:l1|", "B:k1|"}},
      {"the null device holds nothing and breaks no run",
       {hold('A', "a1"), hold('N', "n1"), after('N', "n2"), hold('A', "a2"), writeAll},
       {"A:a1|a2|"}},
      {"a full buffer lets the complete runs go and keeps the run being written",
       {hold('A', "x*600000"), complete, hold('A', "y*300000"), hold('A', "z*300000"), writeAll},
       {"A:x*600000|", "A:y*300000|z*300000|"}},
      {"a run larger than the buffer goes out in pieces of whole lines",
       {hold('A', "x*600000"), hold('A', "y*600000"), complete, writeAll},
       {"A:x*600000|", "A:y*600000|"}},
      {"a line larger than the buffer is written at once, after what is held",
       {hold('A', "a1"), hold('A', "x*1100000"), writeAll},
       {"A:a1|", "A:x*1100000|"}},
      {"a full buffer of lines held after: the complete runs go first",
       {hold('A', "a1"), complete, after('L', "x*40000"), after('L', "y*40000"), writeAll},
       {"A:a1|", "L:x*40000|", "L:y*40000|"}},
      {"dropping a unit's lines forgets its runs, not the lines held after",
       {hold('A', "a1"), complete, after('L', "l1"), drop('A'), writeAll},
       {"L:l1|"}},
      {"dropping the lines held after",
       {hold('A', "a1"), complete, after('L', "l1"), drop('L'), writeAll},
       {"A:a1|"}},
      {"clear forgets everything",
       {hold('A', "a1"), complete, after('L', "l1"), clearAll, writeAll},
       {}},

      // Refused writes: the lines held with the refused run are let go, and
      // so are the lines held after it, which may tell of it.
      {"a refused run lets the lines held after go",
       {hold('R', "r1"), complete, after('L', "l1"), hold('A', "a1")},
       {"R!r1|", "#38"}},
      {"a refused run at the end: the runs before it are in their files",
       {hold('A', "a1"), complete, hold('R', "r1"), complete, after('L', "l1"), writeAll},
       {"A:a1|", "R!r1|", "#38"}},
      {"a refused write of the complete runs lets the run being written go",
       {hold('R', "x*600000"), complete, hold('R', "y*300000"), hold('R', "z*300000")},
       {"R!x*600000|", "#38"}},
      {"refused lines held after: the runs before them are in their files",
       {hold('A', "a1"), complete, after('R', "l1"), hold('B', "b1"), complete, writeAll},
       {"A:a1|", "B:b1|", "R!l1|", "#38"}},
      {"a unit opened read-only fails at its first line, and what is held still goes",
       {hold('A', "a1"), complete, after('L', "l1"), hold('A', "a2"), hold('P', "p1")},
       {"#47", "A:a1|", "L:l1|", "A:a2|"}},
      {"read-only, for a line held after",
       {hold('A', "a1"), complete, after('P', "p1")},
       {"#47", "A:a1|"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(c.calls), c.writes) << c.name;
}

}  // namespace
}  // namespace pelk
