// The one road from the engine to the operating system.
//
// Everything above this interface is free of platform calls. There is one
// implementation per platform (system_posix.cpp, system_win32.cpp) and an
// in-memory fake with fault injection for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system_error.h"

namespace pelk {

// Why the operating system refused to open a file. The line-file layer
// decides on fallbacks from it, turns the final one into an error number,
// and tells the user the cause in plain words.
enum class OpenError {
  kNone,
  kAccessDenied,      // no right to open the file this way, or to make it
  kReadOnlyFile,      // the file refuses changes: read-only mark, immutable flag
  kWriteProtected,    // read-only medium or file system
  kSharingViolation,  // another program holds the file in a conflicting way
  kPathNotFound,      // the file or a folder on the way does not exist
  kNoDevice,          // the drive or device does not exist
  kBadName,           // characters the file system refuses
  kNameTooLong,       // a name or path longer than the system takes
  kFolderInTheWay,    // the name is taken by a folder
  kLinkInTheWay,      // the name is a link (outputs never follow one)
  kNotAFile,          // the name is taken by a device, a pipe or the like
  kTooManyFiles,      // the process may hold no more open files
  kOther,             // anything else
};

// Whether `error` says the name is taken by something else than a file.
inline bool isNotAFile(OpenError error) {
  return error == OpenError::kFolderInTheWay || error == OpenError::kLinkInTheWay ||
         error == OpenError::kNotAFile;
}

// Why the system refused a write or a flush.
enum class WriteRefusal {
  kInterrupted,   // only a signal: the write may be tried again
  kDiskFull,      // no room left on the medium (or in the user's quota)
  kFileTooLarge,  // the file would grow beyond what may be written
  kOther,         // the medium failed or went away, or anything else
};

// What a file is opened as; decides creation, links and locks.
enum class FileRole {
  // The raw file: opened for reading only, and only when it exists. Links
  // are followed: the user chose the name. Anything but a regular file (a
  // folder, a device, a pipe) is refused, and opening can never hang on a
  // pipe.
  kInput,
  // An output file or the log: created empty when missing; otherwise it
  // must be a regular file reached without following a link in the name's
  // last component. Anything else under the name is refused (kNotAFile)
  // without being written, and opening can never hang on a pipe.
  kOutput,
  // The device that swallows every write, by nullDeviceName().
  kNullDevice,
};

enum class Access { kReadWrite, kReadOnly };

// What other programs may do with the file while it stays open. POSIX has
// no share modes; its nearest equivalent is an advisory lock on regular
// files: kOthersRead takes a shared lock when reading and an exclusive one
// when writing, so that two programs meet where Windows would refuse one of
// them with a sharing violation; kOthersReadWrite takes none. Where the file
// system offers no locks, files are opened unlocked.
enum class Sharing { kOthersRead, kOthersReadWrite };

// Identifies a file independently of the name it was opened by, so that two
// names of one file (links, letter case, "." segments) are recognised.
struct FileIdentity {
  bool known = false;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;

  bool sameFileAs(const FileIdentity& other) const {
    return known && other.known && volume == other.volume && index == other.index;
  }
};

// An open file. Reads and writes move one shared position.
class SystemFile {
 public:
  virtual ~SystemFile() = default;

  // Reads up to `size` bytes. Returns the count read, 0 at the end of the
  // file, or -1 when the system refuses the read.
  virtual std::int64_t read(char* data, std::size_t size) = 0;

  // Writes `size` bytes at the position and returns how many reached the
  // file: `size`, or fewer when the system refused the rest (a full disk, a
  // file size limit). Nothing is buffered in user space. Inline, so that a
  // line whose one system write takes it whole returns straight to the caller:
  // the engine writes every line this way.
  std::size_t write(const char* data, std::size_t size) {
    std::int64_t first = writeOnce(data, size);
    if (first == static_cast<std::int64_t>(size)) return size;
    return finishWrite(data, size, first);
  }

