// The troubleshooting page against the cause table: what a user reads under
// every "severe" line stands on the page, word for word, so that a cause
// cannot be added or reworded without the page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fatal_causes.h"
#include "system_causes.h"
#include "troubleshooting_page.h"
#include "units.h"

namespace pelk {
namespace {

const std::string kPage = testing::kTroubleshootingPage;

// The files of the page's examples.
const char kRawPath[] = "E:\\survey\\day3.raw";
const char kLogPath[] = "E:\\survey\\Pelk.log";
const char kOutputPath[] = "E:\\survey\\CR100.raw";

struct Example {
  Cause cause;
  int number;
  Unit unit;
  const char* path = nullptr;  // else the example file of the unit
};

// Every cause with the units it arises for, and the error number its
// severe line must keep.
const std::vector<Example> kExamples = {
    {Cause::kUnknown, kErrOpenFailure, 100},
    {Cause::kFolderInTheWay, kErrPermissionDenied, 100},
    {Cause::kFolderInTheWay, kErrPermissionDenied, kLogUnit},
    {Cause::kFolderInTheWay, kErrPermissionDenied, kRawUnit},
    {Cause::kLinkInTheWay, kErrPermissionDenied, 100},
    {Cause::kDeviceInTheWay, kErrPermissionDenied, 100},
    {Cause::kAccessDenied, kErrPermissionDenied, 100},
    {Cause::kAccessDenied, kErrPermissionDenied, kRawUnit},
    {Cause::kReadOnlyFile, kErrPermissionDenied, kLogUnit},
    {Cause::kWriteProtected, kErrPermissionDenied, 100},
    {Cause::kHeldByOther, kErrOpenFailure, kLogUnit},
    {Cause::kMissing, kErrFileNotFound, 100},
    {Cause::kMissing, kErrFileNotFound, kRawUnit},
    {Cause::kNoDrive, kErrNoSuchDevice, kRawUnit},
    {Cause::kBadName, kErrFileNameSpecification, kLogUnit},
    {Cause::kBadName, kErrFileNameSpecification, 100, "E:\\survey\\CR?100.raw"},
    {Cause::kNameTooLong, kErrFileNameSpecification, 100},
    {Cause::kPathTooLongForThisWindows, kErrFileNameSpecification, 100},
    {Cause::kTooManyFiles, kErrOpenFailure, 100},
    {Cause::kRawFileIsOutput, kErrOpenFailure, 100},
    {Cause::kOutputTwice, kErrOpenFailure, 100},
    {Cause::kKeyWithSlash, kErrFileNotFound, 100},
    {Cause::kDeviceName, kErrFileNameSpecification, 100, "E:\\survey\\CON.raw"},
    {Cause::kOpenedReadOnlyNoRight, kErrWriteReadOnly, 100},
    {Cause::kOpenedReadOnlyMarked, kErrWriteReadOnly, kLogUnit},
    {Cause::kOpenedReadOnlyProtected, kErrWriteReadOnly, kLogUnit},
    {Cause::kOpenedReadOnlyHeld, kErrWriteReadOnly, kLogUnit},
    {Cause::kOpenedReadOnly, kErrWriteReadOnly, 100},
    {Cause::kDiskFull, kErrDuringWrite, 100},
    {Cause::kFileTooLarge, kErrDuringWrite, 100},
    {Cause::kWriteFailed, kErrDuringWrite, 100},
    {Cause::kReadFailed, kErrDuringRead, kRawUnit},
    {Cause::kStepBackFailed, kErrBackspace, kRawUnit},
    {Cause::kNotANumber, kErrListDirectedSyntax, kInternalReadUnit},
    {Cause::kBadValue, kErrListDirectedSyntax, kRawUnit},
    {Cause::kUnknown, kErrOpenFailure, kDiscardUnit},
    {Cause::kAccessDenied, kErrPermissionDenied, kDiscardUnit},
};

FatalError exampleOf(const Example& example) {
  const char* path = example.path                        ? example.path
                     : example.unit == kRawUnit          ? kRawPath
                     : example.unit == kLogUnit          ? kLogPath
                     : example.unit == kDiscardUnit      ? "NUL"
                     : example.unit == kInternalReadUnit ? kInternalReadName
                                                         : kOutputPath;
  return FatalError(example.cause, example.unit, path,
                    example.cause == Cause::kTooManyFiles ? 1024 : 0);
}

TEST(TroubleshootingTest, EveryCauseHasItsWordsOnThePage) {
  std::set<Cause> covered;
  for (const Example& example : kExamples) {
    FatalError error = exampleOf(example);
    SCOPED_TRACE(error.severeText());
    EXPECT_EQ(error.number(), example.number) << "a severe line changed its number";
    EXPECT_NE(kPage.find(plainWords(error)), std::string::npos)
        << "not on docs/troubleshooting.md:\n"
        << plainWords(error);
    covered.insert(example.cause);
  }
  for (int cause = 0; cause < static_cast<int>(Cause::kCauseCount); ++cause) {
    EXPECT_EQ(covered.count(static_cast<Cause>(cause)), 1u)
        << "cause " << cause << " has no example here: add it, and its words to the page";
  }
}

TEST(TroubleshootingTest, ThePlaceOfDamageIsShownAsThePageShowsIt) {
  for (const Example& example : {Example{Cause::kNotANumber, kErrListDirectedSyntax, -5},
                                 Example{Cause::kBadValue, kErrListDirectedSyntax, kRawUnit}}) {
    FatalError error = exampleOf(example);
    error.setPlace({48213, 2301774, "1$7       1"}, kRawPath);
    EXPECT_NE(kPage.find(plainWords(error)), std::string::npos) << plainWords(error);
  }
}

TEST(TroubleshootingTest, EverySevereLineIsOnThePage) {
  for (int number : {kErrPermissionDenied, kErrBackspace, kErrFileNotFound, kErrOpenFailure,
                     kErrDuringWrite, kErrDuringRead, kErrNoSuchDevice, kErrFileNameSpecification,
                     kErrWriteReadOnly, kErrListDirectedSyntax}) {
    std::string severe = severeText(number, 0, "");
    std::string head = severe.substr(0, severe.find(", unit"));
    EXPECT_NE(kPage.find(head), std::string::npos) << head;
  }
}

// What pelk-split adds under the plain words stands on the page too.
TEST(TroubleshootingTest, EveryWayOutOfTheCommandLineIsOnThePage) {
  std::set<std::string> wayOuts;
  for (const Example& example : kExamples) {
    FatalError error = exampleOf(example);
    error.setPlace({48213, 2301774, "1$7       1"}, kRawPath);
    if (!commandLineWayOut(error).empty()) wayOuts.insert(commandLineWayOut(error));
  }
  EXPECT_EQ(wayOuts.size(), 2u);
  for (const std::string& wayOut : wayOuts)
    EXPECT_NE(kPage.find(wayOut), std::string::npos) << "not on the page:\n" << wayOut;
}

TEST(TroubleshootingTest, EveryRefusalOfARawFileIsOnThePage) {
  for (OpenError error : {OpenError::kPathNotFound, OpenError::kNotAFile, OpenError::kBadName,
                          OpenError::kNameTooLong, OpenError::kAccessDenied, OpenError::kOther}) {
    EXPECT_NE(kPage.find(rawFileProblem(error)), std::string::npos) << rawFileProblem(error);
  }
}

}  // namespace
}  // namespace pelk
