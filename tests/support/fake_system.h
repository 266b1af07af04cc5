// An in-memory file system for the engine's tests, with fault injection.
//
// Paths are '/'-separated; relative names resolve against the current
// folder ("/" at start). Folders exist when created with addFolder() (the
// root always exists). Faults are set per file and take effect on the next
// open or operation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "system.h"

namespace pelk::testing {

struct FakeFile {
  std::string content;
  std::uint64_t index = 0;
  bool readOnly = false;        // read-write opens are refused: kReadOnlyFile
  bool writeProtected = false;  // on a read-only medium: kWriteProtected
  bool denied = false;          // every open is denied
  bool heldByOther = false;     // read-write opens meet a sharing violation
  // kFolderInTheWay, kLinkInTheWay or kNotAFile (a device, a pipe): what
  // takes this name instead of a file.
  OpenError inTheWay = OpenError::kNone;
  bool failReads = false;
  int readsBeforeFailure = -1;                  // when >= 0: so many reads succeed, then failReads
  bool failWrites = false;                      // refused as `refusal` says
  WriteRefusal refusal = WriteRefusal::kOther;  // of failing writes and flushes
  int writesBeforeFailure = -1;         // when >= 0: so many writes succeed, then failWrites
  std::size_t failingWriteReaches = 0;  // bytes that still reach the file once writes fail
  bool failSeeks = false;
  bool failFlushes = false;
  // What the system says when a read, write, seek or flush of the file
  // fails; when its code is 0, an answer that fits the failure.
  SystemError said;
  // Putting a new file in this one's place (a replacement) is refused so.
  OpenError renameRefusal = OpenError::kNone;
  // Handles open on it now: a replacement's leftover that none holds is
  // what a later split removes.
  int handles = 0;
  int writeCalls = 0;
  int flushCalls = 0;
  // The calls that change the file, in order: 'w' write, 't' truncate,
  // 'f' flush.
  std::string journal;
  // When set, `history` gets the content after each write and truncate:
  // what a process killed right after that call would leave.
  bool keepHistory = false;
  std::vector<std::string> history;
};

class FakeSystem : public System {
 public:
  FakeSystem();

  // For the files it opens: a replacement of the file at `path`, made
  // empty beside it with the same faults; putting it in place; removing it.
  // Each calls the change listener, as a write does.
  std::shared_ptr<FakeFile> makeReplacement(const std::string& path, const FakeFile& like);
  void putInPlace(const std::string& replacement, const std::string& path);
  void removeFile(const std::string& path);

  // Creates or replaces a file; its folder is created too.
  FakeFile& addFile(const std::string& path, const std::string& content);
  // Sets up the file a split will make at `path` (faults, history) when it
  // makes it: until then nothing is there.
  void whenMade(const std::string& path, std::function<void(FakeFile&)> setUp) {
    whenMade_[resolve(path)] = std::move(setUp);
  }
  // Gives the file at `existing` a second name (a hard link).
  void addLink(const std::string& path, const std::string& existing) {
    files_[resolve(path)] = files_.at(resolve(existing));
  }
  void addFolder(const std::string& path);
  // A folder in which new files cannot be created.
  void protectFolder(const std::string& path) { protectedFolders_.insert(resolve(path)); }
  // Every open of `path`, existing or not, fails with `error`.
  void failOpen(const std::string& path, OpenError error) { openFaults_[resolve(path)] = error; }
  // As failOpen, but a probe of the file still finds it readable: the file
  // turns unreadable between a probe and its open.
  void failOpenAfterProbe(const std::string& path, OpenError error) {
    failOpen(path, error);
    probeBlind_.insert(resolve(path));
  }
  // From now on files may grow by `bytes` in all; a write that does not fit
  // takes what still fits and fails, as on a full disk.
  void setFreeSpace(std::uint64_t bytes) { freeSpace_ = bytes; }
  // Looking at the folder `path` (probeFolder) fails with `error`.
  void failFolder(const std::string& path, OpenError error);
  // At most `count` files may be open at once; opens beyond fail with
  // kTooManyFiles, as at a process's descriptor limit.
  void setFileLimit(std::uint64_t count) { fileLimit_ = count; }
  // Called after every write and truncate of any file: what a process
  // killed right then would leave is the content of every file.
  void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }
  // What letterCaseOf() answers for `folder` (kKept for every other one).
  // `probed`: only a file made there tells it; without one, kUnknown.
  void setLetterCase(const std::string& folder, LetterCase letterCase, bool probed = false) {
    letterCases_[resolve(folder)] = {letterCase, probed};
  }
  // The user asks to stop, by `signal`, as a signal handler would note it.
  void requestStop(int signal) { stopSignal_ = signal; }

