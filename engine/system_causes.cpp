/*
 * Translates the system's refusals (OpenError, WriteRefusal, failed reads and seeks) into the
 * Cause values of fatal errors and into the short phrases of usage errors. Open errors go through
 * one table looked up by rowOf; write refusals go through a switch. Where Windows needs long paths
 * switched on, a name too long gets its own cause and wording.
 */
#include "system_causes.h"

namespace pelk {

namespace {

// One row for each way the system refuses to open a file: the cause of the
// fatal error when the open itself fails, the cause when the file could be
// opened for reading only (its first write fails), and the words of a
// usage error that refuses a raw file or a folder before any split.
struct OpenErrorRow {
  OpenError error;
  Cause whenOpened;
  Cause whenOpenedReadOnly;
  const char* rawFileProblem;
  const char* folderProblem;
};

// Phrases shared by several rows, so those rows read alike.
const char kCannotBeOpened[] = "cannot be opened";
const char kCannotBeUsed[] = "cannot be used";
const char kNotARegularFile[] = "not a regular file";
const char kNotAFolder[] = "not a folder";
const char kBadFileName[] = "file name too long or not valid";
const char kBadFolderName[] = "folder name too long or not valid";

// Each listed OpenError has one row, and order does not matter. Only the first four rows have
// their own read-only cause; the rest fall back to kOpenedReadOnly.
const OpenErrorRow kOpenErrorRows[] = {
    {OpenError::kAccessDenied, Cause::kAccessDenied, Cause::kOpenedReadOnlyNoRight,
     "permission denied", "permission denied"},
    {OpenError::kReadOnlyFile, Cause::kReadOnlyFile, Cause::kOpenedReadOnlyMarked, kCannotBeOpened,
     kCannotBeUsed},
    {OpenError::kWriteProtected, Cause::kWriteProtected, Cause::kOpenedReadOnlyProtected,
     kCannotBeOpened, kCannotBeUsed},
    {OpenError::kSharingViolation, Cause::kHeldByOther, Cause::kOpenedReadOnlyHeld, kCannotBeOpened,
     kCannotBeUsed},
    {OpenError::kPathNotFound, Cause::kMissing, Cause::kOpenedReadOnly, "no such file",
     "no such folder"},
    {OpenError::kNoDevice, Cause::kNoDrive, Cause::kOpenedReadOnly, kCannotBeOpened, kCannotBeUsed},
    {OpenError::kBadName, Cause::kBadName, Cause::kOpenedReadOnly, kBadFileName, kBadFolderName},
    {OpenError::kNameTooLong, Cause::kNameTooLong, Cause::kOpenedReadOnly, kBadFileName,
     kBadFolderName},
    {OpenError::kFolderInTheWay, Cause::kFolderInTheWay, Cause::kOpenedReadOnly, kNotARegularFile,
     kNotAFolder},
    {OpenError::kLinkInTheWay, Cause::kLinkInTheWay, Cause::kOpenedReadOnly, kNotARegularFile,
     kNotAFolder},
    {OpenError::kNotAFile, Cause::kDeviceInTheWay, Cause::kOpenedReadOnly, kNotARegularFile,
     kNotAFolder},
    {OpenError::kTooManyFiles, Cause::kTooManyFiles, Cause::kOpenedReadOnly, kCannotBeOpened,
     kCannotBeUsed},
};

// kNone and kOther: the system said no more.
const OpenErrorRow kOtherError = {OpenError::kOther, Cause::kUnknown, Cause::kOpenedReadOnly,
                                  kCannotBeOpened, kCannotBeUsed};

// A linear search. Any value without a row (kNone, kOther) gets kOtherError: kUnknown, with
// "cannot be opened" or "cannot be used".
const OpenErrorRow& rowOf(OpenError error) {
  for (const OpenErrorRow& row : kOpenErrorRows) {
    if (row.error == error) return row;
  }
  return kOtherError;
}

}  // namespace

Cause causeOf(OpenError error) {
  Cause cause = rowOf(error).whenOpened;
  // On Windows, for example, kNameTooLong yields kPathTooLongForThisWindows; elsewhere it stays
  // kNameTooLong.
  if (cause == Cause::kNameTooLong && longPathsNeedSwitchingOn()) {
    return Cause::kPathTooLongForThisWindows;
  }
  return cause;
}

// The argument is why the read-write open failed; kSharingViolation, for example, gives
// kOpenedReadOnlyHeld.
Cause causeOfWriteToReadOnly(OpenError openedReadOnlyBecause) {
  return rowOf(openedReadOnlyBecause).whenOpenedReadOnly;
}

Cause causeOf(WriteRefusal refusal) {
  // The switch lists every enumerator. kInterrupted and kOther both end at kWriteFailed.
  switch (refusal) {
    case WriteRefusal::kDiskFull:
      return Cause::kDiskFull;
    case WriteRefusal::kFileTooLarge:
      return Cause::kFileTooLarge;
    case WriteRefusal::kInterrupted:
    case WriteRefusal::kOther:
      break;
  }
  return Cause::kWriteFailed;
}

Cause causeOfRefusedRead() {
  return Cause::kReadFailed;
}

Cause causeOfRefusedSeek() {
  return Cause::kStepBackFailed;
}

const char* rawFileProblem(OpenError error) {
  // Only the raw file's wording names long paths; folderProblem keeps the plain "folder name too
  // long or not valid".
  if (error == OpenError::kNameTooLong && longPathsNeedSwitchingOn()) {
    return "file name too long, or a path too long for this Windows (long paths are not "
           "switched on)";
  }
  return rowOf(error).rawFileProblem;
}

const char* folderProblem(OpenError error) {
  return rowOf(error).folderProblem;
}

const char* newFolderProblem(OpenError error) {
  // The rights, read-only and in-the-way refusals get "cannot be made" wordings. Every other error
  // takes the folder wording; kPathNotFound, for example, gives "no such folder".
  switch (error) {
    case OpenError::kAccessDenied:
      return "cannot be made: permission denied";
    case OpenError::kReadOnlyFile:
      return "cannot be made: the folder it would be made in is read-only";
    case OpenError::kWriteProtected:
      return "cannot be made: the disk or file system is read-only";
    case OpenError::kLinkInTheWay:
      return "cannot be made: a link of that name is in the way";
    case OpenError::kFolderInTheWay:
    case OpenError::kNotAFile:
      return "cannot be made: something of that name is in the way";
    default:
      return folderProblem(error);
  }
}

}  // namespace pelk
