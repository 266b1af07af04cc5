/*
 * Keeps an in-memory file system for tests: each file is a shared FakeFile record stored by full
 * path, and each successful open returns a FakeOpenFile handle with its own position that reads
 * and writes that record. Handles charge file growth against the system's free space, count
 * themselves in a shared counter of open files, and call the system's change listener after each
 * write and truncate. A replacement is an empty file made beside the original with its write
 * faults; finishing it moves it onto the original's path, while abandoning it or closing the
 * handle removes it. The probe methods run open's checks without making a file or counting an
 * open, and every refusal records a POSIX-style answer from answerFor.
 */
#include "fake_system.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace pelk::testing {

namespace {

// Paths here are already resolved, so they start with '/': "/a" gives "/" because the slash is at
// 0, and "/a/b" gives "/a".
std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One open handle. It shares its FakeFile with the system's map and with every other handle and
// link, so content and faults set on the record are seen by all of them, while the position is per
// handle.
class FakeOpenFile : public SystemFile {
 public:
  FakeOpenFile(FakeSystem& system, std::string path, bool existed, std::shared_ptr<FakeFile> file,
               bool device, std::uint64_t* freeSpace, std::shared_ptr<std::uint64_t> openNow,
               const std::function<void()>* changed)
      : system_(system),
        path_(std::move(path)),
        existed_(existed),
        file_(std::move(file)),
        device_(device),
        freeSpace_(freeSpace),
        openNow_(std::move(openNow)),
        changed_(changed) {
    ++*openNow_;
    ++file_->handles;
  }
  // An unfinished replacement is abandoned first, so its file is removed and its handle count
  // dropped before this handle counts itself out of the original.
  ~FakeOpenFile() override {
    abandonReplacement();
    --file_->handles;
    --*openNow_;
  }

  bool existedBefore() const override { return existed_; }

  // original_ keeps its handle on the old record while writes go to the new, empty record from
  // position 0.
  OpenError beginReplacement() override {
    original_ = file_;
    file_ = system_.makeReplacement(path_, *original_);
    ++file_->handles;
    position_ = 0;
    return OpenError::kNone;
  }

  // A rename refusal leaves the replacement in place under its own name and still held, so a later
  // abandon or the destructor can remove it. On success the path maps to the replacement's record
  // and the old one loses this handle.
  OpenError finishReplacement() override {
    if (!original_) return OpenError::kNone;
    if (original_->renameRefusal != OpenError::kNone) {
      last_ = FakeSystem::answerFor(original_->renameRefusal);
      return original_->renameRefusal;
    }
    system_.putInPlace(replacementPath(), path_);
    --original_->handles;
    original_.reset();
    return OpenError::kNone;
  }

  // Undoes beginReplacement: the replacement leaves the map, and the handle goes back to the
  // untouched original at position 0.
  void abandonReplacement() override {
    if (!original_) return;
    system_.removeFile(replacementPath());
    --file_->handles;
    file_ = std::move(original_);
    position_ = 0;
  }

  std::int64_t read(char* data, std::size_t size) override {
    // The count is per handle but failReads is set on the shared record: with readsBeforeFailure
    // 2, this handle's reads 0 and 1 succeed, and from the third on every handle's reads fail.
    if (file_->readsBeforeFailure >= 0 && reads_++ >= file_->readsBeforeFailure) {
      file_->failReads = true;
    }
    if (file_->failReads) {
      said({5, "EIO", "Input/output error"});
      return -1;
    }
    // The null device always reads as empty, as does a position at or past the end.
    if (device_ || position_ >= file_->content.size()) return 0;
    std::size_t n = std::min<std::size_t>(size, file_->content.size() - position_);
    std::memcpy(data, file_->content.data() + position_, n);
    position_ += n;
    return static_cast<std::int64_t>(n);
  }

