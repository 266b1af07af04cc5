// The cause table against its rules and against the troubleshooting page:
// one row of words per cause and subject, one error number per cause, and
// what a user reads under every "severe" line stands on the page, word for
// word, under that line's number, so that a cause cannot be added or
// reworded without the page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fatal_causes.h"
#include "system_causes.h"
#include "troubleshooting_page.h"
#include "units.h"

namespace pelk {
namespace {

const std::string kPage = testing::kTroubleshootingPage;

constexpr int kCauses = static_cast<int>(Cause::kCauseCount);

// The page's example of a failure of `cause` to `subject`: day3.raw for
// the raw file, CR100.raw for an output, Pelk.log for the log, all in
// E:\survey, with the unit the severe line shows.
FatalError exampleOf(Cause cause, Subject subject) {
  Unit unit = kFirstOutputUnit;
  std::string path = "E:\\survey\\CR100.raw";
  switch (subject) {
    case Subject::kRawFile:
      unit = kRawUnit;
      path = "E:\\survey\\day3.raw";
      break;
    case Subject::kRawContent:
      // A block number fails in its own reading; other values where they lie.
      unit = cause == Cause::kNotANumber ? kInternalReadUnit : kRawUnit;
      path = cause == Cause::kNotANumber ? kInternalReadName : "E:\\survey\\day3.raw";
      break;
    case Subject::kLog:
      unit = kLogUnit;
      path = "E:\\survey\\Pelk.log";
      break;
    case Subject::kNullDevice:
      unit = kDiscardUnit;
      path = "NUL";
      break;
    case Subject::kOutputFolder:
      unit = kRawUnit;
      path = "E:\\survey\\day3";
      break;
    case Subject::kOutput:
      if (cause == Cause::kBadName) path = "E:\\survey\\CR?100.raw";
      if (cause == Cause::kDeviceName) path = "E:\\survey\\CON.raw";
      break;
    case Subject::kSubjectCount:
      break;
  }
  FatalError error(cause, subject, unit, path);
  if (cause == Cause::kTooManyFiles) error.withDetail(1024);
  return error;
}

// The section of the page (from one heading to the next) around `at`.
std::string sectionAround(std::size_t at) {
  std::size_t begin = kPage.rfind("\n#", at);
  std::size_t end = kPage.find("\n#", at);
  return kPage.substr(begin == std::string::npos ? 0 : begin,
                      end == std::string::npos ? std::string::npos : end - begin);
}

// Where `words` stand on the page under a severe line of `number`; a
// failure message when they do not.
std::string findOnPage(const std::string& words, int number) {
  std::size_t at = kPage.find(words);
  if (at == std::string::npos) return "not on docs/troubleshooting.md:\n" + words;
  std::string severe = "severe (" + std::to_string(number) + ")";
  if (sectionAround(at).find(severe) == std::string::npos) {
    return "on the page, but not in a section that shows " + severe + ":\n" + words;
  }
  return "";
}

TEST(CauseTableTest, EveryCauseHasOneNumber) {
  std::map<Cause, std::vector<int>> numbers;
  for (const auto& [cause, number] : testing::causeNumbers())
    numbers[cause].push_back(number);
  for (int each = 0; each < kCauses; ++each) {
    const std::vector<int>& found = numbers[static_cast<Cause>(each)];
    EXPECT_EQ(found.size(), 1u) << "cause " << each << " has " << found.size()
                                << " numbers: a cause has exactly one";
  }
}

TEST(CauseTableTest, EachCauseAndSubjectHasAtMostOneRow) {
  std::map<std::pair<int, int>, int> rowsOfKey;
  std::set<Cause> withRows;
  for (const testing::CauseTableRow& row : testing::causeRows()) {
    for (Subject subject : row.subjects) {
      for (int cause = 0; cause < kCauses; ++cause) {
        if (row.anyCause || static_cast<Cause>(cause) == row.cause) {
          ++rowsOfKey[{cause, static_cast<int>(subject)}];
        }
      }
    }
    if (!row.anyCause) withRows.insert(row.cause);
  }
  for (const auto& [key, rows] : rowsOfKey) {
    EXPECT_LE(rows, 1) << "cause " << key.first << " has " << rows << " rows for subject "
                       << key.second << ": one row per cause and subject";
  }
  for (int cause = 0; cause < kCauses; ++cause) {
    EXPECT_EQ(withRows.count(static_cast<Cause>(cause)), 1u)
        << "cause " << cause << " has no words: give it a row";
  }
}

// A row's words read alike for each of its subjects but for the name: the
// page shows them once, for the first of these that the row is for.
Subject exampleSubjectOf(const testing::CauseTableRow& row) {
  for (Subject subject : {Subject::kOutput, Subject::kLog, Subject::kRawFile, Subject::kRawContent,
                          Subject::kOutputFolder, Subject::kNullDevice}) {
    for (Subject of : row.subjects) {
      if (of == subject) return subject;
    }
  }
  return row.subjects.front();
}

TEST(CauseTableTest, EveryRowsWordsStandOnThePageUnderItsNumber) {
  for (const testing::CauseTableRow& row : testing::causeRows()) {
    FatalError error = exampleOf(row.cause, exampleSubjectOf(row));
    SCOPED_TRACE(error.severeText());
    EXPECT_EQ(findOnPage(plainWords(error), error.number()), "");
    error.setPlace({48213, 2301774, "1$7       1"}, "E:\\survey\\day3.raw");
    EXPECT_EQ(findOnPage(plainWords(error), error.number()), "");
  }
}

TEST(CauseTableTest, EverySevereLineIsOnThePage) {
  for (int number : {kErrPermissionDenied, kErrBackspace, kErrFileNotFound, kErrOpenFailure,
                     kErrDuringWrite, kErrDuringRead, kErrNoSuchDevice, kErrFileNameSpecification,
                     kErrWriteReadOnly, kErrListDirectedSyntax}) {
    std::string severe = severeText(number, 0, "");
    std::string head = severe.substr(0, severe.find(", unit"));
    EXPECT_NE(kPage.find(head), std::string::npos) << head;
  }
}

// What pelk-split adds under the plain words stands on the page too.
TEST(CauseTableTest, EveryWayOutOfTheCommandLineIsOnThePage) {
  std::set<std::string> wayOuts;
  for (const testing::CauseTableRow& row : testing::causeRows()) {
    for (Subject subject : row.subjects) {
      FatalError error = exampleOf(row.cause, subject);
      if (!commandLineWayOut(error).empty()) wayOuts.insert(commandLineWayOut(error));
      error.setPlace({48213, 2301774, "1$7       1"}, "E:\\survey\\day3.raw");
      if (!commandLineWayOut(error).empty()) wayOuts.insert(commandLineWayOut(error));
    }
  }
  EXPECT_EQ(wayOuts.size(), 2u);
  for (const std::string& wayOut : wayOuts)
    EXPECT_NE(kPage.find(wayOut), std::string::npos) << "not on the page:\n" << wayOut;
}

// What the window says where the command line has a way past, with the
// command for the page's raw file, stands on the page too.
TEST(CauseTableTest, EveryWayOutOfTheWindowIsOnThePage) {
  std::set<std::string> wayOuts;
  for (const testing::CauseTableRow& row : testing::causeRows()) {
    for (Subject subject : row.subjects) {
      FatalError error = exampleOf(row.cause, subject);
      error.setPlace({48213, 2301774, "1$7       1"}, "E:\\survey\\day3.raw");
      const std::string options = commandLineOptionsPast(error);
      if (options.empty()) continue;
      wayOuts.insert(windowWayOut(error, "pelk-split " + options + " \"E:\\survey\\day3.raw\""));
    }
  }
  EXPECT_EQ(wayOuts.size(), 2u);
  for (const std::string& wayOut : wayOuts)
    EXPECT_NE(kPage.find(wayOut), std::string::npos) << "not on the page:\n" << wayOut;
}

// The last line under the words, as the page shows it.
TEST(CauseTableTest, WhatTheSystemSaidIsShownAsThePageShowsIt) {
  FatalError error = exampleOf(Cause::kWriteFailed, Subject::kOutput);
  error.withSystemError({1, "EPERM", "Operation not permitted"});
  EXPECT_EQ(systemSaid(error), "The system said: EPERM, Operation not permitted.");
  EXPECT_NE(kPage.find(systemSaid(error)), std::string::npos) << systemSaid(error);
  EXPECT_EQ(systemSaid(exampleOf(Cause::kWriteFailed, Subject::kOutput)), "");
}

TEST(CauseTableTest, EveryRefusalOfARawFileIsOnThePage) {
  for (OpenError error : {OpenError::kPathNotFound, OpenError::kNotAFile, OpenError::kBadName,
                          OpenError::kNameTooLong, OpenError::kAccessDenied, OpenError::kOther}) {
    EXPECT_NE(kPage.find(rawFileProblem(error)), std::string::npos) << rawFileProblem(error);
  }
}

}  // namespace
}  // namespace pelk
