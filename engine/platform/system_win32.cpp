// Windows implementation of the system interface.
//
// Files are opened with CreateFileW and OPEN_ALWAYS (open-or-create, never
// truncating); all offsets are 64-bit, so files beyond 4 GiB work. Names are
// UTF-8 up to the W calls: text_win32 converts them there, and only there.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "letter_case.h"
#include "system.h"
#include "text_win32.h"

namespace pelk {

namespace {

using win32::utf16;
using win32::utf8;
using win32::widePath;

constexpr std::size_t kMaxFullPath = 256;
// ReadFile and WriteFile take 32-bit sizes; larger requests go in pieces.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Every console event that asks to stop counts as SIGINT does on POSIX, so
// that a stopped call ends with 130 everywhere.
constexpr int kInterruptSignal = 2;
// Windows gives a process about five seconds after its console closes.
constexpr DWORD kCloseWaitMilliseconds = 4000;

// The first request to stop, set by the console's handler thread.
std::atomic<int> stopSignalSeen{0};

BOOL WINAPI noteStopRequest(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;  // log-off and shut-down: the system's default
  }
  if (stopSignalSeen.exchange(kInterruptSignal) != 0) {
    // The user insists: end now. Every file holds whole lines all the same.
    TerminateProcess(GetCurrentProcess(), 128 + kInterruptSignal);
  }
  // The process ends when this returns after the console closed: wait for
  // the split to finish its stop and the program to exit, which ends this
  // thread with it.
  if (event == CTRL_CLOSE_EVENT) Sleep(kCloseWaitMilliseconds);
  return TRUE;
}

OpenError openErrorOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return OpenError::kAccessDenied;
    case ERROR_WRITE_PROTECT:
      return OpenError::kWriteProtected;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OpenError::kSharingViolation;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OpenError::kPathNotFound;
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return OpenError::kNoDevice;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return OpenError::kBadName;
    case ERROR_FILENAME_EXCED_RANGE:
      return OpenError::kNameTooLong;
    case ERROR_CANT_ACCESS_FILE:  // a link that cannot be followed
      return OpenError::kLinkInTheWay;
    case ERROR_TOO_MANY_OPEN_FILES:
      return OpenError::kTooManyFiles;
    default:
      return OpenError::kOther;
  }
}

// The names of the codes a file call can answer with, as the system's
// headers spell them.
struct ErrorName {
  DWORD code;
  const char* name;
};