  std::int64_t writeOnce(const char* data, std::size_t size) override {
    // writeCalls lives on the record, so the budget is shared by all handles: with
    // writesBeforeFailure 2, the third write of the file by any handle starts failing.
    if (file_->writesBeforeFailure >= 0 && file_->writeCalls >= file_->writesBeforeFailure) {
      file_->failWrites = true;
    }
    ++file_->writeCalls;
    file_->journal += 'w';
    std::size_t reaching = size;
    refusal_ = file_->refusal;
    // Example: failingWriteReaches 10 and writes of 6 bytes give 6, then 4, then 0, and the
    // zero-byte write returns -1 below.
    if (file_->failWrites) {
      // What still reaches the file does so once; the write that tries the
      // rest is refused.
      reaching = std::min(size, file_->failingWriteReaches);
      file_->failingWriteReaches -= reaching;
    }
    if (!device_) {
      // A full disk takes what still fits.
      std::uint64_t end = position_ + reaching;
      std::uint64_t growth = end > file_->content.size() ? end - file_->content.size() : 0;
      if (growth > *freeSpace_) {
        reaching -= static_cast<std::size_t>(growth - *freeSpace_);
        refusal_ = WriteRefusal::kDiskFull;
      }
      *freeSpace_ -= std::min(growth, *freeSpace_);
      std::string& content = file_->content;
      // Growing first lets replace() write at position_; a position past the end leaves zero bytes
      // in the gap.
      if (content.size() < position_ + reaching) content.resize(position_ + reaching);
      content.replace(position_, reaching, data, reaching);
      position_ += reaching;
      if (file_->keepHistory) file_->history.push_back(content);
      if (*changed_) (*changed_)();
    }
    // A short write returns its count without an error; only a nonzero request that reaches
    // nothing fails. Writes to the null device take every byte unless write faults are set.
    if (reaching == 0 && size != 0) {
      said(FakeSystem::answerFor(refusal_));
      return -1;
    }
    return static_cast<std::int64_t>(reaching);
  }

  // Any offset is accepted, even past the end of the content.
  bool seek(std::uint64_t offset) override {
    if (file_->failSeeks) {
      said({5, "EIO", "Input/output error"});
      return false;
    }
    position_ = offset;
    return true;
  }

  // Truncating gives the cut bytes back to the free space. The journal, history and listener see
  // the call even when nothing is cut or the file is the null device.
  bool truncateHere() override {
    file_->journal += 't';
    if (!device_ && position_ < file_->content.size()) {
      std::uint64_t released = file_->content.size() - position_;
      *freeSpace_ += std::min(released, UINT64_MAX - *freeSpace_);  // no room beyond "unlimited"
      file_->content.resize(position_);
    }
    if (file_->keepHistory) file_->history.push_back(file_->content);
    if (*changed_) (*changed_)();
    return true;
  }

  // Files are on volume 1 and probed folders on volume 2, so a file's identity never matches a
  // folder's; hard links share the index.
  FileIdentity identity() const override {
    FileIdentity id;
    id.known = true;
    id.volume = 1;
    id.index = file_->index;
    return id;
  }

  std::uint64_t size() const override { return device_ ? 0 : file_->content.size(); }

  // refusal_ is refreshed here too, so refusal() after a failed flush reports the file's
  // configured refusal.
  bool flush() override {
    ++file_->flushCalls;
    file_->journal += 'f';
    refusal_ = file_->refusal;
    if (file_->failFlushes) said(FakeSystem::answerFor(refusal_));
    return !file_->failFlushes;
  }

  WriteRefusal refusal() const override { return refusal_; }
  SystemError lastError() const override { return last_; }

 private:
  std::string replacementPath() const {
    std::size_t slash = path_.rfind('/');
    return path_.substr(0, slash + 1) + replacementFileName(path_.substr(slash + 1));
  }

  // Notes what the system says for a failed read, write, seek or flush.
  void said(SystemError fitting) { last_ = file_->said.known() ? file_->said : std::move(fitting); }

  FakeSystem& system_;
  std::string path_;
  bool existed_;
  std::shared_ptr<FakeFile> file_;
  std::shared_ptr<FakeFile> original_;  // while a replacement runs
  bool device_;
  std::uint64_t* freeSpace_;
  std::shared_ptr<std::uint64_t> openNow_;
  // Points into the FakeSystem, so a handle is used only while its system lives.
  const std::function<void()>* changed_;  // owned by the system
  std::uint64_t position_ = 0;
  int reads_ = 0;
  // Starts as kOther until a write or flush sets it from the file.
  WriteRefusal refusal_ = WriteRefusal::kOther;
  SystemError last_;
};

}  // namespace

// /dev/null is an ordinary entry of the map, so a new system already lists one file and the folder
// "/dev".
FakeSystem::FakeSystem() {
  folders_.insert("/");
  addFile("/dev/null", "");
}

// No "." or ".." parts are removed except a name that is exactly ".": with the current folder
// "/s", "in.raw" gives "/s/in.raw".
std::string FakeSystem::resolve(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  if (name == ".") return cwd_;
  return cwd_ == "/" ? "/" + name : cwd_ + "/" + name;
}

