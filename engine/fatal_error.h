// The one error type of the engine: a file operation that failed.
//
// Every failure of the line-file layer is fatal. It travels up as a
// FatalError made from its cause and its subject (what failed: the raw file,
// an output, the log, ...), with the unit and the file's full path that the
// severe line shows and what the system answered; each front end shows it
// and ends the process with the cause's error number as status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "system_error.h"
#include "units.h"

namespace pelk {

// Error numbers; each has its fixed message text (see FatalError::message).
enum ErrorNumber : int {
  kErrPermissionDenied = 9,
  kErrBackspace = 23,
  kErrFileNotFound = 29,
  kErrOpenFailure = 30,
  kErrDuringWrite = 38,
  kErrDuringRead = 39,
  kErrNoSuchDevice = 42,
  kErrFileNameSpecification = 43,
  kErrWriteReadOnly = 47,
  kErrListDirectedSyntax = 59,
};

// What lay behind a fatal error. The table of fatal_causes.cpp gives each
// cause its error number and, for each subject it arises for, what it means
// to the user (see plainWords()). A user acts on the cause, not on the
// number, which several causes share.
enum class Cause {
  // Opening a file failed (the system's refusal: system_causes.h).
  kUnknown,                    // 30: the system said no more
  kFolderInTheWay,             //  9: a folder under the file's name
  kLinkInTheWay,               //  9: a link there
  kDeviceInTheWay,             //  9: a device, a pipe or the like there
  kAccessDenied,               //  9: no right to open the file, or to make one in its folder
  kReadOnlyFile,               //  9: the file refuses changes (read-only mark, immutable flag)
  kWriteProtected,             //  9: the medium or file system is read-only
  kHeldByOther,                // 30: another program, or a second split, holds the file
  kMissing,                    // 29: the file or a folder on its way does not exist
  kNoDrive,                    // 42: its drive does not exist
  kBadName,                    // 43: a character the file system refuses
  kNameTooLong,                // 43: longer than the system takes
  kPathTooLongForThisWindows,  // 43: so, on a Windows whose long paths are switched off
  kTooManyFiles,               // 30: more than the process may hold open; detail: the limit
  kRawFileIsOutput,            // 30: an output of the split is the raw file itself
  kOutputTwice,                // 30: two outputs are one file (links of one file)
  // A head block's method or line names no file.
  kKeyWithSlash,  // 29: it holds a slash or backslash
  kDeviceName,    // 43: Windows takes it for a device
  // An existing file was opened for reading only, as the system allowed;
  // its first write fails (47), for the reason the open for writing failed.
  kOpenedReadOnlyNoRight,    // no right to change it
  kOpenedReadOnlyMarked,     // a read-only mark or an immutable flag
  kOpenedReadOnlyProtected,  // its medium or file system is read-only
  kOpenedReadOnlyHeld,       // another program holds it
  kOpenedReadOnly,           // opened for reading by the engine itself: the raw file
  // Writing or flushing failed (38).
  kDiskFull,      // no room left on the medium
  kFileTooLarge,  // a file would grow beyond what may be written
  kWriteFailed,   // refused otherwise: a medium failing or gone
  // Reading the raw file failed.
  kReadFailed,      // 39: a read refused
  kStepBackFailed,  // 23: going back to an earlier place refused
  // The raw file's content cannot be read (59).
  kNotANumber,  // a block's first value is no whole number
  kBadValue,    // a value too long, or a quote never closed
  kCauseCount,  // not a cause: how many there are (new causes go above)
};

// What a fatal error happened to. The words a user reads name it: the same
// cause reads differently for the raw file, an output or the folder the
// outputs go to.
enum class Subject {
  kRawFile,       // the raw file as a file: opening it, reading it
  kRawContent,    // what the raw file holds: a value that cannot be read
  kOutput,        // an output file
  kLog,           // Pelk.log
  kNullDevice,    // the device that swallows the discarded blocks
  kOutputFolder,  // the folder the outputs and the log go to
  kSubjectCount,  // not a subject: how many there are (new subjects go above)
};

// The error number of `cause`, from its row of the cause table.
int errorNumberOf(Cause cause);

// `path` as a message can show it.
std::string printable(const std::string& path);
// `text` as plain ASCII: every byte outside printable ASCII as \xNN, so
// that no stray byte of a raw file breaks the UTF-8 of what shows it.
std::string printableAscii(std::string_view text);

// A count or an offset as users read it, its digits in groups of three:
// "48,213".
std::string groupedDigits(std::uint64_t value);

// A place in the raw file, where its content made a split fail or where a
// block is damaged: what a user needs to find it in a text editor.
struct RawPlace {
  std::uint64_t line = 0;    // counted from 1; 0 when no place is known
  std::uint64_t offset = 0;  // of the line's first byte, counted from 0
  // The start of the line, about 40 characters of it, readable: every byte
  // outside printable ASCII as \xNN, "..." when the line goes on.
  std::string text;
};

// "severe (N): " and the fixed text of `number` with unit and path, as
// FatalError::severeText() gives it.
std::string severeText(int number, Unit unit, const std::string& path);

class FatalError : public std::runtime_error {
 public:
  // The number is the cause's (errorNumberOf).
  FatalError(Cause cause, Subject subject, Unit unit, std::string path);

  // What the system answered, where a refusal of the system lies behind the
  // cause.
  FatalError& withSystemError(SystemError system) {
    system_ = std::move(system);
    return *this;
  }
  // A figure the cause speaks of (kTooManyFiles: the limit).
  FatalError& withDetail(std::uint64_t detail) {
    detail_ = detail;
    return *this;
  }

  int number() const { return number_; }
  Unit unit() const { return unit_; }
  const std::string& path() const { return path_; }
  Cause cause() const { return cause_; }
  Subject subject() const { return subject_; }
  const SystemError& systemError() const { return system_; }
  // A figure the cause speaks of (kTooManyFiles: the limit), else 0.
  std::uint64_t detail() const { return detail_; }

  // Where in the raw file `rawFile` (its path) the content that failed
  // lies; line 0 when the failure is not the content's.
  const RawPlace& place() const { return place_; }
  const std::string& rawFile() const { return rawFile_; }
  void setPlace(RawPlace place, std::string rawFile) {
    place_ = std::move(place);
    rawFile_ = std::move(rawFile);
  }

  // The fixed text of the number with unit and path filled in, e.g.
  // "write to READONLY file, unit 12, file /survey/Pelk.log". Control
  // characters of the path are shown as \xNN.
  std::string message() const;

  // "severe (47): " followed by message().
  std::string severeText() const;

 private:
  int number_;
  Unit unit_;
  std::string path_;
  Cause cause_;
  Subject subject_;
  SystemError system_;
  std::uint64_t detail_ = 0;
  RawPlace place_;
  std::string rawFile_;
};

}  // namespace pelk