  // One system write of up to `size` bytes at the position: the count that
  // reached the file, which may be fewer, or -1 when the system refused it.
  virtual std::int64_t writeOnce(const char* data, std::size_t size) = 0;

  // Why the last writeOnce or flush that failed was refused; asked right
  // after it.
  virtual WriteRefusal refusal() const { return WriteRefusal::kOther; }

  // Why the last write() took less than it was given, and what the system
  // said then.
  WriteRefusal writeRefusal() const { return writeRefusal_; }
  const SystemError& writeError() const { return writeError_; }

  // What the system answered to the last call on this file that failed
  // (a read, a write, a seek, a truncate, a flush); asked right after it.
  virtual SystemError lastError() const { return {}; }

  // Moves the position to `offset` bytes from the start of the file.
  virtual bool seek(std::uint64_t offset) = 0;

  // Makes the position the end of the file, dropping what follows it.
  virtual bool truncateHere() = 0;

  virtual FileIdentity identity() const = 0;

  // The size of the file in bytes now; 0 for devices.
  virtual std::uint64_t size() const = 0;

  // Brings everything written so far to the medium, past every cache, and
  // with it the file's name in its folder when this open created the file:
  // a power cut after it loses none of it. False when the system refuses.
  virtual bool flush() = 0;

  // Whether the open found the file there rather than making it: an output
  // or the log of an earlier split.
  virtual bool existedBefore() const { return false; }

  // Replacing a file that existed: from now on every write, truncate, seek
  // and flush goes to a new, empty file beside it, named by
  // replacementFileName(), while the old one stays as it was and stays held
  // as it was opened. kNone, or why the new file could not be made.
  virtual OpenError beginReplacement() { return OpenError::kOther; }
  // Puts the new file in place of the old one (renamed over it; the folder
  // brought to the medium, or the rename written through): the old one is
  // gone, the name holds the new content. kNone, or why the system refused;
  // the old file is then as it was.
  virtual OpenError finishReplacement() { return OpenError::kNone; }
  // Removes the new file; the old one stays as it was. A replacement neither
  // finished nor abandoned is abandoned when the file is closed.
  virtual void abandonReplacement() {}

  // Asks the system to begin bringing the bytes from `from` up to `to`,
  // written already, to the medium, without waiting for it: a flush later
  // finds less left to do. Only a hint: it returns nothing, and a failure it
  // meets on the way is told by the next flush().
  virtual void startFlush(std::uint64_t /*from*/, std::uint64_t /*to*/) {}

 private:
  // Goes on with a write whose first writeOnce returned `first`.
  std::size_t finishWrite(const char* data, std::size_t size, std::int64_t first);

  WriteRefusal writeRefusal_ = WriteRefusal::kOther;
  SystemError writeError_;
};

// What opening a name as an output would meet, found by looking only.
struct OutputProbe {
  OpenError error = OpenError::kNone;  // what the open would fail with
  bool exists = false;                 // it would open an existing file, not create one
  FileIdentity file;                   // of the existing file
  FileIdentity folder;                 // of the folder the name lands in
};

// What the file system of a folder does with names that differ only in
// letter case.
enum class LetterCase {
  kKept,     // they are different files (ext4)
  kFolded,   // they are one file (FAT, exFAT; NTFS as Windows uses it)
  kUnknown,  // nothing in or around the folder told, and no file was made
};

// System::freeFileSlots() where nothing limits the open files.
constexpr std::uint64_t kNoFileLimit = UINT64_MAX;

class System {
 public:
  virtual ~System() = default;

  // `name` expanded against the current folder; a result longer than 256
  // characters is not used and `name` comes back unchanged.
  virtual std::string fullPath(const std::string& name) = 0;

  // Opens `name` (relative names against the current folder) as `role` says.
  // Never truncates, never appends. On failure returns null and sets
  // `*error`.
  virtual std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                           Sharing sharing, OpenError* error) = 0;

  // The name of the device that swallows every write.
  virtual std::string nullDeviceName() const = 0;