// Registers the folder and each ancestor below the root, which the constructor adds: "/a/b"
// inserts "/a/b" and "/a".
void FakeSystem::addFolder(const std::string& path) {
  std::string folder = resolve(path);
  while (folder != "/") {
    folders_.insert(folder);
    folder = parentOf(folder);
  }
}

// An existing path gets a new record with a new index; handles already open keep the old record.
FakeFile& FakeSystem::addFile(const std::string& path, const std::string& content) {
  std::string full = resolve(path);
  addFolder(parentOf(full));
  auto file = std::make_shared<FakeFile>();
  file->content = content;
  file->index = nextIndex_++;
  files_[full] = file;
  return *file;
}

// A resolved path over 256 characters is answered with the name as given.
std::string FakeSystem::fullPath(const std::string& name) {
  std::string path = resolve(name);
  return path.size() > 256 ? name : path;
}

// The checks run in a fixed order: injected open fault, file-slot limit, missing file, what is in
// the way, then denied, read-only, write-protected and held-by-other, the last three only for
// read-write opens.
std::unique_ptr<SystemFile> FakeSystem::open(const std::string& name, FileRole role, Access access,
                                             Sharing, OpenError* error) {
  last_ = SystemError();
  std::string path = resolve(name);
  auto fault = openFaults_.find(path);
  if (fault != openFaults_.end()) {
    *error = refuse(fault->second);
    return nullptr;
  }
  auto it = files_.find(path);
  // As on POSIX: what lies under an output's name is looked at before a
  // descriptor is taken.
  bool refusedAsNotAFile =
      it != files_.end() && isNotAFile(it->second->inTheWay) && role != FileRole::kInput;
  // A non-file in the way of an output is reported instead of the descriptor limit, because its
  // check comes earlier.
  if (!refusedAsNotAFile && freeFileSlots() == 0) {
    *error = refuse(OpenError::kTooManyFiles);
    return nullptr;
  }
  // Worked out before a missing output is created, so a file made by this open never counts as
  // existing.
  const bool existed = it != files_.end() && role == FileRole::kOutput;
  if (it == files_.end()) {
    std::string folder = parentOf(path);
    // Only outputs are created, and only in an existing, unprotected folder.
    if (role == FileRole::kInput || !folderExists(folder)) {
      *error = refuse(OpenError::kPathNotFound);
      return nullptr;
    }
    if (protectedFolders_.count(folder) != 0) {
      *error = refuse(OpenError::kAccessDenied);
      return nullptr;
    }
    FakeFile& made = addFile(path, "");
    auto setUp = whenMade_.find(path);
    // The whenMade setup runs right after creation, so faults it sets already apply to the checks
    // of this first open.
    if (setUp != whenMade_.end()) setUp->second(made);
    it = files_.find(path);
  }
  FakeFile& file = *it->second;
  // The raw file is looked at once it is open, and followed through a link.
  bool refused = role == FileRole::kInput
                     ? isNotAFile(file.inTheWay) && file.inTheWay != OpenError::kLinkInTheWay
                     : isNotAFile(file.inTheWay);
  if (refused) {
    *error = refuse(file.inTheWay);
    return nullptr;
  }
  if (file.denied) {
    *error = refuse(OpenError::kAccessDenied);
    return nullptr;
  }
  if (access == Access::kReadWrite && file.readOnly) {
    *error = refuse(OpenError::kReadOnlyFile);
    return nullptr;
  }
  if (access == Access::kReadWrite && file.writeProtected) {
    *error = refuse(OpenError::kWriteProtected);
    return nullptr;
  }
  if (access == Access::kReadWrite && file.heldByOther) {
    *error = refuse(OpenError::kSharingViolation);
    return nullptr;
  }
  // openCount_ counts every successful open ever, while openNow_ counts only handles still alive.
  ++openCount_;
  return std::make_unique<FakeOpenFile>(*this, path, existed, it->second, path == "/dev/null",
                                        &freeSpace_, openNow_, &changed_);
}

// Example: limit 3 with 2 handles open leaves 1 slot; at or over the limit, 0.
std::uint64_t FakeSystem::freeFileSlots() {
  if (fileLimit_ == kNoFileLimit) return kNoFileLimit;
  return *openNow_ < fileLimit_ ? fileLimit_ - *openNow_ : 0;
}