const ErrorName kErrorNames[] = {
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
    {ERROR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES"},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
    {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"},
    {ERROR_INVALID_DRIVE, "ERROR_INVALID_DRIVE"},
    {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT"},
    {ERROR_BAD_UNIT, "ERROR_BAD_UNIT"},
    {ERROR_NOT_READY, "ERROR_NOT_READY"},
    {ERROR_CRC, "ERROR_CRC"},
    {ERROR_SEEK, "ERROR_SEEK"},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT"},
    {ERROR_READ_FAULT, "ERROR_READ_FAULT"},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE"},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
    {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION"},
    {ERROR_HANDLE_DISK_FULL, "ERROR_HANDLE_DISK_FULL"},
    {ERROR_NOT_SUPPORTED, "ERROR_NOT_SUPPORTED"},
    {ERROR_BAD_NETPATH, "ERROR_BAD_NETPATH"},
    {ERROR_DEV_NOT_EXIST, "ERROR_DEV_NOT_EXIST"},
    {ERROR_NETNAME_DELETED, "ERROR_NETNAME_DELETED"},
    {ERROR_BAD_NET_NAME, "ERROR_BAD_NET_NAME"},
    {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS"},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
    {ERROR_DISK_FULL, "ERROR_DISK_FULL"},
    {ERROR_INVALID_NAME, "ERROR_INVALID_NAME"},
    {ERROR_BAD_PATHNAME, "ERROR_BAD_PATHNAME"},
    {ERROR_ALREADY_EXISTS, "ERROR_ALREADY_EXISTS"},
    {ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE"},
    {ERROR_FILE_TOO_LARGE, "ERROR_FILE_TOO_LARGE"},
    {ERROR_DIRECTORY, "ERROR_DIRECTORY"},
    {ERROR_PIPE_BUSY, "ERROR_PIPE_BUSY"},
    {665, "ERROR_FILE_SYSTEM_LIMITATION"},  // not in every SDK's headers
    {ERROR_DEVICE_NOT_CONNECTED, "ERROR_DEVICE_NOT_CONNECTED"},
    {1295, "ERROR_DISK_QUOTA_EXCEEDED"},
    {ERROR_CANT_ACCESS_FILE, "ERROR_CANT_ACCESS_FILE"},
};

// What the system said with `code`, a GetLastError() value: its name and
// its own message, without the line end and full stop it ends with.
SystemError systemErrorOf(DWORD code) {
  SystemError error;
  if (code == ERROR_SUCCESS) return error;
  error.code = static_cast<int>(code);
  error.name = "error " + std::to_string(code);
  for (const ErrorName& known : kErrorNames) {
    if (known.code == code) error.name = known.name;
  }
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length > 0 && text) {
    std::wstring message(text, length);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L' ' || message.back() == L'.')) {
      message.pop_back();
    }
    error.text = utf8(message);
  }
  if (text) LocalFree(text);
  return error;
}

// No file system of Windows takes a name of more than 255 characters in
// one folder; Windows tells a longer one apart from a missing file only
// while the whole path is short.
bool hasOverlongComponent(const std::string& path) {
  std::wstring wide = utf16(path);
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = wide.find_first_of(L"\\/", begin);
    if ((end == std::wstring::npos ? wide.size() : end) - begin > 255) return true;
    if (end == std::wstring::npos) return false;
    begin = end + 1;
  }
}

// openErrorOf(error) for an open or a look at `name`.
OpenError openErrorOf(DWORD error, const std::string& name) {
  OpenError result = openErrorOf(error);
  bool unclear = result == OpenError::kPathNotFound || result == OpenError::kBadName;
  return unclear && hasOverlongComponent(name) ? OpenError::kNameTooLong : result;
}

// Windows reports a drive that does not exist as a missing folder (Wine as
// a missing file): look at the drive of the name's full path.
bool onMissingDrive(const std::string& name) {
  std::wstring path = utf16(platformSystem().fullPath(name));
  if (path.size() < 3 || path[1] != L':') return false;
  const wchar_t root[] = {path[0], L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR;
}

// A path in the device namespace, such as \\.\CON.
bool isDevicePath(const std::wstring& path) {
  return path.rfind(L"\\\\.\\", 0) == 0;
}

// Whether Windows reads `wide` as a device (CON.raw, NUL.x, CONIN$): its
// full path is then the device's (\\.\CON), though it was not written so.
bool readAsDevice(const std::wstring& wide) {
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  std::vector<wchar_t> path(needed);
  DWORD length = GetFullPathNameW(wide.c_str(), needed, path.data(), nullptr);
  if (length == 0 || length >= needed) return false;
  return isDevicePath(std::wstring(path.data(), length)) && !isDevicePath(wide);
}

WriteRefusal refusalOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return WriteRefusal::kDiskFull;
    case ERROR_FILE_TOO_LARGE:
      return WriteRefusal::kFileTooLarge;
    default:
      return WriteRefusal::kOther;
  }
}

// What the attributes say takes a name, if not a plain file: kNone for a
// plain file.
OpenError notAFile(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return OpenError::kLinkInTheWay;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return OpenError::kFolderInTheWay;
  return OpenError::kNone;
}

// kNone for a file on a disk that is neither a folder nor a link (reparse
// point); otherwise what it is.
OpenError notAFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
    return OpenError::kNotAFile;
  }
  return notAFile(info.dwFileAttributes);
}

