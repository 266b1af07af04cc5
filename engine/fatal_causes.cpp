/*
 * Turns a fatal error's cause and subject into what the user reads: long words, a brief phrase, a
 * fixed error number and, where one helps, a way past the failure on the command line or in the
 * window. Two tables hold it all: kCauseNumbers gives each cause its number and brief phrase, and
 * kCauseRows gives the long words and ways out for a cause and a set of subjects, with variants
 * for when the place in the raw file is known. rowOf picks the first covering row, falling back to
 * kUnknown's row, and fill puts the error's name, path, limit and place into the chosen text. The
 * public functions go through these two lookups; the testing namespace hands both tables out as
 * plain values.
 */
#include "fatal_causes.h"

#include <string_view>
#include <utility>
#include <vector>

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
// Its {limit} comes from the error's detail with " files" appended by fill, so a detail of 256
// reads "(256 files)".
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
// The words used when no place in the raw file is known; kNotANumberAt below takes over when the
// error carries a line.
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
// Used for kBadName on an output, whose name comes from a head block's method or line; {name} puts
// the refused name in the sentence.
const char kKeyBadName[] =
    "A head block's method or line holds a character that no file name may hold ({name}). The "
    "raw file must be mended before it can be split.";
// The only words for the null device, whatever the cause; its {path} shows the device's path.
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

// The folder the outputs go to, made or entered before a split.
const char kFolderAccessDenied[] =
    "You have no right to make or enter the folder {path} that the outputs go to. Choose a "
    "folder of your own for the outputs, then split again.";
const char kFolderLocked[] =
    "The folder {path} that the outputs go to cannot be made or changed: it, or the folder it "
    "is to be made in, is locked against changes. Choose another folder for the outputs, then "
    "split again.";
const char kFolderWriteProtected[] =
    "The folder {path} that the outputs go to is on a disk or stick that is write-protected or "
    "read-only. Unlock it, or choose a folder on a disk you can write, then split again.";
const char kFolderMissing[] =
    "The folder {path} that the outputs go to is not there, or a folder on its way is missing. "
    "Make it, or check its name, then split again.";
const char kNoFolderThere[] =
    "{path}, where the outputs go, is not a folder: something else stands under that name (a "
    "file, a link, a device or a pipe). Move it away, or choose another folder for the outputs, "
    "then split again.";
const char kLinkForFolder[] =
    "{path}, where the outputs go, is a link that leads to no folder. Move the link away, or "
    "choose another folder for the outputs, then split again.";
const char kFolderBadName[] =
    "The name of the folder {path} that the outputs go to holds a character that the file "
    "system refuses. Choose another name for it, then split again.";
const char kFolderNameTooLong[] =
    "The path of the folder {path} that the outputs go to is longer than the system takes. "
    "Choose a folder with a shorter path, then split again.";

// What pelk-split adds: a way past the failure without mending anything.
const char kKeepGoing[] =
    "Or split with --keep-going, which splits a block with a damaged number like any other and "
    "goes on.";
const char kAnotherFolder[] =
    "Or leave the raw file where it is and write the outputs into a folder you can write: "
    "pelk-split -o DIR.";

// What the window says of the same ways, with the command to type.
const char kKeepGoingInWindow[] =
    "Or split it on the command line, which splits a block with a damaged number like any other "
    "and goes on: {command}";
const char kAnotherFolderInWindow[] =
    "Or split it on the command line into a folder DIR that you can write: {command}";

// The subjects a row of words is for, as a set.
using Subjects = unsigned;
// One bit per subject, so a set of subjects is an OR of these; the shift needs every Subject value
// below the bit width of unsigned.
constexpr Subjects subjectSet(Subject subject) {
  return 1u << static_cast<unsigned>(subject);
}
constexpr Subjects kRawFile = subjectSet(Subject::kRawFile);
constexpr Subjects kRawContent = subjectSet(Subject::kRawContent);
constexpr Subjects kOutput = subjectSet(Subject::kOutput);
constexpr Subjects kLog = subjectSet(Subject::kLog);
constexpr Subjects kNullDevice = subjectSet(Subject::kNullDevice);
constexpr Subjects kOutputFolder = subjectSet(Subject::kOutputFolder);
// The files Pelk writes: outputs and the log. kAnyFile adds the raw file it reads.
constexpr Subjects kWritten = kLog | kOutput;
constexpr Subjects kAnyFile = kRawFile | kWritten;
// Every subject but the null device, which has words of its own for any
// cause.
constexpr Subjects kAnySubject = kAnyFile | kRawContent | kOutputFolder;