  // kNone when `path` names an existing regular file (not a folder or a
  // device); otherwise why not: kPathNotFound, kNotAFile, kBadName for a
  // name too long, kAccessDenied.
  virtual OpenError probeRegularFile(const std::string& path) = 0;

  // kNone when `path` names an existing folder (links followed); otherwise
  // why not: kPathNotFound, kNotAFile for anything else under the name,
  // kBadName, kNameTooLong, kAccessDenied.
  virtual OpenError probeFolder(const std::string& path) = 0;

  // The folder part of `path`, up to and including its last separator, or
  // "" when it has none.
  virtual std::string folderPart(const std::string& path) const = 0;

  // The name of `name` in `folder` ("" for the current one): the two joined
  // by the platform's separator.
  virtual std::string nameInFolder(const std::string& folder, const std::string& name) const = 0;

  // The full path of an output or the log named `name` (in a folder or
  // not), as messages show it: its folder's full path as the system gives
  // the current folder's when it is that folder (links resolved), then its
  // last component; that component alone when the result would be longer
  // than 256 characters.
  virtual std::string outputFullPath(const std::string& name) = 0;

  // Makes the folder `path`, whose parent exists; kNone when it was made,
  // else why not (kFolderInTheWay when something is there already).
  virtual OpenError makeFolder(const std::string& path) = 0;

  // What open(name, FileRole::kOutput, access, sharing) would meet, found
  // without creating anything or opening anything for writing. Where only
  // trying would tell (may a new file be made in a folder that looks
  // writable? may a file be written that another program only reads?) the
  // open is taken to succeed. An existing file is glanced at for a moment,
  // as the open would hold it.
  virtual OutputProbe probeOutput(const std::string& name, Access access, Sharing sharing) = 0;

  // kNone when a new file may be made in `folder` ("" for the current one),
  // else why not: the check probeOutput() makes of a name not there yet.
  // Windows tells a folder that refuses new files by rights or through its
  // medium only when asked to make one (under Wine, a Unix folder's refusal
  // shows no other way): there an empty hidden file is made and deleted at
  // once. Nothing else is created, and nothing that exists is touched.
  virtual OpenError probeNewFile(const std::string& folder) = 0;

  // What the file system of the existing folder `folder` does with letter
  // case, found by asking it rather than known from the platform: a name is
  // looked up in the other letter case. First an entry of the folder; then
  // the folder itself in its parent, when both lie on one volume; and where
  // neither tells (an empty card, its folder the root of the volume), only
  // when `mayMakeFile`, an empty file made under a new name, looked up and
  // removed at once. Nothing else is made or changed.
  virtual LetterCase letterCaseOf(const std::string& folder, bool mayMakeFile) = 0;

  // The file name a method or line `key` gives, as UTF-8 like every name
  // here: its bytes read as the system has always read them in a name
  // (unchanged on POSIX, in the ANSI code page on Windows).
  virtual std::string fileNameOfKey(std::string_view key) const = 0;

  // How many more files open() could open now before the process's limit
  // refuses one (kTooManyFiles); kNoFileLimit where the system sets none
  // that a split could reach.
  virtual std::uint64_t freeFileSlots() = 0;

  // How many files the process may hold open at once, or kNoFileLimit.
  virtual std::uint64_t openFileLimit() = 0;

  // Removes from `folder` ("" for the current one) every file that a
  // replacement left behind (replacementFileName()) and that no split holds
  // any more: what a split that was killed before it finished left.
  virtual void removeLeftoverReplacements(const std::string& folder) = 0;

  // What the system answered to the last call here that failed or found a
  // refusal (an open, a probe, making a folder); asked right after it.
  // Nothing (code 0) where Pelk itself refused, e.g. a folder under an
  // output's name.
  virtual SystemError lastError() const { return {}; }

  // The user's request to stop, once watchStopRequests() has made one stop
  // the split instead of ending the process: 0 while none came, otherwise
  // the number of the signal that asked (SIGINT's, 2, for every console
  // event on Windows). A split looks at it between two blocks.
  virtual int stopSignal() { return 0; }
};

