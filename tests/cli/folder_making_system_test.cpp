/*
 * Checks that FolderMakingSystem makes the folders an OutputFolder lists only once the engine
 * writes its first output. Each split checks the pattern with outputFolderOf first, then runs an
 * Engine over the wrapping system. A raw file refused by the engine leaves no folder, and a folder
 * refused after the check surfaces as a fatal error of the output folder.
 */
#include "folder_making_system.h"

#include <gtest/gtest.h>

#include <string>

#include "fatal_error.h"
#include "split_run.h"
#include "support/fake_system.h"
#include "support/recording_status.h"

namespace pelk::cli {
namespace {

// Block 1 is a head block because its third line is OPER. Its line field is the eight characters
// after the first fifteen of its fourth line, which gives the output CR100.raw.
const char kHead[] = "1\r\nCR\r\nOPER\r\nfifteen chars..     100\r\n\r\n";
const char kData[] = "2\r\nCR\r\nd1\r\nd2\r\n\r\n";

class FolderMakingSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_.addFolder("/w/out");
    // Relative raw and pattern paths resolve under /w.
    system_.setCurrentFolder("/w");
  }

  // Splits `raw` as card/rx1.raw into out/card/rx1, checked first as
  // pelk-split does.
  SplitOutcome split(const std::string& raw) {
    system_.addFile("/w/card/rx1.raw", raw);
    // An empty problem means the check passed and folder_ holds out/card/rx1 with the folders
    // still to make.
    EXPECT_EQ(outputFolderOf(system_, "out/{parent}/{name}", "card/rx1.raw", &folder_), "");
    OptionFlags options;
    options.outputFolder = folder_.path;
    FolderMakingSystem making(system_, folder_);
    testing::RecordingStatus status;
    Engine engine(making, status, options);
    SplitOutcome outcome = engine.splitRawFile("card/rx1.raw");
    engine.closeFiles();
    return outcome;
  }

  testing::FakeSystem system_;
  OutputFolder folder_;
};

TEST_F(FolderMakingSystemTest, MakesTheFoldersWithTheFirstOutput) {
  EXPECT_EQ(split(std::string(kHead) + kData), SplitOutcome::kCompleted);
  EXPECT_EQ(folder_.path, "out/card/rx1");
  // The first copied line ends in a blank and CR LF.
  EXPECT_EQ(system_.contentOf("/w/out/card/rx1/CR100.raw").substr(0, 3), "1 \r");
  EXPECT_TRUE(system_.exists("/w/out/card/rx1/Pelk.log"));
}

TEST_F(FolderMakingSystemTest, ARefusedRawFileLeavesNoFolder) {
  // The data block comes first, so the file is refused before any output and no folder is made.
  EXPECT_EQ(split(std::string(kData) + kHead), SplitOutcome::kRefused);
  EXPECT_EQ(system_.probeFolder("/w/out/card"), OpenError::kPathNotFound);
}

// Refused after the check: the failure is the folder's, and nothing is made.
TEST_F(FolderMakingSystemTest, AFolderRefusedLateIsFatalAsTheFolder) {
  system_.addFile("/w/card/rx1.raw", std::string(kHead) + kData);
  ASSERT_EQ(outputFolderOf(system_, "out/{name}", "card/rx1.raw", &folder_), "");
  // The folder is protected only after the check passed, so the refusal comes when the engine
  // tries to make the folder.
  system_.protectFolder("/w/out");
  OptionFlags options;
  options.outputFolder = folder_.path;
  FolderMakingSystem making(system_, folder_);
  testing::RecordingStatus status;
  Engine engine(making, status, options);
  try {
    engine.splitRawFile("card/rx1.raw");
    FAIL() << "no fatal error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.subject(), Subject::kOutputFolder);
    EXPECT_EQ(error.path(), "/w/out/rx1");
  }
  engine.closeFiles();
  EXPECT_EQ(system_.probeFolder("/w/out/rx1"), OpenError::kPathNotFound);
}

}  // namespace
}  // namespace pelk::cli
