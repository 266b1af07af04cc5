#include "fatal_causes.h"

#include <string_view>
#include <utility>

#include "units.h"

namespace pelk {

namespace {

// What the user reads for each cause. In the texts, {name} is the file's
// name without its folder, {path} its whole path, {what} what Pelk writes
// under that name, {limit} the figure of the error; where the raw file's
// content failed, {line}, {byte} and {text} tell the place and {rawname}
// names the raw file.
const char kFolderInTheWayWords[] =
    "A folder named {name} stands where Pelk must write {what}. Rename or move that folder, "
    "then split again.";
const char kLinkInTheWayWords[] =
    "{name} is a link, and Pelk never writes through a link. Move the link away, then split "
    "again.";
const char kDeviceInTheWayWords[] =
    "{name} is a device or a pipe, not a file, where Pelk must write {what}. Move it away, then "
    "split again.";
const char kAccessDeniedWords[] =
    "You have no right to write {name} in this folder. Copy the raw file into a folder of your "
    "own and split the copy there.";
const char kReadOnlyFileWords[] =
    "{name} is read-only (or locked against changes), so Pelk cannot replace it. Clear its "
    "read-only mark or delete it, then split again.";
const char kWriteProtectedWords[] =
    "The disk or stick that holds the raw file is write-protected or read-only. Unlock it, or "
    "copy the raw file to a disk you can write and split the copy there.";
const char kHeldByOtherWords[] =
    "Another program holds {name}: a second split of this folder, or a program that has it "
    "open. Close it or let it finish, then split again.";
const char kMissingWords[] =
    "A folder on the way to {path} is not there any more: the folder that the outputs go to "
    "was moved, renamed or removed during the split. Check that it still exists, then split "
    "again.";
const char kNoDriveWords[] =
    "The drive of {path} is not there: a stick pulled out, or a network drive not connected. "
    "Connect it, then try again.";
const char kBadNameWords[] =
    "The name {name} holds a character that the file system refuses. Move the raw file to a "
    "folder whose name holds none, then try again.";
const char kNameTooLongWords[] =
    "The path of {name} is longer than the system takes. Move the raw file to a folder with a "
    "shorter path, then try again.";
const char kTooManyFilesWords[] =
    "The raw file has more methods and lines than files the system lets Pelk hold open at once "
    "({limit}). Raise that limit (for example with ulimit -n), or split the raw file in parts.";
const char kRawFileIsOutputWords[] =
    "The raw file is itself the output file this split writes for one of its lines: it is an "
    "output of an earlier split, not a receiver's raw file. Open the receiver's raw file "
    "instead.";
const char kOutputTwiceWords[] =
    "{name} is another name (a link) of a file this split already writes, so two outputs would "
    "land in one file. Remove the link, then split again.";
const char kKeyWithSlashWords[] =
    "A head block's method or line holds a slash or backslash, which no file name may hold. "
    "The raw file must be mended before it can be split.";
const char kDeviceNameWords[] =
    "{name} is named after a device of Windows (CON, NUL, COM1 and the like), so no file may "
    "carry that name. The raw file's head block must be mended before it can be split.";
const char kDiskFullWords[] =
    "The disk is full. Make room on it, or copy the raw file to a disk with room, and split "
    "again; the files written so far hold whole lines.";
const char kFileTooLargeWords[] =
    "{name} has reached the largest file that may be written here (4 GB on a FAT32 stick, or "
    "a limit of the system). Split on a disk formatted for large files.";
const char kWriteFailedWords[] =
    "The system could not write {name}: the disk or stick may be failing or was pulled out. "
    "Check it, then split again.";
const char kReadFailedWords[] =
    "The raw file could not be read: its disk or stick may be failing or was pulled out, or a "
    "network drive went away. Copy the raw file to a local disk and split the copy.";
const char kNotANumberWords[] =
    "A block of the raw file does not begin with its block number: the file is damaged, or "
    "not a receiver's raw file. The blocks before it have been split.";
const char kBadValueWords[] =
    "The raw file holds a value that cannot be read (a quote never closed, or a value over "
    "2049 characters long): it is damaged, or not a receiver's raw file.";
// The raw file, the null device and a key that names no file.
const char kRawFileAccessDenied[] =
    "You have no right to read the raw file. Copy it into a folder of your own and open the "
    "copy.";
const char kRawFileNotAFile[] =
    "The raw file {name} is not a file but a folder, a device or a pipe. Open the receiver's raw "
    "file itself.";
const char kRawFileMissing[] =
    "The raw file is not there any more: it was moved, renamed or deleted, or its stick was "
    "pulled out. Open it again where it is now.";
const char kPathTooLongForWindows[] =
    "The path of {name} is longer than the system takes: this Windows takes paths over 260 "
    "characters only where long paths are switched on (Windows 10 version 1607 and later). An "
    "administrator "
    "switches them on with the group policy \"Enable Win32 long paths\" or by setting "
    "LongPathsEnabled to 1 under HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\"
    "FileSystem. Or move the raw file to a folder with a shorter path, then try again.";
const char kKeyBadName[] =
    "A head block's method or line holds a character that no file name may hold ({name}). The "
    "raw file must be mended before it can be split.";
const char kSinkFailed[] =
    "The system's null device ({path}), which every split needs, could not be opened: the "
    "system is not set up as usual.";
// The raw file's content, where a place in it is known.
const char kNotANumberAt[] =
    "A block at line {line} (byte {byte}) of {rawname} does not begin with its block number: "
    "\"{text}\". Mend that line in a text editor and split again.";
const char kBadValueAt[] =
    "A value at line {line} (byte {byte}) of {rawname} cannot be read (a quote never closed, or "
    "a value over 2049 characters long): \"{text}\". Mend that line in a text editor and split "
    "again.";
const char kUnknownCause[] =
    "The system refused to go on with {name}. Check the disk and the folder, then try again.";

// What pelk-split adds: a way past the failure without mending anything.
const char kKeepGoing[] =
    "Or split with --keep-going, which splits a block with a damaged number like any other and "
    "goes on.";
const char kKeepGoingAt[] =
    "Or split with --keep-going, which splits a block with a damaged number like any other and "
    "goes on. The outputs now hold the blocks before that line.";
const char kAnotherFolder[] =
    "Or leave the raw file where it is and write the outputs into a folder you can write: "
    "pelk-split -o DIR.";

// The units a cause arises for, as a set.
using UnitKinds = unsigned;
constexpr UnitKinds kRawFile = 1;
constexpr UnitKinds kNullDevice = 2;
constexpr UnitKinds kLog = 4;
constexpr UnitKinds kOutput = 8;
constexpr UnitKinds kInternalRead = 16;
constexpr UnitKinds kWritten = kLog | kOutput;
constexpr UnitKinds kAnyUnit = kRawFile | kNullDevice | kWritten | kInternalRead;

UnitKinds kindOf(Unit unit) {
  if (unit == kRawUnit) return kRawFile;
  if (unit == kDiscardUnit) return kNullDevice;
  if (unit == kLogUnit) return kLog;
  if (unit == kInternalReadUnit) return kInternalRead;
  return unit >= kFirstOutputUnit ? kOutput : 0;  // no unit a split opens
}

// Every cause of the null device reads the same: it fails only where the
// system is not set up as usual.
constexpr Cause kAnyCause = Cause::kCauseCount;

// One row for each cause and the units it arises for: its error number
// (fixed: the severe lines and the exit statuses are what scripts test),
// its words, and, where one helps, pelk-split's way out. Where the place in
// the raw file is known, the words and the way out "at" say it. The first
// row that fits a unit is taken; a cause's rows for particular files come
// before its row for any file.
struct CauseRow {
  Cause cause;
  int number;
  UnitKinds arisesFor;
  const char* words;
  const char* wayOut = nullptr;
  const char* wordsAt = nullptr;
  const char* wayOutAt = nullptr;
};

const CauseRow kCauseRows[] = {
    {kAnyCause, 0, kNullDevice, kSinkFailed},
    {Cause::kUnknown, kErrOpenFailure, kAnyUnit, kUnknownCause},
    {Cause::kFolderInTheWay, kErrPermissionDenied, kRawFile, kRawFileNotAFile},
    {Cause::kFolderInTheWay, kErrPermissionDenied, kWritten, kFolderInTheWayWords},
    {Cause::kLinkInTheWay, kErrPermissionDenied, kAnyUnit, kLinkInTheWayWords},
    {Cause::kDeviceInTheWay, kErrPermissionDenied, kRawFile, kRawFileNotAFile},
    {Cause::kDeviceInTheWay, kErrPermissionDenied, kWritten, kDeviceInTheWayWords},
    {Cause::kAccessDenied, kErrPermissionDenied, kRawFile, kRawFileAccessDenied},
    {Cause::kAccessDenied, kErrPermissionDenied, kWritten, kAccessDeniedWords, kAnotherFolder},
    {Cause::kReadOnlyFile, kErrPermissionDenied, kWritten, kReadOnlyFileWords, kAnotherFolder},
    {Cause::kReadOnlyFile, kErrPermissionDenied, kAnyUnit, kReadOnlyFileWords},
    {Cause::kWriteProtected, kErrPermissionDenied, kWritten, kWriteProtectedWords, kAnotherFolder},
    {Cause::kWriteProtected, kErrPermissionDenied, kAnyUnit, kWriteProtectedWords},
    {Cause::kHeldByOther, kErrOpenFailure, kAnyUnit, kHeldByOtherWords},
    {Cause::kMissing, kErrFileNotFound, kRawFile, kRawFileMissing},
    {Cause::kMissing, kErrFileNotFound, kAnyUnit, kMissingWords},
    {Cause::kNoDrive, kErrNoSuchDevice, kAnyUnit, kNoDriveWords},
    {Cause::kBadName, kErrFileNameSpecification, kOutput, kKeyBadName},
    {Cause::kBadName, kErrFileNameSpecification, kAnyUnit, kBadNameWords},
    {Cause::kNameTooLong, kErrFileNameSpecification, kAnyUnit, kNameTooLongWords},
    {Cause::kPathTooLongForThisWindows, kErrFileNameSpecification, kAnyUnit,
     kPathTooLongForWindows},
    {Cause::kTooManyFiles, kErrOpenFailure, kAnyUnit, kTooManyFilesWords},
    {Cause::kRawFileIsOutput, kErrOpenFailure, kOutput, kRawFileIsOutputWords},
    {Cause::kOutputTwice, kErrOpenFailure, kOutput, kOutputTwiceWords},
    {Cause::kKeyWithSlash, kErrFileNotFound, kOutput, kKeyWithSlashWords},
    {Cause::kDeviceName, kErrFileNameSpecification, kOutput, kDeviceNameWords},
    {Cause::kOpenedReadOnlyNoRight, kErrWriteReadOnly, kWritten, kAccessDeniedWords,
     kAnotherFolder},
    {Cause::kOpenedReadOnlyMarked, kErrWriteReadOnly, kWritten, kReadOnlyFileWords, kAnotherFolder},
    {Cause::kOpenedReadOnlyProtected, kErrWriteReadOnly, kWritten, kWriteProtectedWords,
     kAnotherFolder},
    {Cause::kOpenedReadOnlyHeld, kErrWriteReadOnly, kWritten, kHeldByOtherWords},
    {Cause::kOpenedReadOnly, kErrWriteReadOnly, kAnyUnit, kUnknownCause},
    {Cause::kDiskFull, kErrDuringWrite, kWritten, kDiskFullWords},
    {Cause::kFileTooLarge, kErrDuringWrite, kWritten, kFileTooLargeWords},
    {Cause::kWriteFailed, kErrDuringWrite, kWritten, kWriteFailedWords},
    {Cause::kReadFailed, kErrDuringRead, kRawFile, kReadFailedWords},
    {Cause::kStepBackFailed, kErrBackspace, kRawFile, kReadFailedWords},
    {Cause::kNotANumber, kErrListDirectedSyntax, kInternalRead, kNotANumberWords, kKeepGoing,
     kNotANumberAt, kKeepGoingAt},
    {Cause::kBadValue, kErrListDirectedSyntax, kRawFile, kBadValueWords, nullptr, kBadValueAt},
};

// The row of `cause` for `unit`: the first that the unit's kind fits, or
// else the cause's last row, which holds its words for any file.
const CauseRow& rowOf(Cause cause, Unit unit) {
  const CauseRow* general = nullptr;
  for (const CauseRow& row : kCauseRows) {
    if ((row.cause == cause || row.cause == kAnyCause) && (row.arisesFor & kindOf(unit)))
      return row;
    if (row.cause == cause) general = &row;
  }
  return general ? *general : rowOf(Cause::kUnknown, unit);
}

std::string nameOf(const std::string& path) {
  std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// One pass over the text, so that a name holding "{path}" stays as it is.
std::string fill(std::string_view text, const FatalError& error) {
  const std::pair<std::string_view, std::string> fields[] = {
      {"{name}", printable(nameOf(error.path()))},
      {"{path}", printable(error.path())},
      {"{what}", error.unit() == kLogUnit ? "its log" : "an output file"},
      {"{limit}", std::to_string(error.detail()) + " files"},
      {"{line}", groupedDigits(error.place().line)},
      {"{byte}", groupedDigits(error.place().offset)},
      {"{rawname}", printable(nameOf(error.rawFile()))},
      {"{text}", error.place().text},
  };
  std::string result;
  for (std::size_t i = 0; i < text.size();) {
    bool filled = false;
    for (const auto& [field, value] : fields) {
      if (text.substr(i, field.size()) == field) {
        result += value;
        i += field.size();
        filled = true;
        break;
      }
    }
    if (!filled) result += text[i++];
  }
  return result;
}

}  // namespace

int errorNumberOf(Cause cause) {
  for (const CauseRow& row : kCauseRows) {
    if (row.cause == cause) return row.number;
  }
  return kErrOpenFailure;
}

std::string plainWords(const FatalError& error) {
  const CauseRow& row = rowOf(error.cause(), error.unit());
  bool placed = error.place().line != 0;
  return fill(placed && row.wordsAt ? row.wordsAt : row.words, error);
}

std::string commandLineWayOut(const FatalError& error) {
  const CauseRow& row = rowOf(error.cause(), error.unit());
  bool placed = error.place().line != 0;
  const char* wayOut = placed && row.wayOutAt ? row.wayOutAt : row.wayOut;
  return wayOut ? wayOut : "";
}

FatalReport reportOf(const FatalError& error) {
  FatalReport report;
  report.number = error.number();
  report.unit = error.unit();
  report.path = error.path();
  report.severeText = error.severeText();
  report.plainWords = plainWords(error);
  report.wayOut = commandLineWayOut(error);
  report.place = error.place();
  return report;
}

}  // namespace pelk