// kNone when `name` is missing or a plain file.
OpenError notAFile(const std::string& name) {
  DWORD attributes = GetFileAttributesW(widePath(name).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? OpenError::kNone : notAFile(attributes);
}

// Windows refuses to open a read-only file for writing, and a folder as a
// file, with the same error as a file it may not be opened at all: the
// attributes tell them apart.
OpenError accessDeniedCause(const std::string& name) {
  DWORD attributes = GetFileAttributesW(widePath(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenError::kAccessDenied;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return OpenError::kFolderInTheWay;
  return attributes & FILE_ATTRIBUTE_READONLY ? OpenError::kReadOnlyFile : OpenError::kAccessDenied;
}

FileIdentity identityOf(HANDLE handle) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return id;
  id.known = true;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return id;
}

FileIdentity folderIdentity(const std::string& folder) {
  HANDLE handle = CreateFileW(widePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileIdentity();
  FileIdentity id = identityOf(handle);
  CloseHandle(handle);
  return id;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

// Calls `take` with the name of each entry of `folder` (not "." and "..")
// until it returns true; whether one did.
template <typename Take>
bool anyEntry(const std::string& folder, Take take) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(widePath(inFolder(folder, "*")).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool taken = false;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") taken = take(utf8(name));
  } while (!taken && FindNextFileW(search, &found));
  FindClose(search);
  return taken;
}

// The identity of what takes `path`, a link not followed; unknown when
// nothing can be opened there.
FileIdentity entryIdentity(const std::string& path) {
  HANDLE handle =
      CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileIdentity();
  FileIdentity id = identityOf(handle);
  CloseHandle(handle);
  return id;
}

// What looking `name`, which is there, up in the other letter case tells of
// `folder`. Two identities are two files only where the folder lists both
// names (under Wine a FUSE file system numbers a file anew for each
// spelling; a folder that folds letter case cannot hold both).
LetterCase letterCaseOfEntry(const std::string& folder, const std::string& name) {
  std::string other = otherLetterCase(name);
  if (other.empty()) return LetterCase::kUnknown;
  FileIdentity entry = entryIdentity(inFolder(folder, name));
  if (!entry.known) return LetterCase::kUnknown;
  if (GetFileAttributesW(widePath(inFolder(folder, other)).c_str()) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LetterCase::kKept
                                                                          : LetterCase::kUnknown;
  }
  if (entry.sameFileAs(entryIdentity(inFolder(folder, other)))) return LetterCase::kFolded;
  int listed = 0;
  anyEntry(folder, [&](const std::string& each) {
    listed += each == name || each == other;
    return listed == 2;
  });
  return listed == 2 ? LetterCase::kKept : LetterCase::kFolded;
}

// What `folder`'s own name tells in its parent, when both lie on one volume.
LetterCase letterCaseInParent(const std::string& folder) {
  std::wstring wide = utf16(folder);
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return LetterCase::kUnknown;
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetFullPathNameW(wide.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return LetterCase::kUnknown;
  std::string path = utf8(std::wstring(buffer.data(), length));
  while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
    path.pop_back();
  std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos || separator + 1 == path.size()) return LetterCase::kUnknown;
  std::string parent = path.substr(0, separator + 1);
  FileIdentity self = folderIdentity(path);
  FileIdentity above = folderIdentity(parent);
  if (!self.known || !above.known || self.volume != above.volume) return LetterCase::kUnknown;
  return letterCaseOfEntry(parent, path.substr(separator + 1));
}

// What an empty hidden file made in `folder` tells; deleted when its handle
// closes, before this returns. kUnknown when none can be made.
LetterCase letterCaseOfProbeFile(const std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = letterCaseProbeName(GetCurrentProcessId(), attempt);
    HANDLE handle = CreateFileW(
        widePath(inFolder(folder, name)).c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return LetterCase::kUnknown;
    }
    LetterCase told = letterCaseOfEntry(folder, name);
    CloseHandle(handle);
    return told;
  }
  return LetterCase::kUnknown;
}

// probeOutput() of an existing file: the read-only attribute stands for
// write permission; a read with the open's sharing meets a program that
// writes the file.
void probeExistingOutput(const std::string& name, DWORD attributes, Access access, Sharing sharing,
                         OutputProbe* probe, SystemError* said) {
  if (access == Access::kReadWrite && (attributes & FILE_ATTRIBUTE_READONLY)) {
    probe->error = OpenError::kReadOnlyFile;
    return;
  }
  DWORD share = FILE_SHARE_READ | (sharing == Sharing::kOthersReadWrite ? FILE_SHARE_WRITE : 0);
  HANDLE handle = CreateFileW(widePath(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    *said = systemErrorOf(code);
    probe->error = openErrorOf(code, name);
    return;
  }
  probe->error = notAFile(handle);
  if (probe->error == OpenError::kNone) probe->file = identityOf(handle);
  CloseHandle(handle);
}

// The name `path` would have if it were in the same folder under
// `fileName`.
std::string besideIt(const std::string& path, const std::string& fileName) {
  std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? fileName : path.substr(0, separator + 1) + fileName;
}

std::string lastComponent(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

class Win32File : public SystemFile {
 public:
  // `name`: as opened; `existed`: an output or the log found there.
  Win32File(HANDLE handle, std::string name, bool existed)
      : handle_(handle),
        isDisk_(GetFileType(handle) == FILE_TYPE_DISK),
        name_(std::move(name)),
        existed_(existed) {}
  ~Win32File() override {
    abandonReplacement();
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool existedBefore() const override { return existed_; }

  // The new file is shared for reading only, as the old one is: a second
  // split meets it, and no sweep can delete it while it is written. One a
  // split that was killed left is emptied and taken over.
  OpenError beginReplacement() override {
    std::string path = besideIt(name_, replacementFileName(lastComponent(name_)));
    HANDLE made =
        CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (made == INVALID_HANDLE_VALUE) return openErrorOf(GetLastError(), path);
    original_ = handle_;
    handle_ = made;
    replacementPath_ = path;
    return OpenError::kNone;
  }

  // Windows renames over a file only when nobody holds it: the old file is
  // let go first. The rename is written through before it returns.
  OpenError finishReplacement() override {
    if (original_ == INVALID_HANDLE_VALUE) return OpenError::kNone;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    CloseHandle(original_);
    original_ = INVALID_HANDLE_VALUE;
    std::wstring from = widePath(replacementPath_);
    if (MoveFileExW(from.c_str(), widePath(name_).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      replacementPath_.clear();
      return OpenError::kNone;
    }
    DWORD code = GetLastError();
    DeleteFileW(from.c_str());
    replacementPath_.clear();
    SetLastError(code);  // for lastError()
    // Denied access to a file that is not read-only: another program has it.
    if (code == ERROR_ACCESS_DENIED && accessDeniedCause(name_) == OpenError::kAccessDenied) {
      return OpenError::kSharingViolation;
    }
    return code == ERROR_ACCESS_DENIED ? accessDeniedCause(name_) : openErrorOf(code, name_);
  }

  void abandonReplacement() override {
    if (original_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);
    DeleteFileW(widePath(replacementPath_).c_str());
    handle_ = original_;
    original_ = INVALID_HANDLE_VALUE;
    replacementPath_.clear();
  }

  std::int64_t read(char* data, std::size_t size) override {
    if (handle_ == INVALID_HANDLE_VALUE) return -1;
    DWORD got = 0;
    if (!ReadFile(handle_, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got, nullptr)) {
      return -1;
    }
    return got;
  }

  // One WriteFile for every line a caller could write; only a piece beyond
  // a gigabyte takes a second call.
  std::int64_t writeOnce(const char* data, std::size_t size) override {
    DWORD written = 0;
    BOOL ok = WriteFile(handle_, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &written,
                        nullptr);
    return ok || written > 0 ? static_cast<std::int64_t>(written) : -1;
  }

  WriteRefusal refusal() const override { return refusalOf(GetLastError()); }
  SystemError lastError() const override { return systemErrorOf(GetLastError()); }

  bool seek(std::uint64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) != 0;
  }

  // The null device and other character devices have no end to set.
  bool truncateHere() override { return !isDisk_ || SetEndOfFile(handle_) != 0; }

  FileIdentity identity() const override { return isDisk_ ? identityOf(handle_) : FileIdentity(); }

  std::uint64_t size() const override {
    LARGE_INTEGER size;
    if (!isDisk_ || !GetFileSizeEx(handle_, &size)) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  // Also writes the file's entry in its folder. A file put in place of
  // another is on the medium already, and let go.
  bool flush() override {
    return !isDisk_ || handle_ == INVALID_HANDLE_VALUE || FlushFileBuffers(handle_) != 0;
  }

 private:
  HANDLE handle_;
  bool isDisk_;
  std::string name_;
  bool existed_;
  // While a replacement runs: the old file, held as it was opened, and the
  // new file's name (handle_ is the new file).
  HANDLE original_ = INVALID_HANDLE_VALUE;
  std::string replacementPath_;
};

class Win32System : public System {
 public:
  std::string fullPath(const std::string& name) override { return expanded(name, false); }

  // GetFullPathNameW makes a folder's path full as the current folder's is
  // kept: "." and ".." taken out, no link followed. A result too long is
  // named by its last component alone, as it is beside the current folder.
  std::string outputFullPath(const std::string& name) override { return expanded(name, true); }

  // `name` expanded against the current folder; when the result is longer
  // than 256 characters, `name` itself or, with `lastWhenLong`, its last
  // component.
  std::string expanded(const std::string& name, bool lastWhenLong) {
    // No Windows path holds a NUL; a name that does (a key the registry
    // refuses) is expanded up to it, so that the message shows all of it.
    std::size_t nul = name.find('\0');
    if (nul != std::string::npos) return expandedUpTo(name, nul);
    std::wstring wide = utf16(name);
    DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return name;
    std::vector<wchar_t> path(needed);
    DWORD length = GetFullPathNameW(wide.c_str(), needed, path.data(), nullptr);
    if (length == 0 || length >= needed) return name;
    if (length > kMaxFullPath) return lastWhenLong ? name.substr(folderPart(name).size()) : name;
    std::wstring full(path.data(), length);
    // A name that Windows reads as a device (CON, NUL.x, CONIN$) expands to
    // the device (\\.\CON), which is no place the user knows: it is named in
    // its folder, as any other name is.
    if (isDevicePath(full) && !isDevicePath(wide)) {
      return expandedUpTo(name, folderPart(name).size());
    }
    return utf8(full);
  }

  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override {
    last_ = SystemError();
    // A folder or a link under an output's name is refused before it is
    // opened; the open itself does not follow a link either.
    if (role == FileRole::kOutput) {
      *error = notAFile(name);
      if (*error != OpenError::kNone) return nullptr;
    }
    DWORD desired = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
    DWORD share = FILE_SHARE_READ | (sharing == Sharing::kOthersReadWrite ? FILE_SHARE_WRITE : 0);
    // The raw file is opened only when it exists, and what is not a file on
    // a disk is refused below. Opening never waits: a named pipe without a
    // free instance fails at once (ERROR_PIPE_BUSY).
    DWORD creation = role == FileRole::kInput ? OPEN_EXISTING : OPEN_ALWAYS;
    DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (role == FileRole::kOutput ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle =
        CreateFileW(widePath(name).c_str(), desired, share, nullptr, creation, flags, nullptr);
    const bool existed = role == FileRole::kOutput && GetLastError() == ERROR_ALREADY_EXISTS;
    if (handle == INVALID_HANDLE_VALUE) {
      *error = refused(GetLastError(), name);
      if (*error == OpenError::kPathNotFound && onMissingDrive(name)) *error = OpenError::kNoDevice;
      if (*error == OpenError::kAccessDenied) *error = accessDeniedCause(name);
      return nullptr;
    }
    auto file = std::make_unique<Win32File>(handle, name, existed);
    if (role != FileRole::kNullDevice) {
      *error = notAFile(handle);
      if (*error != OpenError::kNone) return nullptr;
    }
    return file;
  }

  std::string nullDeviceName() const override { return "NUL"; }

  // Devices such as NUL or COM1 have attributes too: ask the open handle.
  OpenError probeRegularFile(const std::string& path) override {
    last_ = SystemError();
    // Wine refuses to open some of them at all: known by name, they are
    // still no regular file.
    if (readAsDevice(utf16(path))) return OpenError::kNotAFile;
    HANDLE handle = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return refused(GetLastError(), path);
    OpenError error = notAFile(handle);
    CloseHandle(handle);
    if (error != OpenError::kNone) return error;
    // A file that is there may still refuse to be read: only an open tells.
    handle = CreateFileW(widePath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return refused(GetLastError(), path);
    CloseHandle(handle);
    return OpenError::kNone;
  }

  OpenError probeFolder(const std::string& path) override {
    last_ = SystemError();
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return refused(GetLastError(), path);
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? OpenError::kNone : OpenError::kNotAFile;
  }

  std::string folderPart(const std::string& path) const override {
    std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  }

  std::string nameInFolder(const std::string& folder, const std::string& name) const override {
    if (folder.empty()) return name;
    char last = folder.back();
    return last == '\\' || last == '/' || (folder.size() == 2 && last == ':')
               ? folder + name
               : folder + "\\" + name;
  }

  OpenError makeFolder(const std::string& path) override {
    last_ = SystemError();
    if (CreateDirectoryW(widePath(path).c_str(), nullptr)) return OpenError::kNone;
    DWORD error = GetLastError();
    OpenError refusal = refused(error, path);
    return error == ERROR_ALREADY_EXISTS ? OpenError::kFolderInTheWay : refusal;
  }

  OutputProbe probeOutput(const std::string& name, Access access, Sharing sharing) override {
    last_ = SystemError();
    OutputProbe probe;
    std::string folder = folderPart(name);
    probe.folder = folderIdentity(folder.empty() ? "." : folder);
    DWORD attributes = GetFileAttributesW(widePath(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      // A missing file: that the folder takes a new one is assumed.
      DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) {
        probe.error = refused(error, name);
        if (probe.error == OpenError::kPathNotFound && onMissingDrive(name)) {
          probe.error = OpenError::kNoDevice;
        }
      }
      return probe;
    }
    probe.error = notAFile(attributes);
    if (probe.error != OpenError::kNone) return probe;
    probe.exists = true;
    probeExistingOutput(name, attributes, access, sharing, &probe, &last_);
    return probe;
  }

  // Only making a file tells: a folder's rights, a write-protected card and a
  // read-only share all let the folder be looked at and opened. The trial
  // file is hidden, empty and deleted when its handle closes.
  OpenError probeNewFile(const std::string& folder) override {
    last_ = SystemError();
    std::string base = folder.empty() ? std::string(".\\") : folder;
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    const std::string stem = "Pelk-" + std::to_string(GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = base + stem + std::to_string(attempt) + ".tmp";
      HANDLE handle = CreateFileW(
          widePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return OpenError::kNone;
      }
      DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return refused(error, name);
      }
    }
    return OpenError::kOther;
  }

  // A split that runs holds its new files without letting anybody delete
  // them: only a leftover is deleted.
  void removeLeftoverReplacements(const std::string& folder) override {
    std::string pattern = nameInFolder(folder, replacementFileName("*"));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widePath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> leftovers;
    do {
      std::string name = utf8(found.cFileName);
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isReplacementFileName(name)) {
        leftovers.push_back(name);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::string& leftover : leftovers)
      DeleteFileW(widePath(nameInFolder(folder, leftover)).c_str());
  }

  LetterCase letterCaseOf(const std::string& folder, bool mayMakeFile) override {
    LetterCase told = LetterCase::kUnknown;
    anyEntry(folder, [&](const std::string& name) {
      told = letterCaseOfEntry(folder, name);
      return told != LetterCase::kUnknown;
    });
    if (told == LetterCase::kUnknown) told = letterCaseInParent(folder);
    if (told == LetterCase::kUnknown && mayMakeFile) told = letterCaseOfProbeFile(folder);
    return told;
  }

  // The A calls read a key's bytes in the ANSI code page; so does this, and
  // every key keeps the file name it has always had.
  std::string fileNameOfKey(std::string_view key) const override {
    return utf8(win32::ansiToUtf16(std::string(key)));
  }

  // Handles are limited only by memory, far beyond what a split opens.
  std::uint64_t freeFileSlots() override { return kNoFileLimit; }
  std::uint64_t openFileLimit() override { return kNoFileLimit; }

  int stopSignal() override { return stopSignalSeen.load(std::memory_order_relaxed); }

  SystemError lastError() const override { return last_; }

 private:
  // What `code` means for an open or a look at `name`, noted as the
  // system's last answer.
  OpenError refused(DWORD code, const std::string& name) {
    last_ = systemErrorOf(code);
    return openErrorOf(code, name);
  }

  // `name` with its first `at` bytes expanded and the rest as it is: the
  // first part is expanded with a plain name in place of the rest.
  std::string expandedUpTo(const std::string& name, std::size_t at) {
    std::string stand = name.substr(0, at) + "_";
    std::string head = fullPath(stand);
    if (head == stand) return name;
    std::string path = head.substr(0, head.size() - 1) + name.substr(at);
    return utf16(path).size() > kMaxFullPath ? name : path;
  }

  SystemError last_;
};

}  // namespace

System& platformSystem() {
  static Win32System system;
  return system;
}

// Nothing to do: a handle that Windows hands out is never a standard
// stream's, and a failed write raises no signal.
void prepareProcess() {}

void watchStopRequests() {
  // A process started with Ctrl+C ignored (a new process group) keeps
  // ignoring it, as on POSIX; Ctrl+Break and the console closing still come.
  SetConsoleCtrlHandler(noteStopRequest, TRUE);
}

namespace {

// The folder part a pattern's matches keep: up to its last separator, or
// its drive alone ("E:*.raw" matches in E:'s current folder).
std::string patternFolder(const std::string& pattern) {
  std::size_t separator = pattern.find_last_of("\\/");
  if (separator != std::string::npos) return pattern.substr(0, separator + 1);
  return pattern.size() >= 2 && pattern[1] == ':' ? pattern.substr(0, 2) : std::string();
}

bool hasWildcard(const std::string& pattern) {
  return pattern.find_first_of("*?", patternFolder(pattern).size()) != std::string::npos;
}

// Explorer's order, which StrCmpLogicalW gives: letters in any case, digits
// by their value (rx9 before rx10). Windows 7 and later give it in
// kernel32, with SORT_DIGITSASNUMBERS; names it takes for equal ("rx01",
// "rx1") by their UTF-16 units, so that the order is one.
bool beforeInExplorer(const std::wstring& a, const std::wstring& b) {
  int order = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE | SORT_DIGITSASNUMBERS,
                              a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), nullptr, nullptr, 0);
  if (order == 0) {
    order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                 static_cast<int>(b.size()), TRUE);
  }
  return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
}

// The names of the files `pattern` matches in its folder, in Explorer's
// order. The file system matches as cmd's commands do, short 8.3 names
// included.
std::vector<std::wstring> filesMatching(const std::string& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(widePath(pattern).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), beforeInExplorer);
  return names;
}

}  // namespace

std::vector<std::string> expandWildcards(const std::vector<std::string>& files,
                                         std::string* unmatched) {
  std::vector<std::string> expanded;
  for (const std::string& file : files) {
    if (!hasWildcard(file) ||
        GetFileAttributesW(widePath(file).c_str()) != INVALID_FILE_ATTRIBUTES) {
      expanded.push_back(file);
      continue;
    }
    std::vector<std::wstring> names = filesMatching(file);
    if (names.empty()) {
      *unmatched = file;
      return files;
    }
    for (const std::wstring& name : names)
      expanded.push_back(patternFolder(file) + utf8(name));
  }
  return expanded;
}

// A to Z without a call: most names hold no other letter. The others by the
// invariant locale's upper case, which is the same for every user.
std::string nameInAnyCase(const std::string& name) {
  bool ascii = std::all_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  }
  std::wstring wide = utf16(name);
  int size = static_cast<int>(wide.size());
  int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), size, nullptr, 0,
                             nullptr, nullptr, 0);
  if (needed <= 0) return name;
  std::wstring upper(static_cast<std::size_t>(needed), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), size, upper.data(), needed,
                nullptr, nullptr, 0);
  return utf8(upper);
}

