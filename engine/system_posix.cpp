// POSIX implementation of the system interface.
//
// POSIX has no share modes: files are opened without locks, which is the
// nearest equivalent of letting other programs read (and write) them.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "system.h"

namespace pelk {

namespace {

// A full path longer than this many bytes is not used: fullPath then gives back the name as it
// came.
constexpr std::size_t kMaxFullPath = 256;

// Turns an errno from open or fstat into an OpenError: EISDIR counts as access denied, ENOTDIR as
// a missing path, and any code not listed here becomes kOther.
OpenError openErrorOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return OpenError::kAccessDenied;
    case EROFS:
      return OpenError::kWriteProtected;
    case ETXTBSY:
    case EBUSY:
      return OpenError::kSharingViolation;
    case ENOENT:
    case ENOTDIR:
      return OpenError::kPathNotFound;
    case ENXIO:
    case ENODEV:
      return OpenError::kNoDevice;
    case ENAMETOOLONG:
    case EILSEQ:
      return OpenError::kBadName;
    default:
      return OpenError::kOther;
  }
}

// Owns one descriptor and closes it when destroyed; info_ is the fstat taken at open, which gives
// the identity and tells a regular file from a device.
class PosixFile : public SystemFile {
 public:
  PosixFile(int fd, const struct stat& info) : fd_(fd), info_(info) {}
  ~PosixFile() override { ::close(fd_); }

  // A read cut short by a signal before any byte came is tried again; 0 means the end of the file,
  // -1 any other refusal.
  std::int64_t read(char* data, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
    }
  }

  // A write may take fewer bytes than asked, so the loop goes on from where the last one stopped:
  // 10 of 30 bytes taken leaves 20 to write from data + 10. A write that takes nothing counts as a
  // refusal.
  bool write(const char* data, std::size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool seek(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
  }

  // Cuts a regular file at the current position, so that whatever lay beyond it is gone; a device
  // reports success without a call.
  bool truncateHere() override {
    if (!S_ISREG(info_.st_mode)) return true;  // devices have no end to set
    off_t here = ::lseek(fd_, 0, SEEK_CUR);
    return here != static_cast<off_t>(-1) && ::ftruncate(fd_, here) == 0;
  }

  // Volume and index come from st_dev and st_ino as they were at open, so two units on one file
  // share both.
  FileIdentity identity() const override {
    FileIdentity id;
    id.known = true;
    id.volume = static_cast<std::uint64_t>(info_.st_dev);
    id.index = static_cast<std::uint64_t>(info_.st_ino);
    return id;
  }

  // Asks the system again on each call, so a file that grew since the open shows its new size; a
  // device or a failed fstat gives 0.
  std::uint64_t size() const override {
    struct stat now;
    if (::fstat(fd_, &now) != 0 || !S_ISREG(now.st_mode)) return 0;
    return static_cast<std::uint64_t>(now.st_size);
  }

 private:
  int fd_;
  struct stat info_;
};

class PosixSystem : public System {
 public:
  // A name that begins with a slash comes back unchanged; any other is joined to the working
  // folder with one slash between. If getcwd fails, the name comes back as given.
  std::string fullPath(const std::string& name) override {
    if (!name.empty() && name[0] == '/') return name;
    std::vector<char> cwd(PATH_MAX + 1);
    if (!::getcwd(cwd.data(), cwd.size())) return name;
    std::string path = cwd.data();
    if (path.back() != '/') path += '/';
    path += name;
    return path.size() > kMaxFullPath ? name : path;
  }

  // The sharing is not used. The open is tried again after a signal; O_CLOEXEC keeps the
  // descriptor from any program this process starts. On failure, *error is set and null is
  // returned.
  std::unique_ptr<SystemFile> open(const std::string& name, Access access, Sharing,
                                   OpenError* error) override {
    int flags = (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC;
    int fd;
    do {
      fd = ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      *error = openErrorOf(errno);
      return nullptr;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      *error = openErrorOf(errno);
      ::close(fd);
      return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {  // as on Windows: a folder cannot be opened as a file
      *error = OpenError::kAccessDenied;
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, info);
  }

  std::string nullDeviceName() const override { return "/dev/null"; }

  bool isRegularFile(const std::string& path) override {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  // Everything up to and including the last slash: "a/b/c.raw" gives "a/b/", and a name without a
  // slash gives an empty string.
  std::string folderPart(const std::string& path) const override {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }

  bool setCurrentDirectory(const std::string& folder) override {
    return ::chdir(folder.c_str()) == 0;
  }
};

}  // namespace

// One PosixSystem serves the whole process; it is made on the first call.
System& platformSystem() {
  static PosixSystem system;
  return system;
}

}  // namespace pelk
