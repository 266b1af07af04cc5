// The line-file layer on the real Windows file system.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "fatal_causes.h"
#include "line_files.h"
#include "support/fatal_matchers.h"
#include "support/remove_tree_win32.h"
#include "system.h"
#include "system_causes.h"
#include "text_win32.h"

namespace pelk {
namespace {

// A fresh folder that is the current one while a test runs.
class SystemWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    previous_ = here;
    folder_ = previous_ + "\\system-test-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    folder_ = system_.fullPath(".") + "\\";
  }

  void TearDown() override {
    files_.closeAll();
    SetCurrentDirectoryA(previous_.c_str());
    testing::removeTree(longForm(folder_));
  }

  // `folder` in the \\?\ form, without its last backslash.
  static std::wstring longForm(const std::string& folder) {
    return L"\\\\?\\" + win32::utf16(folder.substr(0, folder.size() - 1));
  }

  static void writeFile(const std::string& name, const std::string& bytes) {
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
  }

  static std::string readFile(const std::string& name) {
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(4096, '\0');
    DWORD got = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(handle);
    bytes.resize(got);
    return bytes;
  }

  // The names in the folder ("NUL.raw" and the like name the device).
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder_ + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = entry.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
  }

  System& system_ = platformSystem();
  LineFiles files_{system_};
  std::string previous_;
  std::string folder_;  // full path, ending in a backslash
};

TEST_F(SystemWin32Test, OpenCreatesOrKeepsAFileUntilItsFirstLineReplacesIt) {
  writeFile("kept.raw", "one\r\ntwo\r\n");
  writeFile("replaced.raw", "one\r\ntwo\r\nthree\r\n");
  files_.openUnit(100, "kept.raw", FileRole::kOutput);
  files_.openUnit(101, "replaced.raw", FileRole::kOutput);
  files_.openUnit(102, "new.raw", FileRole::kOutput);
  files_.writeLine(101, "a b ");
  files_.writeLine(101, "");
  EXPECT_EQ(readFile("kept.raw"), "one\r\ntwo\r\n");
  EXPECT_EQ(readFile("replaced.raw"), "one\r\ntwo\r\nthree\r\n") << "replaced before the end";
  files_.flushWrittenFiles();
  files_.finishReplacements();
  EXPECT_EQ(readFile("replaced.raw"), "a b \r\n\r\n");
  EXPECT_EQ(readFile("new.raw"), "");
  EXPECT_EQ(files_.pathOf(102), folder_ + "new.raw");
}

// The trial file that answers whether a folder takes a new one is gone
// at once; a protected folder is tried by the window's driver tests.
TEST_F(SystemWin32Test, NewFileTrialLeavesNothing) {
  EXPECT_EQ(system_.probeNewFile(""), OpenError::kNone);
  EXPECT_EQ(system_.probeNewFile(folder_), OpenError::kNone);
  EXPECT_EQ(system_.probeNewFile(folder_.substr(0, folder_.size() - 1)), OpenError::kNone);
  EXPECT_EQ(system_.probeNewFile(folder_ + "missing"), OpenError::kPathNotFound);
  EXPECT_TRUE(folderEntries().empty());
}