// The name of the file that holds the new content of the file `fileName`
// while a split replaces it: one that no output, no log and no raw file of
// a receiver has (hidden where a leading dot hides a file).
std::string replacementFileName(const std::string& fileName);
// Whether `fileName` is such a name, and the name of the file it replaces.
bool isReplacementFileName(const std::string& fileName);
std::string replacedFileName(const std::string& replacementFileName);

// The running platform's implementation; lives for the whole process.
System& platformSystem();

// The first thing every program of ours does. Standard input, output and
// error that were closed are opened on the null device, so that no file
// opened later can take their place and receive what is meant for them.
// Signals that would end the process on a failed write (a closed pipe, a
// file size limit) are ignored: such writes fail and are reported instead.
void prepareProcess();

// From now on the user's requests to end the program (POSIX: SIGINT,
// SIGTERM, SIGHUP; Windows: Ctrl+C, Ctrl+Break, the console closing) no
// longer end it: the first is noted for platformSystem().stopSignal(), and
// the split stops between two blocks, its files whole. A second request
// ends the process at once, as the user insists. When the console closes,
// Windows ends the process as soon as the handler returns: the handler
// waits a few seconds, for the program to finish its stop and exit.
void watchStopRequests();

// The program's arguments after its name, as UTF-8 text on every platform.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The raw files that `files`, as typed, name. Windows' shells hand a
// wildcard on as it was typed, and cmd users expect the program to expand
// it: there a FILE whose last component holds * or ?, and that names nothing
// as it is, stands for the files (not folders) the file system matches with
// it, in the order Explorer shows them (letters in any case, digits by their
// value), each with the pattern's folder part. A pattern that matches
// nothing is put in `*unmatched` and `files` come back as they were. On
// POSIX the shell has expanded them: they come back as they are.
std::vector<std::string> expandWildcards(const std::vector<std::string>& files,
                                         std::string* unmatched);

// `name` with its letters in one case, as a file system that folds letter
// case pairs them (all of Unicode's letters that have a case, not only A to
// Z): names are one there when these are equal.
std::string nameInAnyCase(const std::string& name);

inline bool sameNameInAnyCase(const std::string& a, const std::string& b) {
  return a == b || nameInAnyCase(a) == nameInAnyCase(b);
}

// Whether paths past MAX_PATH (260 characters) work only where the system
// has long paths switched on: true on Windows, whose refusal of such a path
// the user can mend there.
bool longPathsNeedSwitchingOn();

// Writes UTF-8 `text` to `stream`, standard output or standard error, so
// that every name in it reads as the user typed it. On POSIX the bytes go
// out unchanged. On Windows a console receives the text in UTF-16; a pipe or
// a file receives it in the ANSI code page when every character of it has a
// byte there (so ASCII text and names of that code page come out as they
// always have), and in UTF-8 otherwise. False when not all of it was written.
bool writeStandardText(std::FILE* stream, const std::string& text);

// How many characters a path has, as the window's limit on the raw file's
// path counts them: its bytes on POSIX, where names are bytes; its UTF-16
// units on Windows, as the system's own limits on paths count. (Columns on
// a terminal are another count: pelk-split's displayColumns.)
std::size_t textWidth(const std::string& text);

// The shell a user of the platform types commands into: a POSIX shell, or
// Windows' cmd (PowerShell reads a path quoted for cmd alike).
enum class CommandShell { kPosix, kCmd };
CommandShell platformShell();

// Whether `argument` asks for a program's help in the platform's own way:
// "/?" on Windows. On POSIX a slash begins a path, never an option.
bool asksForHelp(const std::string& argument);

// Whether standard error is a terminal (a console on Windows), where a line
// can be drawn over again.
bool standardErrorIsTerminal();

// The width in columns of the terminal standard error is, as it is now
// (the user may resize it at any time); 0 when it is no terminal or does
// not say.
int standardErrorColumns();

// Blanks standard error's terminal from the cursor to the end of the screen,
// the cursor staying where it is. Whatever was written to standard error
// must be out first.
void eraseStandardErrorToEnd();

}  // namespace pelk
