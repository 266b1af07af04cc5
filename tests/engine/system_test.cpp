/*
 * Checks that SystemFile::write keeps calling writeOnce until all bytes are taken, the system
 * refuses, or a call takes nothing, and which refusal it then reports. ScriptedFile stands in for
 * the system, answering each call from its script. sameNameInAnyCase is checked on UTF-8 names
 * beyond A to Z.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "system.h"

namespace pelk {
namespace {

// A file whose system writes answer as scripted: a count taken, or
// kRefused / kInterrupted. Past the script every write is taken whole.
constexpr std::int64_t kRefused = -1;
// Both are negative, so writeOnce turns either into the -1 of a failed call, and only refusal()
// tells them apart.
constexpr std::int64_t kInterrupted = -2;

class ScriptedFile : public SystemFile {
 public:
  explicit ScriptedFile(std::vector<std::int64_t> answers) : answers_(std::move(answers)) {}

  std::int64_t writeOnce(const char* data, std::size_t size) override {
    std::int64_t answer =
        calls_ < answers_.size() ? answers_[calls_] : static_cast<std::int64_t>(size);
    ++calls_;
    // This is set on every call, not only on failures, so any answer but kInterrupted leaves
    // kDiskFull. The "nothing taken" case still expects kOther, so write must not read refusal()
    // after a call that took zero bytes.
    refusal_ = answer == kInterrupted ? WriteRefusal::kInterrupted : WriteRefusal::kDiskFull;
    if (answer < 0) return -1;
    // An answer above size is capped, so no more than was offered is appended.
    std::size_t taken = std::min(size, static_cast<std::size_t>(answer));
    content.append(data, taken);
    return static_cast<std::int64_t>(taken);
  }
  WriteRefusal refusal() const override { return refusal_; }

  std::int64_t read(char*, std::size_t) override { return 0; }
  bool seek(std::uint64_t) override { return true; }
  bool truncateHere() override { return true; }
  FileIdentity identity() const override { return {}; }
  std::uint64_t size() const override { return content.size(); }
  bool flush() override { return true; }

  std::string content;
  std::size_t calls() const { return calls_; }

 private:
  std::vector<std::int64_t> answers_;
  std::size_t calls_ = 0;
  WriteRefusal refusal_ = WriteRefusal::kOther;
};

TEST(SystemFileTest, WriteGoesOnUntilAllIsTakenOrTheSystemRefuses) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> answers;
    std::string reached;
    std::size_t calls;
  };
  const std::string line = "0123456789\r\n";
  // For example, {4, 5} takes "0123", then "45678", and the third call, past the script, takes the
  // last three bytes.
  const Case cases[] = {
      {"taken whole", {}, line, 1},
      {"taken in pieces", {4, 5}, line, 3},
      {"interrupted, then taken", {kInterrupted, kInterrupted}, line, 3},
      {"a piece, then refused", {4, kRefused}, "0123", 2},
      {"refused at once", {kRefused}, "", 1},
      {"nothing taken", {0}, "", 1},
  };
  for (const Case& c : cases) {
    ScriptedFile file(c.answers);
    EXPECT_EQ(file.write(line.data(), line.size()), c.reached.size()) << c.name;
    EXPECT_EQ(file.content, c.reached) << c.name;
    EXPECT_EQ(file.calls(), c.calls) << c.name;
  }
  // Why a write ended short: the refusal that ended it, which the failure
  // reports; a write the system took nothing of, without a refusal, counts
  // as the system failing.
  ScriptedFile refused({4, kInterrupted, kRefused});
  // 4 bytes are taken, the interruption is retried, and then the refusal ends the write with
  // kDiskFull.
  refused.write(line.data(), line.size());
  EXPECT_EQ(refused.writeRefusal(), WriteRefusal::kDiskFull);
  ScriptedFile nothing({0});
  nothing.write(line.data(), line.size());
  EXPECT_EQ(nothing.writeRefusal(), WriteRefusal::kOther);
}

TEST(SameNameInAnyCaseTest, PairsUnicodesLettersNotOnlyAToZ) {
  EXPECT_TRUE(sameNameInAnyCase("CRL100.raw", "crL100.RAW"));
  EXPECT_TRUE(
      sameNameInAnyCase("\xd0\x9f\xd1\x80\xd0\xbe", "\xd0\xbf\xd0\xa0\xd0\x9e"));  // Про, пРО
  EXPECT_TRUE(sameNameInAnyCase("\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"));        // été, ÉTÉ
  EXPECT_FALSE(sameNameInAnyCase("CRL100.raw", "CRL200.raw"));
  EXPECT_FALSE(sameNameInAnyCase("a", "ab"));
}

}  // namespace
}  // namespace pelk