// Each cause once: its error number (fixed: the severe lines and the exit
// statuses are what scripts test) and a few words for a line that names
// several failures at once.
struct CauseNumber {
  Cause cause;
  int number;
  // May hold {name}, which briefWords fills from the error's path like the long words.
  const char* brief;
};

// numberRowOf reads this from the top and returns the first entry for a cause not listed, so
// kUnknown must stay first. kReadFailed and kStepBackFailed share a phrase but keep their own
// numbers.
const CauseNumber kCauseNumbers[] = {
    {Cause::kUnknown, kErrOpenFailure, "the system refused {name}"},
    {Cause::kFolderInTheWay, kErrPermissionDenied, "a folder in the way of {name}"},
    {Cause::kLinkInTheWay, kErrPermissionDenied, "a link in the way of {name}"},
    {Cause::kDeviceInTheWay, kErrPermissionDenied, "a device or pipe in the way of {name}"},
    {Cause::kAccessDenied, kErrPermissionDenied, "no right to {name}"},
    {Cause::kReadOnlyFile, kErrPermissionDenied, "{name} is read-only"},
    {Cause::kWriteProtected, kErrPermissionDenied, "write-protected disk"},
    {Cause::kHeldByOther, kErrOpenFailure, "another program holds {name}"},
    {Cause::kMissing, kErrFileNotFound, "{name} or its folder is gone"},
    {Cause::kNoDrive, kErrNoSuchDevice, "the drive is not there"},
    {Cause::kBadName, kErrFileNameSpecification, "a name the file system refuses: {name}"},
    {Cause::kNameTooLong, kErrFileNameSpecification, "path too long: {name}"},
    {Cause::kPathTooLongForThisWindows, kErrFileNameSpecification, "path too long: {name}"},
    {Cause::kTooManyFiles, kErrOpenFailure, "more outputs than files the system allows"},
    {Cause::kRawFileIsOutput, kErrOpenFailure, "the raw file is an output of an earlier split"},
    {Cause::kOutputTwice, kErrOpenFailure, "{name} is a link to another output"},
    {Cause::kKeyWithSlash, kErrFileNotFound, "a slash in a method or line"},
    {Cause::kDeviceName, kErrFileNameSpecification, "{name} is a device's name"},
    {Cause::kOpenedReadOnlyNoRight, kErrWriteReadOnly, "no right to replace {name}"},
    {Cause::kOpenedReadOnlyMarked, kErrWriteReadOnly, "{name} is read-only"},
    {Cause::kOpenedReadOnlyProtected, kErrWriteReadOnly, "write-protected disk"},
    {Cause::kOpenedReadOnlyHeld, kErrWriteReadOnly, "another program holds {name}"},
    {Cause::kOpenedReadOnly, kErrWriteReadOnly, "{name} was opened for reading only"},
    {Cause::kDiskFull, kErrDuringWrite, "disk full"},
    {Cause::kFileTooLarge, kErrDuringWrite, "{name} too large for the disk"},
    {Cause::kWriteFailed, kErrDuringWrite, "{name} could not be written"},
    {Cause::kReadFailed, kErrDuringRead, "the raw file could not be read"},
    {Cause::kStepBackFailed, kErrBackspace, "the raw file could not be read"},
    {Cause::kNotANumber, kErrListDirectedSyntax, "damaged block number"},
    {Cause::kBadValue, kErrListDirectedSyntax, "unreadable value"},
};

// A row for every cause of its subjects: the null device fails only where
// the system is not set up as usual, whatever the cause.
constexpr Cause kAnyCause = Cause::kCauseCount;