// argv holds the arguments in the ANSI code page, where a letter outside
// it is already lost: the command line itself is UTF-16.
std::vector<std::string> commandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i)
    arguments.push_back(utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool writeStandardText(std::FILE* stream, const std::string& text) {
  HANDLE console = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) {
    std::string ansi;
    const std::string& bytes = win32::utf16ToAnsi(utf16(text), &ansi) ? ansi : text;
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  }
  // What the stream holds goes out first, in its order.
  if (std::fflush(stream) != 0) return false;
  std::wstring wide = utf16(text);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1u << 14));
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

std::size_t textWidth(const std::string& text) {
  return utf16(text).size();
}

bool longPathsNeedSwitchingOn() {
  return true;
}

CommandShell platformShell() {
  return CommandShell::kCmd;
}

bool asksForHelp(const std::string& argument) {
  return argument == "/?";
}

// A console handle has a console mode; a pipe or a file has none.
bool standardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// The visible window of the console, not its buffer, which is often
// wider.
int standardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

// Consoles before Windows 10 know no escape sequences: the cells are
// blanked through the console itself.
void eraseStandardErrorToEnd() {
  HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  // To the foot of the visible window: the buffer below it holds nothing.
  int rows = info.srWindow.Bottom - info.dwCursorPosition.Y + 1;
  if (rows < 1) rows = 1;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(rows) -
                static_cast<DWORD>(info.dwCursorPosition.X);
  DWORD done = 0;
  FillConsoleOutputCharacterA(console, ' ', cells, info.dwCursorPosition, &done);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, info.dwCursorPosition, &done);
}

}  // namespace pelk
