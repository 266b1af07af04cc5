#include "fatal_causes.h"

#include <string_view>
#include <utility>

#include "system.h"
#include "units.h"

namespace pelk {

namespace {

// What the user reads for each cause. In the texts, {name} is the file's
// name without its folder, {path} its whole path, {what} what Pelk writes
// under that name, {limit} the figure of the error; where the raw file's
// content failed, {line}, {byte} and {text} tell the place and {rawname}
// names the raw file.
struct CauseText {
  Cause cause;
  const char* text;
};

const CauseText kCauseTexts[] = {
    {Cause::kFolderInTheWay,
     "A folder named {name} stands where Pelk must write {what}. Rename or move that folder, "
     "then split again."},
    {Cause::kLinkInTheWay,
     "{name} is a link, and Pelk never writes through a link. Move the link away, then split "
     "again."},
    {Cause::kDeviceInTheWay,
     "{name} is a device or a pipe, not a file, where Pelk must write {what}. Move it away, then "
     "split again."},
    {Cause::kAccessDenied,
     "You have no right to write {name} in this folder. Copy the raw file into a folder of your "
     "own and split the copy there."},
    {Cause::kReadOnlyFile,
     "{name} is read-only (or locked against changes), so Pelk cannot replace it. Clear its "
     "read-only mark or delete it, then split again."},
    {Cause::kWriteProtected,
     "The disk or stick that holds the raw file is write-protected or read-only. Unlock it, or "
     "copy the raw file to a disk you can write and split the copy there."},
    {Cause::kHeldByOther,
     "Another program holds {name}: a second split of this folder, or a program that has it "
     "open. Close it or let it finish, then split again."},
    {Cause::kMissing,
     "A folder on the way to {path} is not there any more: the folder that the outputs go to "
     "was moved, renamed or removed during the split. Check that it still exists, then split "
     "again."},
    {Cause::kNoDrive,
     "The drive of {path} is not there: a stick pulled out, or a network drive not connected. "
     "Connect it, then try again."},
    {Cause::kBadName,
     "The name {name} holds a character that the file system refuses. Move the raw file to a "
     "folder whose name holds none, then try again."},
    {Cause::kNameTooLong,
     "The path of {name} is longer than the system takes. Move the raw file to a folder with a "
     "shorter path, then try again."},
    {Cause::kTooManyFiles,
     "The raw file has more methods and lines than files the system lets Pelk hold open at once "
     "({limit}). Raise that limit (for example with ulimit -n), or split the raw file in parts."},
    {Cause::kRawFileIsOutput,
     "The raw file is itself the output file this split writes for one of its lines: it is an "
     "output of an earlier split, not a receiver's raw file. Open the receiver's raw file "
     "instead."},
    {Cause::kOutputTwice,
     "{name} is another name (a link) of a file this split already writes, so two outputs would "
     "land in one file. Remove the link, then split again."},
    {Cause::kKeyWithSlash,
     "A head block's method or line holds a slash or backslash, which no file name may hold. "
     "The raw file must be mended before it can be split."},
    {Cause::kDeviceName,
     "{name} is named after a device of Windows (CON, NUL, COM1 and the like), so no file may "
     "carry that name. The raw file's head block must be mended before it can be split."},
    {Cause::kDiskFull,
     "The disk is full. Make room on it, or copy the raw file to a disk with room, and split "
     "again; the files written so far hold whole lines."},
    {Cause::kFileTooLarge,
     "{name} has reached the largest file that may be written here (4 GB on a FAT32 stick, or "
     "a limit of the system). Split on a disk formatted for large files."},
    {Cause::kWriteFailed,
     "The system could not write {name}: the disk or stick may be failing or was pulled out. "
     "Check it, then split again."},
    {Cause::kReadFailed,
     "The raw file could not be read: its disk or stick may be failing or was pulled out, or a "
     "network drive went away. Copy the raw file to a local disk and split the copy."},
    {Cause::kNotANumber,
     "A block of the raw file does not begin with its block number: the file is damaged, or "
     "not a receiver's raw file. The blocks before it have been split."},
    {Cause::kBadValue,
     "The raw file holds a value that cannot be read (a quote never closed, or a value over "
     "2049 characters long): it is damaged, or not a receiver's raw file."},
};

// The texts that depend on which file it was.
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

std::string nameOf(const std::string& path) {
  std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

const char* templateFor(const FatalError& error) {
  bool rawFile = error.unit() == kRawUnit;
  bool output = error.unit() >= kFirstOutputUnit;
  if (rawFile && error.cause() == Cause::kAccessDenied) return kRawFileAccessDenied;
  if (rawFile && error.cause() == Cause::kMissing) return kRawFileMissing;
  if (rawFile &&
      (error.cause() == Cause::kFolderInTheWay || error.cause() == Cause::kDeviceInTheWay)) {
    return kRawFileNotAFile;
  }
  if (output && error.cause() == Cause::kBadName) return kKeyBadName;
  if (error.unit() == kDiscardUnit) return kSinkFailed;
  if (error.place().line != 0 && error.cause() == Cause::kNotANumber) return kNotANumberAt;
  if (error.place().line != 0 && error.cause() == Cause::kBadValue) return kBadValueAt;
  if (error.cause() == Cause::kNameTooLong && longPathsNeedSwitchingOn()) {
    return kPathTooLongForWindows;
  }
  for (const CauseText& entry : kCauseTexts) {
    if (entry.cause == error.cause()) return entry.text;
  }
  return kUnknownCause;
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

std::string plainWords(const FatalError& error) {
  return fill(templateFor(error), error);
}

std::string commandLineWayOut(const FatalError& error) {
  if (error.cause() == Cause::kNotANumber) {
    std::string wayOut =
        "Or split with --keep-going, which splits a block with a damaged "
        "number like any other and goes on.";
    if (error.place().line != 0) wayOut += " The outputs now hold the blocks before that line.";
    return wayOut;
  }
  bool written = error.unit() == kLogUnit || error.unit() >= kFirstOutputUnit;
  if (written && (error.cause() == Cause::kWriteProtected ||
                  error.cause() == Cause::kAccessDenied || error.cause() == Cause::kReadOnlyFile)) {
    return "Or leave the raw file where it is and write the outputs into a folder you can "
           "write: pelk-split -o DIR.";
  }
  return "";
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