TEST_F(SystemWin32Test, FileHeldByAnotherProgramOpensReadOnlyAndRefusesWrites) {
  writeFile("held.raw", "line\r\n");
  LineFiles other(system_);
  other.openUnit(100, "held.raw", FileRole::kOutput);

  files_.openUnit(kRawUnit, "held.raw", FileRole::kInput);
  LineBuffer line;
  ASSERT_TRUE(files_.readLine(kRawUnit, line));
  EXPECT_EQ(line.trimmedView(), "line");
  files_.closeUnit(kRawUnit);
  files_.openUnit(101, "held.raw", FileRole::kOutput);
  EXPECT_FATAL(files_.writeLine(101, "x"), kErrWriteReadOnly, 101, folder_ + "held.raw");

  // The holder lets others read, not write.
  HANDLE reader = CreateFileA("held.raw", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  HANDLE writer = CreateFileA("held.raw", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST_F(SystemWin32Test, OpenFailuresEndWithTheNumberOfTheirCause) {
  CreateDirectoryA("folder", nullptr);
  char missingDrive[] = "?:\\x.raw";
  DWORD drives = GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if (!(drives & (1u << (letter - 'A')))) missingDrive[0] = letter;
  }
  struct Case {
    std::string name;
    int number;
  };
  const std::vector<Case> cases = {
      {"no-such-folder\\x.raw", kErrFileNotFound},
      {"what?.raw", kErrFileNameSpecification},
      {"a*b.raw", kErrFileNameSpecification},
      {std::string(300, 'n'), kErrFileNameSpecification},
      {"folder", kErrPermissionDenied},
      {missingDrive, kErrNoSuchDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FATAL(files_.openUnit(100, c.name, FileRole::kOutput), c.number, 100,
                 system_.fullPath(c.name));
  }
}

TEST_F(SystemWin32Test, NullDeviceSwallowsLinesAndLeavesNoFile) {
  files_.openUnit(kDiscardUnit, system_.nullDeviceName(), FileRole::kNullDevice);
  files_.writeLine(kDiscardUnit, "gone");
  files_.writeLine(kDiscardUnit, "gone too");
  EXPECT_TRUE(folderEntries().empty());
  EXPECT_EQ(system_.probeRegularFile(system_.nullDeviceName()), OpenError::kNotAFile);
}

TEST_F(SystemWin32Test, FullPathExpandsAgainstTheCurrentFolderUpTo256Characters) {
  EXPECT_EQ(system_.fullPath("Pelk.log"), folder_ + "Pelk.log");
  std::string fits(256 - folder_.size(), 'f');
  EXPECT_EQ(system_.fullPath(fits), folder_ + fits);
  EXPECT_EQ(system_.fullPath(fits + "g"), fits + "g");
}

TEST_F(SystemWin32Test, FolderPartEndsAtTheLastSeparator) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"D:\\survey\\line7.raw", "D:\\survey\\"},
      {"C:\\a.raw", "C:\\"},
      {"C:/x/y.raw", "C:/x/"},
      {"a.raw", ""},
  };
  for (const auto& [path, folder] : cases)
    EXPECT_EQ(system_.folderPart(path), folder) << path;
}

TEST_F(SystemWin32Test, OnlyFilesAreRegularFiles) {
  writeFile("file.raw", "");
  CreateDirectoryA("folder", nullptr);
  EXPECT_EQ(system_.probeRegularFile("file.raw"), OpenError::kNone);
  EXPECT_EQ(system_.probeRegularFile("folder"), OpenError::kFolderInTheWay);
  EXPECT_EQ(system_.probeRegularFile("missing.raw"), OpenError::kPathNotFound);
  for (const char* device : {"NUL", "CON.raw", "CONIN$", "nul.x.raw", "COM1.raw"})
    EXPECT_EQ(system_.probeRegularFile(device), OpenError::kNotAFile) << device;
  EXPECT_EQ(system_.probeRegularFile(std::string(300, 'n') + ".raw"), OpenError::kNameTooLong);
}

// As on POSIX, the raw file is opened only when it is a file on a disk.
TEST_F(SystemWin32Test, ARawFileNameHoldingAnythingButAFileIsRefused) {
  writeFile("file.raw", "1\r\n");
  CreateDirectoryA("folder", nullptr);
  const std::pair<std::string, OpenError> cases[] = {
      {"file.raw", OpenError::kNone},
      {"folder", OpenError::kFolderInTheWay},
      {"NUL", OpenError::kNotAFile},
      {"missing.raw", OpenError::kPathNotFound},
  };
  for (const auto& [name, expected] : cases) {
    OpenError error = OpenError::kOther;
    auto file =
        system_.open(name, FileRole::kInput, Access::kReadOnly, Sharing::kOthersRead, &error);
    EXPECT_EQ(file != nullptr, expected == OpenError::kNone) << name;
    EXPECT_EQ(error, expected) << name;
  }
}

TEST_F(SystemWin32Test, TheSameFileUnderAnotherNameIsRefused) {
  writeFile("in.raw", "1\r\n");
  files_.openUnit(kRawUnit, "in.raw", FileRole::kInput);
  EXPECT_FATAL(files_.openUnit(100, ".\\IN.RAW", FileRole::kOutput), kErrOpenFailure, 100,
               folder_ + "IN.RAW");
}

