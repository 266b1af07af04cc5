#include "system_causes.h"

#include "fatal_error.h"

namespace pelk {

int openErrorNumber(OpenError error) {
  switch (error) {
    case OpenError::kAccessDenied:
    case OpenError::kReadOnlyFile:
    case OpenError::kWriteProtected:
    case OpenError::kFolderInTheWay:
    case OpenError::kLinkInTheWay:
    case OpenError::kNotAFile:
      return kErrPermissionDenied;
    case OpenError::kPathNotFound:
      return kErrFileNotFound;
    case OpenError::kNoDevice:
      return kErrNoSuchDevice;
    case OpenError::kBadName:
    case OpenError::kNameTooLong:
      return kErrFileNameSpecification;
    case OpenError::kSharingViolation:
    case OpenError::kTooManyFiles:
    case OpenError::kOther:
    case OpenError::kNone:
      break;
  }
  return kErrOpenFailure;
}

Cause causeOf(OpenError error) {
  switch (error) {
    case OpenError::kAccessDenied:
      return Cause::kAccessDenied;
    case OpenError::kReadOnlyFile:
      return Cause::kReadOnlyFile;
    case OpenError::kWriteProtected:
      return Cause::kWriteProtected;
    case OpenError::kSharingViolation:
      return Cause::kHeldByOther;
    case OpenError::kPathNotFound:
      return Cause::kMissing;
    case OpenError::kNoDevice:
      return Cause::kNoDrive;
    case OpenError::kBadName:
      return Cause::kBadName;
    case OpenError::kNameTooLong:
      return Cause::kNameTooLong;
    case OpenError::kFolderInTheWay:
      return Cause::kFolderInTheWay;
    case OpenError::kLinkInTheWay:
      return Cause::kLinkInTheWay;
    case OpenError::kNotAFile:
      return Cause::kDeviceInTheWay;
    case OpenError::kTooManyFiles:
      return Cause::kTooManyFiles;
    case OpenError::kNone:
    case OpenError::kOther:
      break;
  }
  return Cause::kUnknown;
}

Cause causeOf(WriteRefusal refusal) {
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

const char* rawFileProblem(OpenError error) {
  switch (error) {
    case OpenError::kPathNotFound:
      return "no such file";
    case OpenError::kFolderInTheWay:
    case OpenError::kLinkInTheWay:
    case OpenError::kNotAFile:
      return "not a regular file";
    case OpenError::kNameTooLong:
      if (longPathsNeedSwitchingOn()) {
        return "file name too long, or a path too long for this Windows (long paths are not "
               "switched on)";
      }
      return "file name too long or not valid";
    case OpenError::kBadName:
      return "file name too long or not valid";
    case OpenError::kAccessDenied:
      return "permission denied";
    default:
      return "cannot be opened";
  }
}

const char* folderProblem(OpenError error) {
  switch (error) {
    case OpenError::kPathNotFound:
      return "no such folder";
    case OpenError::kNotAFile:
    case OpenError::kFolderInTheWay:
    case OpenError::kLinkInTheWay:
      return "not a folder";
    case OpenError::kAccessDenied:
      return "permission denied";
    case OpenError::kBadName:
    case OpenError::kNameTooLong:
      return "folder name too long or not valid";
    default:
      return "cannot be used";
  }
}

}  // namespace pelk