// What a cause means for the subjects it arises for: its words, and, where
// one helps, pelk-split's way out. Where the place in the raw file is
// known, the words and the way out "at" say it. A cause and a subject have
// at most one row (the table's key); a subject a cause has no row for reads
// as kUnknown does.
struct CauseRow {
  Cause cause;
  // A bit set made with subjectSet; a row can serve several subjects, such as kAnyFile |
  // kOutputFolder.
  Subjects subjects;
  const char* words;
  // Left null where pelk-split has no way past the failure; the window then shows none either.
  const char* wayOut = nullptr;
  // Used in place of words only when the error has a place (a line other than 0); wayOutAt works
  // the same way for wayOut.
  const char* wordsAt = nullptr;
  const char* wayOutAt = nullptr;
};

// rowOf takes the first row that covers a cause and subject, so the kAnyCause row for the null
// device comes first and wins for any cause. kUnknown's row must stay second: rowOf returns index
// 1 as its last fallback. A cause with no row for its subject, such as kBadName for kRawContent,
// reads kUnknownCause through that row.
const CauseRow kCauseRows[] = {
    {kAnyCause, kNullDevice, kSinkFailed},
    {Cause::kUnknown, kAnySubject, kUnknownCause},
    {Cause::kFolderInTheWay, kRawFile, kRawFileNotAFile},
    {Cause::kFolderInTheWay, kWritten, kFolderInTheWayWords},
    {Cause::kFolderInTheWay, kOutputFolder, kNoFolderThere, kAnotherFolder},
    {Cause::kLinkInTheWay, kAnyFile, kLinkInTheWayWords},
    {Cause::kLinkInTheWay, kOutputFolder, kLinkForFolder, kAnotherFolder},
    {Cause::kDeviceInTheWay, kRawFile, kRawFileNotAFile},
    {Cause::kDeviceInTheWay, kWritten, kDeviceInTheWayWords},
    {Cause::kDeviceInTheWay, kOutputFolder, kNoFolderThere, kAnotherFolder},
    {Cause::kAccessDenied, kRawFile, kRawFileAccessDenied},
    {Cause::kAccessDenied, kWritten, kAccessDeniedWords, kAnotherFolder},
    {Cause::kAccessDenied, kOutputFolder, kFolderAccessDenied, kAnotherFolder},
    {Cause::kReadOnlyFile, kAnyFile, kReadOnlyFileWords, kAnotherFolder},
    {Cause::kReadOnlyFile, kOutputFolder, kFolderLocked, kAnotherFolder},
    {Cause::kWriteProtected, kAnyFile, kWriteProtectedWords, kAnotherFolder},
    {Cause::kWriteProtected, kOutputFolder, kFolderWriteProtected, kAnotherFolder},
    {Cause::kHeldByOther, kAnyFile | kOutputFolder, kHeldByOtherWords},
    {Cause::kMissing, kRawFile, kRawFileMissing},
    {Cause::kMissing, kWritten, kMissingWords},
    {Cause::kMissing, kOutputFolder, kFolderMissing},
    {Cause::kNoDrive, kAnyFile | kOutputFolder, kNoDriveWords},
    {Cause::kBadName, kOutput, kKeyBadName},
    {Cause::kBadName, kRawFile | kLog, kBadNameWords},
    {Cause::kBadName, kOutputFolder, kFolderBadName},
    {Cause::kNameTooLong, kAnyFile, kNameTooLongWords},
    {Cause::kNameTooLong, kOutputFolder, kFolderNameTooLong},
    {Cause::kPathTooLongForThisWindows, kAnyFile | kOutputFolder, kPathTooLongForWindows},
    {Cause::kTooManyFiles, kAnyFile, kTooManyFilesWords},
    {Cause::kRawFileIsOutput, kOutput, kRawFileIsOutputWords},
    {Cause::kOutputTwice, kOutput, kOutputTwiceWords},
    {Cause::kKeyWithSlash, kOutput, kKeyWithSlashWords},
    {Cause::kDeviceName, kOutput, kDeviceNameWords},
    {Cause::kOpenedReadOnlyNoRight, kWritten, kAccessDeniedWords, kAnotherFolder},
    {Cause::kOpenedReadOnlyMarked, kWritten, kReadOnlyFileWords, kAnotherFolder},
    {Cause::kOpenedReadOnlyProtected, kWritten, kWriteProtectedWords, kAnotherFolder},
    {Cause::kOpenedReadOnlyHeld, kWritten, kHeldByOtherWords},
    {Cause::kOpenedReadOnly, kAnyFile, kUnknownCause},
    {Cause::kDiskFull, kWritten, kDiskFullWords},
    {Cause::kFileTooLarge, kWritten, kFileTooLargeWords},
    {Cause::kWriteFailed, kWritten, kWriteFailedWords},
    {Cause::kReadFailed, kRawFile, kReadFailedWords},
    {Cause::kStepBackFailed, kRawFile, kReadFailedWords},
    {Cause::kNotANumber, kRawContent, kNotANumberWords, kKeepGoing, kNotANumberAt, kKeepGoing},
    {Cause::kBadValue, kRawContent, kBadValueWords, nullptr, kBadValueAt},
};

