#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <utility>
#include <vector>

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
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_), 0);
    std::system(("rm -rf " + folder_).c_str());
  }

  std::string read(const std::string& name) {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<SystemFile> openOutput(const std::string& name, OpenError* error = nullptr) {
    OpenError ignored;
    return system_.open(name, FileRole::kOutput, Access::kReadWrite, Sharing::kOthersRead,
                        error ? error : &ignored);
  }

  System& system_ = platformSystem();
  std::string folder_;
  char oldCwd_[4096];
};

TEST_F(PosixSystemTest, OpenOrCreateNeverTruncatesUntilAsked) {
  std::ofstream("old.raw") << "old content\n";
  OpenError error = OpenError::kNone;
  auto file = openOutput("old.raw");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(read("old.raw"), "old content\n");
  ASSERT_EQ(file->write("new\r\n", 5), 5u);
  ASSERT_TRUE(file->truncateHere());
  EXPECT_EQ(read("old.raw"), "new\r\n");

  auto created =
      system_.open("new.raw", FileRole::kOutput, Access::kReadOnly, Sharing::kOthersRead, &error);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(system_.probeRegularFile("new.raw"), OpenError::kNone);
  EXPECT_EQ(read("new.raw"), "");
}

TEST_F(PosixSystemTest, TheInputIsOnlyReadAndNeverCreated) {
  OpenError error = OpenError::kNone;
  EXPECT_EQ(system_.open("missing.raw", FileRole::kInput, Access::kReadOnly, Sharing::kOthersRead,
                         &error),
            nullptr);
  EXPECT_EQ(error, OpenError::kPathNotFound);
  EXPECT_EQ(access((folder_ + "/missing.raw").c_str(), F_OK), -1);

  std::ofstream("in.raw") << "data\n";
  auto input =
      system_.open("in.raw", FileRole::kInput, Access::kReadOnly, Sharing::kOthersRead, &error);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->write("x", 1), 0u) << "opened for reading only";
  EXPECT_EQ(read("in.raw"), "data\n");
}