// Windows' links are reparse points; Wine makes none (its links are Unix
// links, which Windows programs cannot tell from files).
TEST_F(SystemWin32Test, ALinkUnderAnOutputNameIsRefused) {
  writeFile("target.raw", "outside\r\n");
  if (!CreateSymbolicLinkA("link.raw", (folder_ + "target.raw").c_str(), 0) ||
      GetFileAttributesA("link.raw") == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic links can be made here";
  }
  EXPECT_FATAL(files_.openUnit(100, "link.raw", FileRole::kOutput), kErrPermissionDenied, 100,
               folder_ + "link.raw");
  EXPECT_EQ(readFile("target.raw"), "outside\r\n");
}

// Windows expands a device's name (CON, NUL.x, CONIN$) to the device
// (\\.\CON); the name is shown in its folder instead, where it was meant.
TEST_F(SystemWin32Test, AFullPathNamesADeviceNameInItsFolder) {
  for (std::string name : {"CON.raw", "con.raw", "NUL.x.raw", "CONIN$.raw", "COM1.raw"}) {
    EXPECT_EQ(system_.fullPath(name), folder_ + name);
    EXPECT_EQ(system_.fullPath("sub/" + name), folder_ + "sub\\" + name);
  }
  EXPECT_EQ(system_.fullPath("\\\\.\\CON"), "\\\\.\\CON") << "a device asked for by its path";
}

TEST_F(SystemWin32Test, AFullPathShowsAKeyWithANul) {
  EXPECT_EQ(system_.fullPath(std::string("C\0R.raw", 6)), folder_ + std::string("C\0R.raw", 6));
}

// Folders and files named in letters that no ANSI code page holds, and a
// folder path far past MAX_PATH: each is made by the W calls on their own.
TEST_F(SystemWin32Test, AnyLettersAndAnyDepthOpenAndBecomeTheCurrentFolder) {
  const std::string deep = std::string(120, 'd') + "\\" + std::string(100, 'e') +
                           "\\\xd0\x93\xd0\xbb\xd1\x83\xd0\xb1\xd0\xbe\xd0\xba\xd0\xbe" +
                           std::string(80, 'f');
  const std::vector<std::string> folders = {
      "\xc3\xa9t\xc3\xa9",                                         // été
      "\xd0\x9f\xd1\x80\xd0\xbe\xd1\x84\xd0\xb8\xd0\xbb\xd1\x8c",  // Профиль
      "\xe6\xb8\xac\xe7\xb7\x9a\xe8\xb3\x87\xe6\x96\x99",          // 測線資料
      "survey \xf0\x9f\x8c\x8b",                                   // survey and a volcano
      deep,
  };
  const std::string file = "\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x8f.raw";  // линия.raw
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::string path = folder_ + folder + "\\";
    std::wstring made = longForm(folder_);
    for (std::size_t begin = 0; begin <= folder.size();) {
      std::size_t end = std::min(folder.find('\\', begin), folder.size());
      made += L"\\" + win32::utf16(folder.substr(begin, end - begin));
      ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
      begin = end + 1;
    }

    files_.openUnit(100, path + file, FileRole::kOutput);
    files_.writeLine(100, "line");
    files_.closeUnit(100);
    EXPECT_EQ(system_.probeRegularFile(path + file), OpenError::kNone);
    EXPECT_EQ(system_.probeOutput(path + file, Access::kReadWrite, Sharing::kOthersRead).error,
              OpenError::kNone);
    files_.openUnit(kRawUnit, path + file, FileRole::kInput);
    LineBuffer line;
    ASSERT_TRUE(files_.readLine(kRawUnit, line));
    EXPECT_EQ(line.trimmedView(), "line");
    files_.closeUnit(kRawUnit);

    // A split opens its outputs by name in the raw file's folder.
    files_.setOutputFolder(path);
    files_.openUnit(101, "SYNC1.raw", FileRole::kOutput);
    files_.writeLine(101, "sync");
    files_.closeUnit(101);
    files_.setOutputFolder("");
    EXPECT_EQ(system_.probeRegularFile(path + "SYNC1.raw"), OpenError::kNone);
    if (path.size() <= 256) {
      EXPECT_EQ(system_.outputFullPath(system_.nameInFolder(path, file)), path + file);
    }
    EXPECT_TRUE(
        sameNameInAnyCase(path + file, path + "\xd0\x9b\xd0\x98\xd0\x9d\xd0\x98\xd0\xaf.RAW"));
    EXPECT_EQ(system_.letterCaseOf(path, false), LetterCase::kFolded);
  }
}

