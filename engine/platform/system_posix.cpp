// POSIX implementation of the system interface.
//
// Share modes become advisory locks (flock) on regular files, held while a
// file stays open: see Sharing in system.h.
#include <aio.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <vector>

#include "letter_case.h"
#include "line_path.h"
#include "system.h"

namespace pelk {

namespace {

constexpr std::size_t kMaxFullPath = 256;
const char kNullDevice[] = "/dev/null";

// The signals by which a user asks a program to end: Ctrl+C, kill, the
// terminal going away.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first of them that came, set in its handler. Any thread may take a
// signal (the background flush has one of its own): an atomic, not a
// volatile sig_atomic_t.
std::atomic<int> stopSignalSeen{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");

// Which of them have the handler below; the others stay ignored.
bool stopSignalWatched[std::size(kStopSignals)] = {};

extern "C" void noteStopRequest(int signal) {
  // The next request finds the default action and ends the process at once.
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (!stopSignalWatched[i]) continue;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(kStopSignals[i], &action, nullptr);
  }
  stopSignalSeen.store(signal, std::memory_order_relaxed);
}

// The names of the codes a file call can answer with, as the system's
// headers spell them.
struct ErrnoName {
  int code;
  const char* name;
};

const ErrnoName kErrnoNames[] = {
    {EPERM, "EPERM"},
    {ENOENT, "ENOENT"},
    {EINTR, "EINTR"},
    {EIO, "EIO"},
    {ENXIO, "ENXIO"},
    {EBADF, "EBADF"},
    {EAGAIN, "EAGAIN"},
    {ENOMEM, "ENOMEM"},
    {EACCES, "EACCES"},
    {EBUSY, "EBUSY"},
    {EEXIST, "EEXIST"},
    {EXDEV, "EXDEV"},
    {ENODEV, "ENODEV"},
    {ENOTDIR, "ENOTDIR"},
    {EISDIR, "EISDIR"},
    {EINVAL, "EINVAL"},
    {ENFILE, "ENFILE"},
    {EMFILE, "EMFILE"},
    {ETXTBSY, "ETXTBSY"},
    {EFBIG, "EFBIG"},
    {ENOSPC, "ENOSPC"},
    {ESPIPE, "ESPIPE"},
    {EROFS, "EROFS"},
    {EMLINK, "EMLINK"},
    {ENAMETOOLONG, "ENAMETOOLONG"},
    {ENOTEMPTY, "ENOTEMPTY"},
    {ELOOP, "ELOOP"},
    {EILSEQ, "EILSEQ"},
    {EOVERFLOW, "EOVERFLOW"},
    {ENOTSUP, "ENOTSUP"},
    {ESTALE, "ESTALE"},
    {EDQUOT, "EDQUOT"},
    {ENOTCONN, "ENOTCONN"},
    {ETIMEDOUT, "ETIMEDOUT"},
    {ECONNABORTED, "ECONNABORTED"},
    {ENOLCK, "ENOLCK"},
};

// What the system said with `code`, an errno value.
SystemError systemErrorOf(int code) {
  SystemError error;
  if (code == 0) return error;
  error.code = code;
  error.name = "errno " + std::to_string(code);
  for (const ErrnoName& known : kErrnoNames) {
    if (known.code == code) error.name = known.name;
  }
  error.text = std::strerror(code);
  return error;
}

OpenError openErrorOf(int error) {
  switch (error) {
    case EACCES:
      return OpenError::kAccessDenied;
    case EPERM:  // for an open: an immutable or append-only file
      return OpenError::kReadOnlyFile;
    case EROFS:
      return OpenError::kWriteProtected;
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK:
      return OpenError::kSharingViolation;
    case ENOENT:
    case ENOTDIR:
      return OpenError::kPathNotFound;
    case ENXIO:
    case ENODEV:
      return OpenError::kNoDevice;
    case ENAMETOOLONG:
      return OpenError::kNameTooLong;
    case EILSEQ:
      return OpenError::kBadName;
    case EMFILE:
    case ENFILE:
      return OpenError::kTooManyFiles;
    case EISDIR:
      return OpenError::kFolderInTheWay;
    case ELOOP:  // a link where O_NOFOLLOW forbids one
      return OpenError::kLinkInTheWay;
    default:
      return OpenError::kOther;
  }
}

// What takes a name that is not a regular file.
OpenError notAFile(mode_t mode) {
  if (S_ISDIR(mode)) return OpenError::kFolderInTheWay;
  if (S_ISLNK(mode)) return OpenError::kLinkInTheWay;
  return OpenError::kNotAFile;
}

WriteRefusal refusalOf(int error) {
  switch (error) {
    case EINTR:
      return WriteRefusal::kInterrupted;
    case ENOSPC:
    case EDQUOT:
      return WriteRefusal::kDiskFull;
    case EFBIG:
      return WriteRefusal::kFileTooLarge;
    default:
      return WriteRefusal::kOther;
  }
}

int openFlags(FileRole role, Access access) {
  int flags = (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_NOCTTY | O_CLOEXEC;
  // Outputs: no link in the last component. Neither an output nor the raw
  // file may block the open: a pipe without a writer would wait for one for
  // ever. Only a regular file is kept, and it reads and writes as blocking
  // again (clearBlockingFlag).
  if (role == FileRole::kOutput) flags |= O_CREAT | O_NOFOLLOW;
  if (role != FileRole::kNullDevice) flags |= O_NONBLOCK;
  return flags;
}

// On a regular file O_NONBLOCK matters only where a mandatory lock or a
// network file system could make a read or a write fail with EAGAIN: the
// split's reads and writes wait, as they always have.
bool clearBlockingFlag(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The lock that stands for `sharing`: see Sharing in system.h. False only
// when another holder conflicts; a file system without locks counts as
// success, so that the split still runs there.
bool lockAsShared(int fd, Access access, Sharing sharing) {
  if (sharing == Sharing::kOthersReadWrite) return true;
  int operation = (access == Access::kReadWrite ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno != EWOULDBLOCK;
}

// open(2), tried again when a signal cuts it short.
int openName(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

FileIdentity identityOf(const struct stat& info) {
  FileIdentity id;
  id.known = true;
  id.volume = static_cast<std::uint64_t>(info.st_dev);
  id.index = static_cast<std::uint64_t>(info.st_ino);
  return id;
}

// probeOutput() of an existing regular file: opened for reading only, never
// created, never through a link; write permission asked of access(), which
// also sees immutable files and read-only mounts.
void probeExistingOutput(const std::string& name, Access access, Sharing sharing,
                         OutputProbe* probe, SystemError* said) {
  int fd = openName(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *said = systemErrorOf(errno);
    probe->error = openErrorOf(errno);
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    *said = systemErrorOf(errno);
    probe->error = openErrorOf(errno);
  } else if (!S_ISREG(info.st_mode)) {
    probe->error = notAFile(info.st_mode);
  } else if (access == Access::kReadWrite && ::access(name.c_str(), W_OK) != 0) {
    *said = systemErrorOf(errno);
    probe->error = openErrorOf(errno);
  } else if (!lockAsShared(fd, Access::kReadOnly, sharing)) {
    // A shared lock meets a run that writes the file, and holds off
    // nobody's reading.
    *said = systemErrorOf(EWOULDBLOCK);
    probe->error = OpenError::kSharingViolation;
  }
  if (probe->error == OpenError::kNone) probe->file = identityOf(info);
  ::close(fd);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Whether `folder` lists both names, byte for byte.
bool listsBoth(const std::string& folder, const std::string& a, const std::string& b) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return false;
  bool seenA = false;
  bool seenB = false;
  while (const struct dirent* entry = ::readdir(entries)) {
    seenA = seenA || a == entry->d_name;
    seenB = seenB || b == entry->d_name;
    if (seenA && seenB) break;
  }
  ::closedir(entries);
  return seenA && seenB;
}

// What looking `name`, which is there, up in the other letter case tells of
// `folder`. A kernel's file system gives both spellings of one file one
// inode; FUSE numbers a file anew for each spelling it is looked up by, so
// two inodes are two files only where the folder lists both names (a folder
// that folds letter case cannot hold both).
LetterCase letterCaseOfEntry(const std::string& folder, const std::string& name) {
  std::string other = otherLetterCase(name);
  struct stat entry;
  struct stat found;
  if (other.empty() || ::lstat(inFolder(folder, name).c_str(), &entry) != 0) {
    return LetterCase::kUnknown;
  }
  if (::lstat(inFolder(folder, other).c_str(), &found) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? LetterCase::kKept : LetterCase::kUnknown;
  }
  if (identityOf(entry).sameFileAs(identityOf(found))) return LetterCase::kFolded;
  return listsBoth(folder, name, other) ? LetterCase::kKept : LetterCase::kFolded;
}

// What the first entry of `folder` with a letter tells.
LetterCase letterCaseOfEntries(const std::string& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return LetterCase::kUnknown;
  LetterCase told = LetterCase::kUnknown;
  while (told == LetterCase::kUnknown) {
    const struct dirent* entry = ::readdir(entries);
    if (!entry) break;
    std::string name = entry->d_name;
    if (name != "." && name != "..") told = letterCaseOfEntry(folder, name);
  }
  ::closedir(entries);
  return told;
}

// What `folder`'s own name tells in its parent. The root of a mounted
// volume is left alone: its parent lies on another file system.
LetterCase letterCaseInParent(const std::string& folder) {
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (!resolved) return LetterCase::kUnknown;
  std::string path = resolved;
  std::free(resolved);
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return LetterCase::kUnknown;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat self;
  struct stat above;
  if (::stat(path.c_str(), &self) != 0 || ::stat(parent.c_str(), &above) != 0 ||
      self.st_dev != above.st_dev) {
    return LetterCase::kUnknown;
  }
  return letterCaseOfEntry(parent, path.substr(slash + 1));
}

// What an empty file made in `folder` tells; it is removed before this
// returns. kUnknown when none can be made.
LetterCase letterCaseOfProbeFile(const std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = letterCaseProbeName(static_cast<unsigned long>(::getpid()), attempt);
    std::string path = inFolder(folder, name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return LetterCase::kUnknown;
    }
    LetterCase told = letterCaseOfEntry(folder, name);
    ::unlink(path.c_str());
    ::close(fd);
    return told;
  }
  return LetterCase::kUnknown;
}

// fsync(2), tried again when a signal cuts it short.
bool syncDescriptor(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// A new file's name lives in its folder, which the file's own fsync does
// not reach. A folder that cannot be opened or that its file system cannot
// sync (EINVAL) is left as it is: the file's data is on the medium.
bool syncFolder(const std::string& folder) {
  int fd = openName(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  bool synced = syncDescriptor(fd) || errno == EINVAL;
  int error = errno;
  ::close(fd);
  errno = error;  // for refusal()
  return synced;
}

// Bytes the files have been asked to start flushing since the last flush
// of one of them was started in the background.
std::uint64_t startedSinceBackgroundFlush = 0;

// Every so many bytes asked to be flushed, the file at hand is flushed in
// the background as well (aio_fsync). Writing the system's cache back is
// not all a flush waits for: on our virtual machine the disk's own flush
// after 200 MB took 0.115 s however long the data had had to go out, and
// 0.03 s with these background flushes (8 MiB: 16 and 64 were slower).
constexpr std::uint64_t kBackgroundFlushBytes = 8 * 1024 * 1024;

// The name `path` would have if it were in the same folder under
// `fileName`.
std::string besideIt(const std::string& path, const std::string& fileName) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? fileName : path.substr(0, slash + 1) + fileName;
}

std::string lastComponent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

class PosixFile : public SystemFile {
 public:
  // `name`: as opened. `createdIn`: the folder of a file this open created,
  // else "". `existed`: an output or the log found there.
  PosixFile(int fd, const struct stat& info, std::string name, std::string createdIn, bool existed)
      : fd_(fd),
        info_(info),
        name_(std::move(name)),
        createdIn_(std::move(createdIn)),
        existed_(existed) {}
  ~PosixFile() override {
    finishBackgroundFlush(true);
    abandonReplacement();
    ::close(fd_);
  }

  bool existedBefore() const override { return existed_; }

  // The new file is made with the old one's permissions, locked as the old
  // one is (so that a second split meets it, and a later split's sweep
  // leaves it alone), and emptied: one a split that was killed left is
  // taken over, as the old file's lock says no other split writes it.
  OpenError beginReplacement() override {
    std::string path = besideIt(name_, replacementFileName(lastComponent(name_)));
    struct stat there;
    if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
      return notAFile(there.st_mode);
    int fd = openName(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return openErrorOf(errno);
    OpenError error = OpenError::kNone;
    if (!lockAsShared(fd, Access::kReadWrite, Sharing::kOthersRead)) {
      error = OpenError::kSharingViolation;
    } else if (!clearBlockingFlag(fd) || ::ftruncate(fd, 0) != 0) {
      error = openErrorOf(errno);
    }
    if (error != OpenError::kNone) {
      int code = errno;
      ::close(fd);
      errno = code;  // for lastError()
      return error;
    }
    ::fchmod(fd, info_.st_mode & 07777);  // a mode it cannot take leaves the default
    originalFd_ = fd_;
    fd_ = fd;
    replacementPath_ = path;
    return OpenError::kNone;
  }

  // The old file's lock is let go only when its name holds the new file,
  // which is locked as well.
  OpenError finishReplacement() override {
    if (originalFd_ < 0) return OpenError::kNone;
    if (::rename(replacementPath_.c_str(), name_.c_str()) != 0) return openErrorOf(errno);
    replacementPath_.clear();
    ::close(originalFd_);
    originalFd_ = -1;
    if (!syncFolder(folderOf(name_))) return openErrorOf(errno);
    return OpenError::kNone;
  }

  // Unlinked while still locked, so that no sweep takes it for a leftover
  // in between.
  void abandonReplacement() override {
    if (originalFd_ < 0) return;
    finishBackgroundFlush(true);
    ::unlink(replacementPath_.c_str());
    ::close(fd_);
    fd_ = originalFd_;
    originalFd_ = -1;
    replacementPath_.clear();
  }

  std::int64_t read(char* data, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
    }
  }

  // The bare call and nothing after it, so the system returns straight to
  // the line's writer, beside the engine's line copy loop (line_path.h).
  PELK_LINE_PATH_SYSTEM_WRITE std::int64_t writeOnce(const char* data, std::size_t size) override {
    return ::write(fd_, data, size);
  }

  WriteRefusal refusal() const override { return refusalOf(errno); }
  SystemError lastError() const override { return systemErrorOf(errno); }

  bool seek(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
  }

  bool truncateHere() override {
    if (!S_ISREG(info_.st_mode)) return true;  // devices have no end to set
    off_t here = ::lseek(fd_, 0, SEEK_CUR);
    return here != static_cast<off_t>(-1) && ::ftruncate(fd_, here) == 0;
  }

  FileIdentity identity() const override { return identityOf(info_); }

  std::uint64_t size() const override {
    struct stat now;
    if (::fstat(fd_, &now) != 0 || !S_ISREG(now.st_mode)) return 0;
    return static_cast<std::uint64_t>(now.st_size);
  }

  // A background flush that failed fails this one: the error it met may
  // have been reported to it alone.
  bool flush() override {
    if (!S_ISREG(info_.st_mode)) return true;
    finishBackgroundFlush(true);
    if (backgroundError_ != 0) {
      errno = backgroundError_;  // for refusal()
      return false;
    }
    if (!syncDescriptor(fd_)) return false;
    return createdIn_.empty() || syncFolder(createdIn_);
  }

  void startFlush(std::uint64_t from, std::uint64_t to) override {
    if (!S_ISREG(info_.st_mode) || to <= from) return;
    ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from),
                      SYNC_FILE_RANGE_WRITE);
    startedSinceBackgroundFlush += to - from;
    if (startedSinceBackgroundFlush >= kBackgroundFlushBytes && startBackgroundFlush()) {
      startedSinceBackgroundFlush = 0;
    }
  }

 private:
  // False while this file's last background flush still runs.
  bool startBackgroundFlush() {
    if (!finishBackgroundFlush(false)) return false;
    flushRequest_ = {};
    flushRequest_.aio_fildes = fd_;
    flushRequested_ = ::aio_fsync(O_DSYNC, &flushRequest_) == 0;
    return flushRequested_;
  }

  // Takes the outcome of the background flush, waiting for it when `wait`;
  // false while it runs (when not waiting).
  bool finishBackgroundFlush(bool wait) {
    if (!flushRequested_) return true;
    int error;
    while ((error = ::aio_error(&flushRequest_)) == EINPROGRESS) {
      if (!wait) return false;
      const struct aiocb* const requests[] = {&flushRequest_};
      ::aio_suspend(requests, 1, nullptr);
    }
    if (::aio_return(&flushRequest_) != 0 && backgroundError_ == 0) backgroundError_ = error;
    flushRequested_ = false;
    return true;
  }

  int fd_;
  struct stat info_;
  std::string name_;
  std::string createdIn_;
  bool existed_;
  // While a replacement runs: the old file, held as it was opened, and the
  // new file's name (fd_ is the new file).
  int originalFd_ = -1;
  std::string replacementPath_;
  struct aiocb flushRequest_ = {};
  bool flushRequested_ = false;
  int backgroundError_ = 0;
};

class PosixSystem : public System {
 public:
  std::string fullPath(const std::string& name) override {
    if (!name.empty() && name[0] == '/') return name;
    std::vector<char> cwd(PATH_MAX + 1);
    if (!::getcwd(cwd.data(), cwd.size())) return name;
    std::string path = cwd.data();
    if (path.back() != '/') path += '/';
    path += name;
    return path.size() > kMaxFullPath ? name : path;
  }

  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override {
    last_ = SystemError();
    struct stat info;
    std::string createdIn;
    if (role == FileRole::kOutput) {
      // Something other than a regular file under an output's name is
      // refused before it is opened at all: opening a device can act on it.
      if (::lstat(name.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
          *error = notAFile(info.st_mode);
          return nullptr;
        }
      } else if (errno == ENOENT) {
        createdIn = folderPart(name);
        if (createdIn.empty()) createdIn = ".";
      }
    }
    int fd = openName(name, openFlags(role, access));
    if (fd < 0) {
      *error = createdIn.empty() ? refused(errno) : refusedNewFile(errno);
      return nullptr;
    }
    *error = OpenError::kNone;
    if (::fstat(fd, &info) != 0) {
      *error = refused(errno);
    } else if (role != FileRole::kNullDevice && !S_ISREG(info.st_mode)) {
      *error = notAFile(info.st_mode);  // as on Windows: a folder cannot be opened as a file
    } else if (role != FileRole::kNullDevice && !lockAsShared(fd, access, sharing)) {
      *error = refused(errno);
    } else if (role != FileRole::kNullDevice && !clearBlockingFlag(fd)) {
      *error = refused(errno);
    }
    if (*error != OpenError::kNone) {
      ::close(fd);
      return nullptr;
    }
    bool existed = role == FileRole::kOutput && createdIn.empty();
    return std::make_unique<PosixFile>(fd, info, name, createdIn, existed);
  }

  std::string nullDeviceName() const override { return kNullDevice; }

  // A file that is there may still refuse to be read: only an open tells.
  // Nothing but a regular file is opened, so that no device or pipe sees it.
  OpenError probeRegularFile(const std::string& path) override {
    last_ = SystemError();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return refused(errno);
    if (!S_ISREG(info.st_mode)) return notAFile(info.st_mode);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refused(errno);
    ::close(fd);
    return OpenError::kNone;
  }

  OpenError probeFolder(const std::string& path) override {
    last_ = SystemError();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return refused(errno);
    return S_ISDIR(info.st_mode) ? OpenError::kNone : OpenError::kNotAFile;
  }

  std::string folderPart(const std::string& path) const override {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }

  std::string nameInFolder(const std::string& folder, const std::string& name) const override {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
  }

  // The folder's path as getcwd() would give it there: every link and ".."
  // resolved.
  std::string outputFullPath(const std::string& name) override {
    std::string folder = folderPart(name);
    if (folder.empty()) return fullPath(name);
    std::vector<char> resolved(PATH_MAX + 1);
    if (!::realpath(folder.c_str(), resolved.data())) return fullPath(name);
    std::string last = name.substr(folder.size());
    std::string path = nameInFolder(resolved.data(), last);
    return path.size() > kMaxFullPath ? last : path;
  }

  OpenError makeFolder(const std::string& path) override {
    last_ = SystemError();
    if (::mkdir(path.c_str(), 0777) == 0) return OpenError::kNone;
    OpenError error = refused(errno);
    return errno == EEXIST ? OpenError::kFolderInTheWay : error;
  }

  OutputProbe probeOutput(const std::string& name, Access access, Sharing sharing) override {
    last_ = SystemError();
    OutputProbe probe;
    std::string folder = folderPart(name);
    if (folder.empty()) folder = ".";
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) probe.folder = identityOf(info);
    if (::lstat(name.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        probe.error = refused(errno);
      } else {
        probe.error = probeNewFile(folder);
      }
      return probe;
    }
    if (!S_ISREG(info.st_mode)) {
      probe.error = notAFile(info.st_mode);
      return probe;
    }
    probe.exists = true;
    probeExistingOutput(name, access, sharing, &probe, &last_);
    return probe;
  }

  // A new file needs a folder that may be written and searched; access()
  // also sees immutable folders and read-only mounts.
  OpenError probeNewFile(const std::string& folder) override {
    last_ = SystemError();
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0
               ? OpenError::kNone
               : refusedNewFile(errno);
  }

  // A leftover is removed only where it and its old file can both be
  // locked: a split that runs holds them.
  void removeLeftoverReplacements(const std::string& folder) override {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return;
    std::vector<std::string> leftovers;
    while (const struct dirent* entry = ::readdir(listing)) {
      if (isReplacementFileName(entry->d_name)) leftovers.push_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& leftover : leftovers) {
      std::string path = nameInFolder(folder, leftover);
      std::string old = nameInFolder(folder, replacedFileName(leftover));
      int fd = openName(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat info;
      int oldFd = openName(old, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      bool unheld = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    lockAsShared(fd, Access::kReadWrite, Sharing::kOthersRead) &&
                    (oldFd < 0 || lockAsShared(oldFd, Access::kReadWrite, Sharing::kOthersRead));
      if (unheld) ::unlink(path.c_str());
      if (oldFd >= 0) ::close(oldFd);
      ::close(fd);
    }
  }

  LetterCase letterCaseOf(const std::string& folder, bool mayMakeFile) override {
    LetterCase told = letterCaseOfEntries(folder);
    if (told == LetterCase::kUnknown) told = letterCaseInParent(folder);
    if (told == LetterCase::kUnknown && mayMakeFile) told = letterCaseOfProbeFile(folder);
    return told;
  }

  std::string fileNameOfKey(std::string_view key) const override { return std::string(key); }

  // open() takes the lowest free descriptor below the limit: the slots are
  // the descriptors below it that are not open.
  std::uint64_t freeFileSlots() override {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
      return kNoFileLimit;
    }
    std::uint64_t slots = limit.rlim_cur;
    std::uint64_t open = openDescriptorsBelow(slots);
    return open < slots ? slots - open : 0;
  }

  std::uint64_t openFileLimit() override {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
      return kNoFileLimit;
    }
    return limit.rlim_cur;
  }

  int stopSignal() override { return stopSignalSeen.load(std::memory_order_relaxed); }

  SystemError lastError() const override { return last_; }

 private:
  // What `code` means for an open, noted as the system's last answer.
  OpenError refused(int code) {
    last_ = systemErrorOf(code);
    return openErrorOf(code);
  }

  // The same for a file to be made: EPERM there comes from a folder locked
  // against changes (immutable), which takes no new file, not from a file
  // marked read-only, which is not there.
  OpenError refusedNewFile(int code) {
    OpenError error = refused(code);
    return code == EPERM ? OpenError::kAccessDenied : error;
  }

  static std::uint64_t openDescriptorsBelow(std::uint64_t limit) {
    std::uint64_t count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
      int own = ::dirfd(folder);
      while (const struct dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        long fd = std::strtol(entry->d_name, nullptr, 10);
        if (fd != own && static_cast<std::uint64_t>(fd) < limit) ++count;
      }
      ::closedir(folder);
      return count;
    }
    for (std::uint64_t fd = 0; fd < limit; ++fd) {
      if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++count;
    }
    return count;
  }

  SystemError last_;
};

}  // namespace

System& platformSystem() {
  static PosixSystem system;
  return system;
}

void prepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is `fd` itself.
    int opened = ::open(kNullDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void watchStopRequests() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    int signal = kStopSignals[i];
    struct sigaction action {};
    action.sa_handler = noteStopRequest;
    // Another of them waits until the handler has put the default actions
    // back, and then ends the process.
    ::sigemptyset(&action.sa_mask);
    for (int each : kStopSignals)
      ::sigaddset(&action.sa_mask, each);
    // A read or write the signal lands in goes on: the split stops between
    // blocks, not inside a line.
    action.sa_flags = SA_RESTART;
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0) continue;
    // Ignored when we started (nohup, a background job of a script): it
    // stays ignored, as the one who started us chose.
    if (before.sa_handler == SIG_IGN) continue;
    stopSignalWatched[i] = true;
    ::sigaction(signal, &action, nullptr);
  }
}