// A row covers a pair when its cause matches, or is kAnyCause, and its subject set holds the
// subject's bit; kHeldByOther with kOutputFolder matches the row for kAnyFile | kOutputFolder.
bool covers(const CauseRow& row, Cause cause, Subject subject) {
  return (row.cause == cause || row.cause == kAnyCause) && (row.subjects & subjectSet(subject));
}

// The row of `cause` for `subject`; a cause without a row for it reads as
// kUnknown does.
const CauseRow& rowOf(Cause cause, Subject subject) {
  for (const CauseRow& row : kCauseRows) {
    if (covers(row, cause, subject)) return row;
  }
  // Recurses at most once, since the second call asks for kUnknown and cannot reach this line
  // again.
  if (cause != Cause::kUnknown) return rowOf(Cause::kUnknown, subject);
  // Reached only for a subject that no row names, not even kUnknown's kAnySubject; it then gets
  // kUnknownCause.
  return kCauseRows[1];
}

// A linear search; a cause missing from kCauseNumbers gets kUnknown's number and brief phrase.
const CauseNumber& numberRowOf(Cause cause) {
  for (const CauseNumber& row : kCauseNumbers) {
    if (row.cause == cause) return row;
  }
  return kCauseNumbers[0];
}

// Cuts at the last slash or backslash, whichever the platform: "C:\\raw\\a.txt" and "/raw/a.txt"
// both give "a.txt", and a path with neither comes back whole.
std::string nameOf(const std::string& path) {
  std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Only the log is named apart; any other subject reads as an output file.
std::string whatIsWritten(Subject subject) {
  return subject == Subject::kLog ? "its log" : "an output file";
}

// One pass over the text, so that a name holding "{path}" stays as it is.
std::string fill(std::string_view text, const FatalError& error) {
  // Every field's value is built on each call, whether or not the text holds it.
  const std::pair<std::string_view, std::string> fields[] = {
      {"{name}", printable(nameOf(error.path()))},
      {"{path}", printable(error.path())},
      {"{what}", whatIsWritten(error.subject())},
      {"{limit}", std::to_string(error.detail()) + " files"},
      {"{line}", groupedDigits(error.place().line)},
      {"{byte}", groupedDigits(error.place().offset)},
      {"{rawname}", printable(nameOf(error.rawFile()))},
      {"{text}", error.place().text},
  };
  std::string result;
  // Scans left to right and, at each position, tries every field; a match appends the value and
  // skips past the field, so values are never scanned again. With a path ending in "{path}.txt",
  // "{name} is read-only" becomes "{path}.txt is read-only", not a second copy of the path.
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
    // Anything that is not a listed field, including a lone brace or "{command}", is copied a
    // character at a time.
    if (!filled) result += text[i++];
  }
  return result;
}

// A line of 0 stands for no known place in the raw file; plainWords, commandLineWayOut and
// briefWords all choose by it.
bool placed(const FatalError& error) {
  return error.place().line != 0;
}

}  // namespace

// The fixed number for a cause; a cause missing from the table gets kUnknown's kErrOpenFailure.
int errorNumberOf(Cause cause) {
  return numberRowOf(cause).number;
}

// Placed words are chosen only when the row has them: a placed kBadValue reads kBadValueAt with
// line, byte and text, while an unplaced one reads kBadValueWords.
std::string plainWords(const FatalError& error) {
  const CauseRow& row = rowOf(error.cause(), error.subject());
  return fill(placed(error) && row.wordsAt ? row.wordsAt : row.words, error);
}