// Windows folds letter case in every folder but those set to keep it (a
// case-sensitive folder of NTFS); Wine folds it in a Unix folder too, where
// it looks a name up in any case by reading the folder.
TEST_F(SystemWin32Test, ALetterCaseIsAskedOfTheFolderAndItsParent) {
  for (const char* made : {"told", "Empty", "123"})
    ASSERT_TRUE(CreateDirectoryA(made, nullptr)) << made;
  writeFile("told\\Survey.raw", "");
  struct Case {
    const char* folder;
    bool mayMakeFile;
    LetterCase expected;
  };
  const Case cases[] = {
      {"told", false, LetterCase::kFolded},     // Survey.raw looked up as sURVEY.RAW
      {"Empty\\", false, LetterCase::kFolded},  // its own name, looked up in its parent
      {"123", false, LetterCase::kUnknown},     // empty, and no letter in its name
      {"123", true, LetterCase::kFolded},       // a file made, looked up, deleted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.mayMakeFile ? ", may make a file" : ""));
    EXPECT_EQ(system_.letterCaseOf(folder_ + c.folder, c.mayMakeFile), c.expected);
  }
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder_ + "123\\*.*").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    names.push_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", ".."})) << "the file made is deleted";
}

// cmd and PowerShell hand a wildcard on as typed: the program expands it.
TEST_F(SystemWin32Test, WildcardsInTheLastComponentExpandToFilesInExplorersOrder) {
  ASSERT_TRUE(CreateDirectoryA("w2", nullptr));
  ASSERT_TRUE(CreateDirectoryA("w2\\folder.raw", nullptr));  // not a file: not matched
  for (const char* name : {"rx10.raw", "RX2.raw", "rx1.raw", "Rx1b.raw", "a.raw", "notes.txt"})
    writeFile(std::string("w2\\") + name, "");
  const std::string drive = folder_.substr(0, 2);  // "Z:" under Wine
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> expected;
    std::string unmatched = "";
  };
  const Case cases[] = {
      {{"w2\\*.raw"}, {"w2\\a.raw", "w2\\rx1.raw", "w2\\Rx1b.raw", "w2\\RX2.raw", "w2\\rx10.raw"}},
      {{"first.raw", folder_ + "w2\\rx?.raw", "last.raw"},
       {"first.raw", folder_ + "w2\\rx1.raw", folder_ + "w2\\RX2.raw", "last.raw"}},
      {{"w2/R*2.RAW"}, {"w2/RX2.raw"}},
      // A wildcard in a folder's name stays: the name is then refused as a file.
      {{"w*\\a.raw"}, {"w*\\a.raw"}},
      {{"w2\\a.raw", "w2\\*.dat"}, {"w2\\a.raw", "w2\\*.dat"}, "w2\\*.dat"},
      {{"missing\\*.raw"}, {"missing\\*.raw"}, "missing\\*.raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.back());
    std::string unmatched;
    std::vector<std::string> expanded = expandWildcards(c.files, &unmatched);
    EXPECT_EQ(expanded, c.expected);
    EXPECT_EQ(unmatched, c.unmatched);
  }
  // "Z:*.txt" matches in the current folder of drive Z:, and keeps "Z:".
  ASSERT_TRUE(SetCurrentDirectoryA((folder_ + "w2").c_str()));
  std::string unmatched;
  EXPECT_EQ(expandWildcards({drive + "*.txt"}, &unmatched),
            (std::vector<std::string>{drive + "notes.txt"}));
}