namespace {

// Unicode's letter case whatever the user's locale (a program's locale is
// "C" until it chooses another, and this one never does).
locale_t unicodeLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// `name` read as UTF-8, in upper case, as UTF-8 again. A byte that begins
// no character stays as it is: no character's UTF-8 holds it so, and it
// meets only itself.
std::string upperCase(const std::string& name) {
  std::string upper;
  std::mbstate_t in{};
  for (std::size_t at = 0; at < name.size();) {
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, name.data() + at, name.size() - at, &in);
    if (length == 0 || length > name.size() - at) {  // a NUL, or no character here
      upper += name[at];
      in = std::mbstate_t{};
      ++at;
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t out{};
    wint_t upperCharacter = std::towupper(static_cast<wint_t>(character));
    std::size_t written = std::wcrtomb(bytes, static_cast<wchar_t>(upperCharacter), &out);
    if (written == static_cast<std::size_t>(-1)) {
      upper.append(name, at, length);
    } else {
      upper.append(bytes, written);
    }
    at += length;
  }
  return upper;
}

}  // namespace

// A to Z without a locale: most names hold no other letter. Without C.UTF-8
// (a C library that lacks it) the "C" locale's case is that of A to Z alone.
std::string nameInAnyCase(const std::string& name) {
  bool ascii = std::all_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  }
  locale_t unicode = unicodeLocale();
  locale_t before = unicode ? ::uselocale(unicode) : static_cast<locale_t>(0);
  std::string upper = upperCase(name);
  if (unicode) ::uselocale(before);
  return upper;
}

std::vector<std::string> expandWildcards(const std::vector<std::string>& files, std::string*) {
  return files;
}

// The bytes as the shell handed them over: names on Linux are bytes.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool writeStandardText(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::size_t textWidth(const std::string& text) {
  return text.size();
}

bool longPathsNeedSwitchingOn() {
  return false;
}

CommandShell platformShell() {
  return CommandShell::kPosix;
}

bool asksForHelp(const std::string&) {
  return false;
}

bool standardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

int standardErrorColumns() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// ED (erase in display, from the cursor): every terminal emulator in use
// knows it.
void eraseStandardErrorToEnd() {
  static const char kEraseBelow[] = "\x1b[J";
  ssize_t written = ::write(STDERR_FILENO, kEraseBelow, sizeof kEraseBelow - 1);
  (void)written;  // a terminal that is gone has nothing left to erase
}

}  // namespace pelk
