#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "system.h"

namespace pelk {
namespace {

class PosixSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pelk-posix-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    ASSERT_EQ(getcwd(oldCwd_, sizeof oldCwd_), oldCwd_);
    ASSERT_TRUE(system_.setCurrentDirectory(folder_));
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_), 0);
    std::system(("rm -rf " + folder_).c_str());
  }

  std::string read(const std::string& name) {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  System& system_ = platformSystem();
  std::string folder_;
  char oldCwd_[4096];
};

TEST_F(PosixSystemTest, OpenOrCreateNeverTruncatesUntilAsked) {
  std::ofstream("old.raw") << "old content\n";
  OpenError error = OpenError::kNone;
  auto file = system_.open("old.raw", Access::kReadWrite, Sharing::kOthersRead, &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(read("old.raw"), "old content\n");
  ASSERT_TRUE(file->write("new\r\n", 5));
  ASSERT_TRUE(file->truncateHere());
  EXPECT_EQ(read("old.raw"), "new\r\n");

  auto created = system_.open("new.raw", Access::kReadOnly, Sharing::kOthersRead, &error);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(system_.isRegularFile("new.raw"));
  EXPECT_EQ(read("new.raw"), "");
}

TEST_F(PosixSystemTest, RefusalsAreSortedByCause) {
  mkdir((folder_ + "/sub").c_str(), 0777);
  const std::pair<std::string, OpenError> cases[] = {
      {"sub", OpenError::kAccessDenied},
      {"missing/x.raw", OpenError::kPathNotFound},
      {std::string(300, 'n') + ".raw", OpenError::kBadName},
  };
  for (const auto& [name, expected] : cases) {
    OpenError error = OpenError::kNone;
    EXPECT_EQ(system_.open(name, Access::kReadWrite, Sharing::kOthersRead, &error), nullptr);
    EXPECT_EQ(error, expected) << name;
  }
}

TEST_F(PosixSystemTest, OneFileUnderTwoNamesHasOneIdentity) {
  OpenError error;
  auto a = system_.open("a.raw", Access::kReadWrite, Sharing::kOthersRead, &error);
  ASSERT_EQ(link((folder_ + "/a.raw").c_str(), (folder_ + "/b.raw").c_str()), 0);
  auto b = system_.open("./b.raw", Access::kReadWrite, Sharing::kOthersRead, &error);
  auto c = system_.open("c.raw", Access::kReadWrite, Sharing::kOthersRead, &error);
  EXPECT_TRUE(a->identity().sameFileAs(b->identity()));
  EXPECT_FALSE(a->identity().sameFileAs(c->identity()));
}

TEST_F(PosixSystemTest, NullDeviceSwallowsWritesAndHasNoEndToSet) {
  OpenError error;
  auto sink =
      system_.open(system_.nullDeviceName(), Access::kReadWrite, Sharing::kOthersRead, &error);
  ASSERT_NE(sink, nullptr);
  EXPECT_TRUE(sink->write("x\r\n", 3));
  EXPECT_TRUE(sink->truncateHere());
  EXPECT_FALSE(system_.isRegularFile(system_.nullDeviceName()));
}

TEST_F(PosixSystemTest, PathsAndFolders) {
  EXPECT_EQ(system_.fullPath("x.raw"), folder_ + "/x.raw");
  EXPECT_EQ(system_.fullPath("/abs/x.raw"), "/abs/x.raw");
  std::string longName(260, 'L');
  EXPECT_EQ(system_.fullPath(longName), longName) << "too long to expand: left as given";
  EXPECT_EQ(system_.folderPart("/survey/day 1/line.raw"), "/survey/day 1/");
  EXPECT_EQ(system_.folderPart("/a.raw"), "/");
  EXPECT_EQ(system_.folderPart("a.raw"), "");
  EXPECT_FALSE(system_.setCurrentDirectory(folder_ + "/missing/"));
}

}  // namespace
}  // namespace pelk