// Under an output's name only a regular file is opened: links (also to a
// regular file), pipes, folders and devices are refused without a byte
// written, and a pipe cannot make the open wait.
TEST_F(PosixSystemTest, AnOutputNameHoldingAnythingButAFileIsRefused) {
  std::ofstream(folder_ + "/target") << "outside\n";
  ASSERT_EQ(symlink((folder_ + "/target").c_str(), "link.raw"), 0);
  ASSERT_EQ(symlink((folder_ + "/nowhere").c_str(), "dangling.raw"), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.raw"), 0);
  ASSERT_EQ(mkfifo("fifo.raw", 0666), 0);
  ASSERT_EQ(mkdir("folder.raw", 0777), 0);
  bool haveDevice = mknod("device.raw", S_IFCHR | 0666, makedev(1, 5)) == 0;  // root only
  const std::pair<std::string, OpenError> cases[] = {
      {"link.raw", OpenError::kLinkInTheWay},     {"dangling.raw", OpenError::kLinkInTheWay},
      {"zero.raw", OpenError::kLinkInTheWay},     {"fifo.raw", OpenError::kNotAFile},
      {"folder.raw", OpenError::kFolderInTheWay}, {"device.raw", OpenError::kNotAFile},
  };
  for (const auto& [name, expected] : cases) {
    if (name == "device.raw" && !haveDevice) continue;
    for (Access access : {Access::kReadWrite, Access::kReadOnly}) {
      SCOPED_TRACE(name);
      OpenError error = OpenError::kNone;
      EXPECT_EQ(system_.open(name, FileRole::kOutput, access, Sharing::kOthersRead, &error),
                nullptr);
      EXPECT_EQ(error, expected);
      EXPECT_EQ(system_.probeOutput(name, access, Sharing::kOthersRead).error, expected);
    }
  }
  EXPECT_EQ(read("target"), "outside\n");
  EXPECT_EQ(access((folder_ + "/nowhere").c_str(), F_OK), -1) << "nothing created through a link";
}

// The raw file is opened only when it is a regular file, or a link to one:
// a pipe without a writer does not make the open wait for one.
TEST_F(PosixSystemTest, ARawFileNameHoldingAnythingButAFileIsRefusedWithoutWaiting) {
  std::ofstream(folder_ + "/target") << "1\n";
  ASSERT_EQ(symlink((folder_ + "/target").c_str(), "link.raw"), 0);
  ASSERT_EQ(mkfifo("fifo.raw", 0666), 0);
  ASSERT_EQ(mkdir("folder.raw", 0777), 0);
  const std::pair<std::string, OpenError> cases[] = {
      {"fifo.raw", OpenError::kNotAFile},
      {"/dev/zero", OpenError::kNotAFile},
      {"folder.raw", OpenError::kFolderInTheWay},
      {"link.raw", OpenError::kNone},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    OpenError error = OpenError::kOther;
    auto opening = std::async(std::launch::async, [&, name = name] {
      return system_.open(name, FileRole::kInput, Access::kReadOnly, Sharing::kOthersRead, &error);
    });
    if (opening.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      ADD_FAILURE() << "the open still waits";
      int writer = open(name.c_str(), O_WRONLY | O_NONBLOCK);  // lets it return
      opening.wait();
      close(writer);
    }
    std::unique_ptr<SystemFile> file = opening.get();
    EXPECT_EQ(file != nullptr, expected == OpenError::kNone);
    EXPECT_EQ(error, expected);
    if (file) {
      char byte = 0;
      EXPECT_EQ(file->read(&byte, 1), 1);
      EXPECT_EQ(byte, '1');
    }
  }
}

// Two programs meet where Windows' share modes would part them: a file
// being written is not opened again for writing, nor read by one that
// forbids others to write; one being read is not opened for writing.
TEST_F(PosixSystemTest, LocksStandForShareModes) {
  std::ofstream("a.raw") << "x\n";
  struct Attempt {
    FileRole role;
    Access access;
    Sharing sharing;
  };
  const Attempt writer{FileRole::kOutput, Access::kReadWrite, Sharing::kOthersRead};
  const Attempt reader{FileRole::kInput, Access::kReadOnly, Sharing::kOthersRead};
  const Attempt readerLettingWrite{FileRole::kOutput, Access::kReadOnly, Sharing::kOthersReadWrite};
  const struct {
    const char* name;
    Attempt holder, second;
    bool opens;
  } cases[] = {
      {"writer, then writer", writer, writer, false},
      {"writer, then reader", writer, reader, false},
      {"writer, then reader letting others write", writer, readerLettingWrite, true},
      {"reader, then reader", reader, reader, true},
      {"reader, then writer", reader, writer, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenError error = OpenError::kNone;
    auto held = system_.open("a.raw", c.holder.role, c.holder.access, c.holder.sharing, &error);
    ASSERT_NE(held, nullptr);
    auto second = system_.open("a.raw", c.second.role, c.second.access, c.second.sharing, &error);
    EXPECT_EQ(second != nullptr, c.opens);
    if (!c.opens) {
      EXPECT_EQ(error, OpenError::kSharingViolation);
    }
  }
  OpenError error;
  EXPECT_NE(openOutput("a.raw"), nullptr) << "a lock ends with its file";
  auto sink = system_.open(system_.nullDeviceName(), FileRole::kNullDevice, Access::kReadWrite,
                           Sharing::kOthersRead, &error);
  auto sink2 = system_.open(system_.nullDeviceName(), FileRole::kNullDevice, Access::kReadWrite,
                            Sharing::kOthersRead, &error);
  EXPECT_TRUE(sink && sink2) << "the null device is never locked";
}

TEST_F(PosixSystemTest, RefusalsAreSortedByCause) {
  mkdir((folder_ + "/sub").c_str(), 0777);
  std::ofstream("fixed.raw") << "x\n";
  bool immutable = std::system("chattr +i fixed.raw 2>/dev/null") == 0;  // root only
  std::vector<std::pair<std::string, OpenError>> cases = {
      {"sub", OpenError::kFolderInTheWay},
      {"missing/x.raw", OpenError::kPathNotFound},
      {std::string(300, 'n') + ".raw", OpenError::kNameTooLong},
  };
  if (immutable) cases.push_back({"fixed.raw", OpenError::kReadOnlyFile});
  for (const auto& [name, expected] : cases) {
    OpenError error = OpenError::kNone;
    EXPECT_EQ(openOutput(name, &error), nullptr);
    EXPECT_EQ(error, expected) << name;
  }
  if (immutable) {
    EXPECT_EQ(system_.probeOutput("fixed.raw", Access::kReadWrite, Sharing::kOthersRead).error,
              OpenError::kReadOnlyFile);
    std::system("chattr -i fixed.raw");
  }
  EXPECT_EQ(system_.probeRegularFile("sub"), OpenError::kFolderInTheWay);
  EXPECT_EQ(system_.probeRegularFile("missing.raw"), OpenError::kPathNotFound);
  EXPECT_EQ(system_.probeRegularFile(std::string(300, 'n')), OpenError::kNameTooLong);
}

// A folder that takes no new file says so when looked at, as an output's
// probe of a new name there says it; nothing is made.
TEST_F(PosixSystemTest, NewFilesAreAskedOfTheFolder) {
  mkdir((folder_ + "/card").c_str(), 0777);
  EXPECT_EQ(system_.probeNewFile(""), OpenError::kNone);
  EXPECT_EQ(system_.probeNewFile(folder_ + "/card"), OpenError::kNone);
  EXPECT_EQ(system_.probeNewFile("missing"), OpenError::kPathNotFound);
  if (std::system("chattr +i card 2>/dev/null") != 0) return;  // root only
  // A folder locked against changes takes no new file: the folder refuses,
  // not a file marked read-only, which is not there. The system's answer
  // stays as it gave it.
  EXPECT_EQ(system_.probeNewFile("card/"), OpenError::kAccessDenied);
  EXPECT_EQ(system_.lastError().name, "EPERM");
  EXPECT_EQ(system_.probeOutput("card/x.raw", Access::kReadWrite, Sharing::kOthersRead).error,
            OpenError::kAccessDenied);
  OpenError error = OpenError::kNone;
  EXPECT_EQ(system_.open("card/x.raw", FileRole::kOutput, Access::kReadWrite, Sharing::kOthersRead,
                         &error),
            nullptr);
  EXPECT_EQ(error, OpenError::kAccessDenied);
  EXPECT_EQ(system_.lastError().name, "EPERM");
  EXPECT_EQ(system_.lastError().text, "Operation not permitted");
  std::system("chattr -i card");
  EXPECT_EQ(std::system("test -z \"$(ls -A card)\""), 0);
}

// On a file system that keeps letter case (this one); the cards that fold
// it, through FUSE, are tests/e2e/media_test.py's.
TEST_F(PosixSystemTest, ALetterCaseIsAskedOfTheFolderAndItsParent) {
  for (const char* made : {"mkdir told", "touch told/Survey.raw", "mkdir both",
                           "touch both/a.raw both/A.RAW", "mkdir Empty", "mkdir 123"}) {
    ASSERT_EQ(std::system(made), 0) << made;
  }
  auto isEmpty = [](const std::string& folder) {
    return std::system(("test -z \"$(ls -A " + folder + ")\"").c_str()) == 0;
  };
  struct Case {
    const char* folder;
    bool mayMakeFile;
    LetterCase expected;
  };
  const Case cases[] = {
      {"told", false, LetterCase::kKept},    // Survey.raw looked up as sURVEY.RAW
      {"both/", false, LetterCase::kKept},   // a.raw and A.RAW are two files, listed both
      {"Empty", false, LetterCase::kKept},   // its own name, looked up in its parent
      {"123", false, LetterCase::kUnknown},  // empty, and no letter in its name
      {"123", true, LetterCase::kKept},      // a file made, looked up, removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.mayMakeFile ? ", may make a file" : ""));
    EXPECT_EQ(system_.letterCaseOf(folder_ + "/" + c.folder, c.mayMakeFile), c.expected);
  }
  EXPECT_TRUE(isEmpty("Empty"));
  EXPECT_TRUE(isEmpty("123")) << "the file made is removed";
}

// Names are bytes here: bytes that are no UTF-8 (é and É in Latin-1) are
// names of their own.
TEST_F(PosixSystemTest, NamesThatAreNoUtf8AreAlikeOnlyByteForByte) {
  EXPECT_FALSE(sameNameInAnyCase("\xe9", "\xc9"));
  EXPECT_TRUE(sameNameInAnyCase("\xe9x", "\xe9X"));
}

TEST_F(PosixSystemTest, OneFileUnderTwoNamesHasOneIdentity) {
  OpenError error;
  auto a = openOutput("a.raw");
  ASSERT_EQ(link((folder_ + "/a.raw").c_str(), (folder_ + "/b.raw").c_str()), 0);
  auto b = system_.open("./b.raw", FileRole::kOutput, Access::kReadOnly, Sharing::kOthersReadWrite,
                        &error);
  auto c = openOutput("c.raw");
  EXPECT_TRUE(a->identity().sameFileAs(b->identity()));
  EXPECT_FALSE(a->identity().sameFileAs(c->identity()));
}

TEST_F(PosixSystemTest, NullDeviceSwallowsWritesAndHasNoEndToSet) {
  OpenError error;
  auto sink = system_.open(system_.nullDeviceName(), FileRole::kNullDevice, Access::kReadWrite,
                           Sharing::kOthersRead, &error);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->write("x\r\n", 3), 3u);
  EXPECT_TRUE(sink->truncateHere());
  EXPECT_EQ(system_.probeRegularFile(system_.nullDeviceName()), OpenError::kNotAFile);
}

// A file of an earlier split keeps its content, its mode and its lock
// while its new content is written beside it, until that is put in place;
// abandoned, the new content goes and the old file is as it was.
TEST_F(PosixSystemTest, AnEarlierFileIsReplacedOnlyWhenFinished) {
  for (bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "abandoned");
    std::ofstream("old.raw") << "old\r\n";
    ASSERT_EQ(chmod("old.raw", 0640), 0);
    auto file = openOutput("old.raw");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->existedBefore());
    ASSERT_EQ(file->beginReplacement(), OpenError::kNone);
    ASSERT_EQ(file->write("new\r\n", 5), 5u);
    EXPECT_EQ(read("old.raw"), "old\r\n");
    EXPECT_EQ(read(".old.raw.pelk-part"), "new\r\n");
    OpenError second = OpenError::kNone;
    EXPECT_EQ(openOutput("old.raw", &second), nullptr) << "a second split meets it";
    EXPECT_EQ(second, OpenError::kSharingViolation);
    system_.removeLeftoverReplacements("");
    EXPECT_EQ(access(".old.raw.pelk-part", F_OK), 0) << "removed while a split writes it";
    if (finish) {
      ASSERT_EQ(file->finishReplacement(), OpenError::kNone);
      EXPECT_EQ(read("old.raw"), "new\r\n");
      struct stat info;
      ASSERT_EQ(stat("old.raw", &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
    } else {
      file->abandonReplacement();
      EXPECT_EQ(read("old.raw"), "old\r\n");
    }
    EXPECT_NE(access(".old.raw.pelk-part", F_OK), 0);
    file.reset();
    EXPECT_FALSE(openOutput("new.raw")->existedBefore());
    unlink("new.raw");
  }
}

// What a killed split left is removed by the next one; what a running split
// holds is not, nor anything else.
TEST_F(PosixSystemTest, OnlyLeftoversNobodyHoldsAreRemoved) {
  std::ofstream(".left.raw.pelk-part") << "begun";
  std::ofstream(".Pelk.log.pelk-part") << "begun";
  std::ofstream("held.raw") << "old";
  auto held = openOutput("held.raw");
  ASSERT_EQ(held->beginReplacement(), OpenError::kNone);
  std::ofstream("keep.pelk-part") << "a user's";
  std::ofstream("left.raw") << "a user's";
  system_.removeLeftoverReplacements(folder_);
  EXPECT_NE(access(".left.raw.pelk-part", F_OK), 0);
  EXPECT_NE(access(".Pelk.log.pelk-part", F_OK), 0);
  EXPECT_EQ(access(".held.raw.pelk-part", F_OK), 0);
  EXPECT_EQ(read("keep.pelk-part"), "a user's");
  EXPECT_EQ(read("left.raw"), "a user's");
}

TEST_F(PosixSystemTest, PathsAndFolders) {
  EXPECT_EQ(system_.fullPath("x.raw"), folder_ + "/x.raw");
  EXPECT_EQ(system_.fullPath("/abs/x.raw"), "/abs/x.raw");
  std::string longName(260, 'L');
  EXPECT_EQ(system_.fullPath(longName), longName) << "too long to expand: left as given";
  EXPECT_EQ(system_.folderPart("/survey/day 1/line.raw"), "/survey/day 1/");
  EXPECT_EQ(system_.folderPart("/a.raw"), "/");
  EXPECT_EQ(system_.folderPart("a.raw"), "");
  EXPECT_EQ(system_.nameInFolder("", "x.raw"), "x.raw");
  EXPECT_EQ(system_.nameInFolder("out", "x.raw"), "out/x.raw");
  EXPECT_EQ(system_.nameInFolder("out/", "x.raw"), "out/x.raw");
}

// An output's path in messages names its folder as the folder's own path,
// links and ".." resolved, as the current folder's path is named.
TEST_F(PosixSystemTest, OutputPathsNameTheirFolderAsItIs) {
  ASSERT_EQ(mkdir("a", 0777), 0);
  ASSERT_EQ(mkdir("a/b", 0777), 0);
  ASSERT_EQ(symlink("a", "link"), 0);
  EXPECT_EQ(system_.outputFullPath("x.raw"), folder_ + "/x.raw");
  EXPECT_EQ(system_.outputFullPath("link/./b/x.raw"), folder_ + "/a/b/x.raw");
  EXPECT_EQ(system_.outputFullPath("a/b/../b/x.raw"), folder_ + "/a/b/x.raw");
  EXPECT_EQ(system_.outputFullPath("missing/x.raw"), folder_ + "/missing/x.raw");
  std::string deep = "a";
  while (deep.size() < 300) {
    deep += "/d";
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  EXPECT_EQ(system_.outputFullPath(deep + "/x.raw"), "x.raw") << "too long: its name alone";
}

}  // namespace
}  // namespace pelk