// Keys are bytes; they name files as the ANSI calls have always read them.
TEST_F(SystemWin32Test, KeyBytesNameFilesInTheAnsiCodePage) {
  EXPECT_EQ(system_.fileNameOfKey("CR 100"), "CR 100");
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is not 1252";
  EXPECT_EQ(system_.fileNameOfKey("\xe9t\xe9"), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(system_.fileNameOfKey("\x80X"), "\xe2\x82\xacX");
}

// A file of an earlier split keeps its content while its new content is
// written beside it, until that is put in place; abandoned, the new content
// goes and the old file is as it was. A leftover nobody holds is removed.
TEST_F(SystemWin32Test, AnEarlierFileIsReplacedOnlyWhenFinished) {
  const std::string old = folder_ + "old.raw";
  const std::string part = folder_ + ".old.raw.pelk-part";
  for (bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "abandoned");
    writeFile(old, "old\r\n");
    OpenError error = OpenError::kNone;
    auto file =
        system_.open(old, FileRole::kOutput, Access::kReadWrite, Sharing::kOthersRead, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->existedBefore());
    ASSERT_EQ(file->beginReplacement(), OpenError::kNone);
    ASSERT_EQ(file->write("new\r\n", 5), 5u);
    EXPECT_EQ(readFile(old), "old\r\n");
    EXPECT_EQ(readFile(part), "new\r\n");
    system_.removeLeftoverReplacements(folder_);
    EXPECT_EQ(readFile(part), "new\r\n") << "removed while a split writes it";
    if (finish) {
      ASSERT_EQ(file->finishReplacement(), OpenError::kNone);
      EXPECT_EQ(readFile(old), "new\r\n");
    } else {
      file->abandonReplacement();
      EXPECT_EQ(readFile(old), "old\r\n");
    }
    EXPECT_EQ(system_.probeRegularFile(part), OpenError::kPathNotFound);
  }
  writeFile(folder_ + ".left.raw.pelk-part", "begun");
  system_.removeLeftoverReplacements(folder_);
  EXPECT_EQ(system_.probeRegularFile(folder_ + ".left.raw.pelk-part"), OpenError::kPathNotFound);
}

// What Windows answered is kept with its name and its own message.
TEST_F(SystemWin32Test, ARefusalKeepsWhatTheSystemSaid) {
  OpenError error = OpenError::kNone;
  EXPECT_EQ(system_.open(folder_ + "missing\\x.raw", FileRole::kOutput, Access::kReadWrite,
                         Sharing::kOthersRead, &error),
            nullptr);
  EXPECT_EQ(error, OpenError::kPathNotFound);
  SystemError said = system_.lastError();
  EXPECT_EQ(said.code, static_cast<int>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(said.name, "ERROR_PATH_NOT_FOUND");
  ASSERT_FALSE(said.text.empty());
  EXPECT_NE(said.text.back(), '.');
  EXPECT_NE(said.text.back(), '\n');
}

TEST_F(SystemWin32Test, APathTooLongForThisWindowsSaysHowLongPathsAreSwitchedOn) {
  FatalError error(causeOf(OpenError::kNameTooLong), Subject::kRawFile, kRawUnit,
                   "C:\\deep\\survey.raw");
  std::string words = plainWords(error);
  EXPECT_NE(words.find("longer than the system takes"), std::string::npos) << words;
  EXPECT_NE(words.find("LongPathsEnabled"), std::string::npos) << words;
  EXPECT_NE(words.find("\"Enable Win32 long paths\""), std::string::npos) << words;
}

TEST_F(SystemWin32Test, OffsetsBeyond4GiBReachTheirBytes) {
  constexpr std::uint64_t kFar = (std::uint64_t{5} << 30) + 7;
  OpenError error = OpenError::kNone;
  auto file =
      system_.open("big.raw", FileRole::kOutput, Access::kReadWrite, Sharing::kOthersRead, &error);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->seek(kFar));
  ASSERT_EQ(file->write("far\r\n", 5), 5u);
  ASSERT_TRUE(file->seek(kFar + 3));
  ASSERT_TRUE(file->truncateHere());
  ASSERT_TRUE(file->seek(kFar));
  char bytes[8] = {};
  EXPECT_EQ(file->read(bytes, sizeof(bytes)), 3);
  EXPECT_EQ(std::string(bytes), "far");
  file.reset();
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA("big.raw", GetFileExInfoStandard, &data));
  EXPECT_EQ((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, kFar + 3);
}

}  // namespace
}  // namespace pelk