// Finds what open() would, without creating or counting an open.
OutputProbe FakeSystem::probeOutput(const std::string& name, Access access, Sharing) {
  // Mirrors open's refusal order without the slot limit. The folder's identity is a hash of its
  // path; a missing file in a usable folder leaves exists false and no error.
  OutputProbe probe;
  std::string path = resolve(name);
  std::string folder = parentOf(path);
  if (folderExists(folder)) {
    probe.folder.known = true;
    probe.folder.volume = 2;  // folders apart from files
    probe.folder.index = std::hash<std::string>()(folder);
  }
  auto fault = openFaults_.find(path);
  auto it = files_.find(path);
  if (fault != openFaults_.end()) {
    probe.error = fault->second;
  } else if (it == files_.end()) {
    if (!folderExists(folder)) {
      probe.error = OpenError::kPathNotFound;
    } else if (protectedFolders_.count(folder) != 0) {
      probe.error = OpenError::kAccessDenied;
    }
  } else {
    const FakeFile& file = *it->second;
    probe.exists = true;
    if (isNotAFile(file.inTheWay)) {
      probe.error = file.inTheWay;
    } else if (file.denied) {
      probe.error = OpenError::kAccessDenied;
    } else if (access == Access::kReadWrite && file.readOnly) {
      probe.error = OpenError::kReadOnlyFile;
    } else if (access == Access::kReadWrite && file.writeProtected) {
      probe.error = OpenError::kWriteProtected;
    } else if (access == Access::kReadWrite && file.heldByOther) {
      probe.error = OpenError::kSharingViolation;
    } else {
      probe.file.known = true;
      probe.file.volume = 1;
      probe.file.index = file.index;
    }
  }
  return probe;
}

// A folder at the path is kFolderInTheWay, the null device is kNotAFile, and an open fault is
// reported unless failOpenAfterProbe hid it from probes.
OpenError FakeSystem::probeRegularFile(const std::string& path) {
  auto it = files_.find(resolve(path));
  if (it == files_.end()) {
    return folderExists(resolve(path)) ? OpenError::kFolderInTheWay : OpenError::kPathNotFound;
  }
  if (isNotAFile(it->second->inTheWay)) return it->second->inTheWay;
  if (it->first == "/dev/null") return OpenError::kNotAFile;
  // The probe opens the file to read it.
  auto fault = openFaults_.find(it->first);
  if (fault == openFaults_.end() || probeBlind_.count(it->first) != 0) return OpenError::kNone;
  return fault->second;
}