  bool exists(const std::string& path) const { return files_.count(resolve(path)) != 0; }
  FakeFile& file(const std::string& path) { return *files_.at(resolve(path)); }
  const std::string& contentOf(const std::string& path) const {
    return files_.at(resolve(path))->content;
  }
  const std::string& currentDirectory() const { return cwd_; }
  // Every file's full path.
  std::vector<std::string> filePaths() const {
    std::vector<std::string> paths;
    for (const auto& entry : files_)
      paths.push_back(entry.first);
    return paths;
  }
  int openCount() const { return openCount_; }

  std::string fullPath(const std::string& name) override;
  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override;
  std::string nullDeviceName() const override { return "/dev/null"; }
  OpenError probeRegularFile(const std::string& path) override;
  OpenError probeFolder(const std::string& path) override;
  std::string folderPart(const std::string& path) const override;
  std::string nameInFolder(const std::string& folder, const std::string& name) const override;
  std::string outputFullPath(const std::string& name) override;
  // Makes `folder` the one relative names start from, as a process's
  // current folder: tests set up with it. Nothing above the system changes
  // its current folder.
  OpenError setCurrentFolder(const std::string& folder);
  OpenError makeFolder(const std::string& path) override;
  OutputProbe probeOutput(const std::string& name, Access access, Sharing sharing) override;
  OpenError probeNewFile(const std::string& folder) override;
  LetterCase letterCaseOf(const std::string& folder, bool mayMakeFile) override;
  std::string fileNameOfKey(std::string_view key) const override { return std::string(key); }
  std::uint64_t freeFileSlots() override;
  std::uint64_t openFileLimit() override { return fileLimit_; }
  int stopSignal() override { return stopSignal_; }
  SystemError lastError() const override { return last_; }
  void removeLeftoverReplacements(const std::string& folder) override;

  // The answer a POSIX system gives for `error` (EACCES for kAccessDenied,
  // ...): what the fake says when it refuses.
  static SystemError answerFor(OpenError error);
  static SystemError answerFor(WriteRefusal refusal);

 private:
  OpenError refuse(OpenError error) {
    last_ = answerFor(error);
    return error;
  }

  std::string resolve(const std::string& name) const;
  bool folderExists(const std::string& folder) const { return folders_.count(folder) != 0; }

  std::string cwd_ = "/";
  std::set<std::string> folders_;
  std::set<std::string> protectedFolders_;
  std::map<std::string, OpenError> openFaults_;
  std::set<std::string> probeBlind_;
  std::map<std::string, OpenError> folderFaults_;
  std::map<std::string, std::function<void(FakeFile&)>> whenMade_;
  std::uint64_t freeSpace_ = UINT64_MAX;
  std::function<void()> changed_;
  std::map<std::string, std::shared_ptr<FakeFile>> files_;
  std::uint64_t nextIndex_ = 1;
  int openCount_ = 0;
  std::uint64_t fileLimit_ = kNoFileLimit;
  int stopSignal_ = 0;
  SystemError last_;
  std::map<std::string, std::pair<LetterCase, bool>> letterCases_;
  // Files open now; shared with each, which counts itself out when closed.
  std::shared_ptr<std::uint64_t> openNow_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace pelk::testing