// The placed way out wins when there is one; otherwise the plain one, and "" when the row has
// neither. A placed kNotANumber gives kKeepGoing, a placed kBadValue gives "".
std::string commandLineWayOut(const FatalError& error) {
  const CauseRow& row = rowOf(error.cause(), error.subject());
  const char* wayOut = placed(error) && row.wayOutAt ? row.wayOutAt : row.wayOut;
  return wayOut ? wayOut : "";
}

namespace {

// The way out of `error` on the command line, as its row gives it; nullptr
// where none.
const char* wayOutOf(const FatalError& error) {
  // Returns the pointer itself, not a copy, so that callers can tell which way out it is by
  // address.
  const CauseRow& row = rowOf(error.cause(), error.subject());
  return placed(error) && row.wayOutAt ? row.wayOutAt : row.wayOut;
}

}  // namespace

// Maps the way out to the options that take it, by address: kKeepGoing to "--keep-going",
// kAnotherFolder to "-o DIR", anything else to "".
std::string commandLineOptionsPast(const FatalError& error) {
  const char* wayOut = wayOutOf(error);
  if (wayOut == kKeepGoing) return "--keep-going";
  if (wayOut == kAnotherFolder) return "-o DIR";
  return "";
}

std::string windowWayOut(const FatalError& error, const std::string& command) {
  const char* wayOut = wayOutOf(error);
  // The window's words are chosen by the same address test, so a cause gets window words exactly
  // where it gets a command-line option.
  std::string_view words = wayOut == kKeepGoing       ? kKeepGoingInWindow
                           : wayOut == kAnotherFolder ? kAnotherFolderInWindow
                                                      : "";
  std::string text;
  // Puts `command` in place of each "{command}". When no more is found, find gives npos and substr
  // takes the rest before the break; empty words give "" without entering the loop.
  for (std::size_t at = 0; at < words.size();) {
    std::size_t field = words.find("{command}", at);
    text += words.substr(at, field - at);
    if (field == std::string_view::npos) break;
    text += command;
    // The size of the literal counts its closing zero, so this skips 10 - 1 = 9 characters, the
    // field's own length.
    at = field + sizeof "{command}" - 1;
  }
  return text;
}

std::string systemSaid(const FatalError& error) {
  const SystemError& system = error.systemError();
  // Nothing at all when the system gave no error, so callers may append the result as it is.
  if (!system.known()) return "";
  std::string said = "The system said: " + printable(system.name);
  // With a name N and a text T this gives "The system said: N, T."; without a text, "The system
  // said: N.".
  if (!system.text.empty()) said += ", " + printable(system.text);
  return said + ".";
}

std::string briefWords(const FatalError& error) {
  // The brief phrase is filled like the long words, then, when the place is known, " at line " and
  // the line's grouped digits are added.
  std::string brief = fill(numberRowOf(error.cause()).brief, error);
  if (placed(error)) brief += " at line " + groupedDigits(error.place().line);
  return brief;
}

namespace testing {

// Hands the rows out for tests, with each subject set spelled out as a list in Subject order up to
// kSubjectCount.
std::vector<CauseTableRow> causeRows() {
  std::vector<CauseTableRow> rows;
  for (const CauseRow& row : kCauseRows) {
    CauseTableRow each;
    each.anyCause = row.cause == kAnyCause;
    // kAnyCause is no real cause, so its row reports kUnknown with anyCause set to tell it apart.
    each.cause = each.anyCause ? Cause::kUnknown : row.cause;
    for (int subject = 0; subject < static_cast<int>(Subject::kSubjectCount); ++subject) {
      if (row.subjects & (1u << subject)) each.subjects.push_back(static_cast<Subject>(subject));
    }
    rows.push_back(each);
  }
  return rows;
}

// Every cause with its number, in the table's order, for tests to check against the fixed
// statuses.
std::vector<std::pair<Cause, int>> causeNumbers() {
  std::vector<std::pair<Cause, int>> numbers;
  for (const CauseNumber& row : kCauseNumbers)
    numbers.emplace_back(row.cause, row.number);
  return numbers;
}

}  // namespace testing

}  // namespace pelk