// An empty folder means the current one; a trailing slash is dropped so "/o/" matches "/o".
OpenError FakeSystem::probeNewFile(const std::string& folder) {
  last_ = SystemError();
  std::string resolved = folder.empty() ? cwd_ : resolve(folder);
  if (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  if (!folderExists(resolved)) return refuse(OpenError::kPathNotFound);
  return protectedFolders_.count(resolved) != 0 ? refuse(OpenError::kAccessDenied)
                                                : OpenError::kNone;
}

// A folder never set answers kKept; one set as probed answers kUnknown when no file may be made
// there to test it.
LetterCase FakeSystem::letterCaseOf(const std::string& folder, bool mayMakeFile) {
  std::string resolved = resolve(folder);
  if (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  auto it = letterCases_.find(resolved);
  if (it == letterCases_.end()) return LetterCase::kKept;
  auto [letterCase, probed] = it->second;
  return probed && !mayMakeFile ? LetterCase::kUnknown : letterCase;
}

// A file at the path is kNotAFile; an injected folder fault takes precedence over both answers.
OpenError FakeSystem::probeFolder(const std::string& path) {
  last_ = SystemError();
  std::string resolved = resolve(path);
  if (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  auto fault = folderFaults_.find(resolved);
  if (fault != folderFaults_.end()) return refuse(fault->second);
  if (folderExists(resolved)) return OpenError::kNone;
  return files_.count(resolved) != 0 ? refuse(OpenError::kNotAFile)
                                     : refuse(OpenError::kPathNotFound);
}

// Keeps the trailing slash: "/s/in.raw" gives "/s/", and a name with no slash gives an empty
// string.
std::string FakeSystem::folderPart(const std::string& path) const {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void FakeSystem::failFolder(const std::string& path, OpenError error) {
  std::string folder = resolve(path);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folderFaults_[folder] = error;
}

std::string FakeSystem::nameInFolder(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Past 256 characters only the bare file name comes back, with its folder part cut off.
std::string FakeSystem::outputFullPath(const std::string& name) {
  std::string path = resolve(name);
  return path.size() > 256 ? name.substr(folderPart(name).size()) : path;
}

OpenError FakeSystem::setCurrentFolder(const std::string& folder) {
  last_ = SystemError();
  std::string path = resolve(folder);
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!folderExists(path)) return refuse(OpenError::kPathNotFound);
  cwd_ = path;
  return OpenError::kNone;
}

// Unlike addFolder, the parent must already exist; an existing folder or a file at the path gives
// kFolderInTheWay.
OpenError FakeSystem::makeFolder(const std::string& path) {
  last_ = SystemError();
  std::string folder = resolve(path);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folderExists(folder) || files_.count(folder) != 0) return refuse(OpenError::kFolderInTheWay);
  if (!folderExists(parentOf(folder))) return refuse(OpenError::kPathNotFound);
  if (protectedFolders_.count(parentOf(folder)) != 0) return refuse(OpenError::kAccessDenied);
  folders_.insert(folder);
  return OpenError::kNone;
}

// Builds the same name as FakeOpenFile::replacementPath, which that handle later uses to remove or
// move it. Only write, flush and history settings are copied; read faults, inTheWay, access flags
// and renameRefusal are not.
std::shared_ptr<FakeFile> FakeSystem::makeReplacement(const std::string& path,
                                                      const FakeFile& like) {
  std::string replacement = parentOf(path) + (parentOf(path) == "/" ? "" : "/") +
                            replacementFileName(path.substr(path.rfind('/') + 1));
  FakeFile& made = addFile(replacement, "");
  made.failWrites = like.failWrites;
  made.writesBeforeFailure = like.writesBeforeFailure;
  made.refusal = like.refusal;
  made.failingWriteReaches = like.failingWriteReaches;
  made.failFlushes = like.failFlushes;
  made.said = like.said;
  made.keepHistory = like.keepHistory;
  if (changed_) changed_();
  return files_.at(replacement);
}

// Handles still on the old record keep it, but it is no longer reachable by path.
void FakeSystem::putInPlace(const std::string& replacement, const std::string& path) {
  files_[path] = files_.at(replacement);
  files_.erase(replacement);
  if (changed_) changed_();
}

void FakeSystem::removeFile(const std::string& path) {
  files_.erase(path);
  if (changed_) changed_();
}

// Paths are gathered first because removeFile erases from files_, which would break the loop over
// it. A replacement still held by a handle is kept.
void FakeSystem::removeLeftoverReplacements(const std::string& folder) {
  std::string resolved = folder.empty() ? cwd_ : resolve(folder);
  if (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  std::vector<std::string> leftovers;
  for (const auto& [path, file] : files_) {
    if (parentOf(path) == resolved && file->handles == 0 &&
        isReplacementFileName(path.substr(path.rfind('/') + 1))) {
      leftovers.push_back(path);
    }
  }
  for (const std::string& path : leftovers)
    removeFile(path);
}

// kOther and any value not listed fall through to EIO.
SystemError FakeSystem::answerFor(OpenError error) {
  switch (error) {
    case OpenError::kNone:
      return {};
    case OpenError::kAccessDenied:
      return {13, "EACCES", "Permission denied"};
    case OpenError::kReadOnlyFile:
      return {1, "EPERM", "Operation not permitted"};
    case OpenError::kWriteProtected:
      return {30, "EROFS", "Read-only file system"};
    case OpenError::kSharingViolation:
      return {11, "EAGAIN", "Resource temporarily unavailable"};
    case OpenError::kPathNotFound:
      return {2, "ENOENT", "No such file or directory"};
    case OpenError::kNoDevice:
      return {19, "ENODEV", "No such device"};
    case OpenError::kBadName:
      return {84, "EILSEQ", "Invalid or incomplete multibyte or wide character"};
    case OpenError::kNameTooLong:
      return {36, "ENAMETOOLONG", "File name too long"};
    case OpenError::kFolderInTheWay:
      return {21, "EISDIR", "Is a directory"};
    case OpenError::kLinkInTheWay:
      return {40, "ELOOP", "Too many levels of symbolic links"};
    case OpenError::kNotAFile:
      return {6, "ENXIO", "No such device or address"};
    case OpenError::kTooManyFiles:
      return {24, "EMFILE", "Too many open files"};
    case OpenError::kOther:
      break;
  }
  return {5, "EIO", "Input/output error"};
}

SystemError FakeSystem::answerFor(WriteRefusal refusal) {
  switch (refusal) {
    case WriteRefusal::kDiskFull:
      return {28, "ENOSPC", "No space left on device"};
    case WriteRefusal::kFileTooLarge:
      return {27, "EFBIG", "File too large"};
    case WriteRefusal::kInterrupted:
      return {4, "EINTR", "Interrupted system call"};
    case WriteRefusal::kOther:
      break;
  }
  return {5, "EIO", "Input/output error"};
}

}  // namespace pelk::testing
