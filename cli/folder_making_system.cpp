/*
 * Makes the output folder lazily. probeFolder reports the planned folder as present, and the first
 * naming or opening of an output makes it through makeFolders, once.
 */
#include "folder_making_system.h"

#include "fatal_error.h"
#include "system_causes.h"

namespace pelk::cli {

OpenError FolderMakingSystem::probeFolder(const std::string& path) {
  OpenError error = real().probeFolder(path);
  // This applies only to the planned path, before it is made, and when folders are still to be
  // made. Every other error passes through unchanged.
  if (error == OpenError::kPathNotFound && !made_ && !folder_.toMake.empty() &&
      path == folder_.path) {
    return OpenError::kNone;
  }
  return error;
}

std::string FolderMakingSystem::outputFullPath(const std::string& name) {
  makeFolders();
  return real().outputFullPath(name);
}

std::unique_ptr<SystemFile> FolderMakingSystem::open(const std::string& name, FileRole role,
                                                     Access access, Sharing sharing,
                                                     OpenError* error) {
  // Inputs are opened without making any folder.
  if (role == FileRole::kOutput) makeFolders();
  return real().open(name, role, access, sharing, error);
}

void FolderMakingSystem::makeFolders() {
  if (made_) return;
  // The flag is set before the attempt, so a failure that throws is not tried again by later
  // calls.
  made_ = true;
  FolderRefusal refused = makeOutputFolder(real(), folder_);
  if (refused.error != OpenError::kNone) {
    throw FatalError(causeOf(refused.error), Subject::kOutputFolder, kRawUnit,
                     real().fullPath(refused.folder))
        .withSystemError(refused.said);
  }
}

}  // namespace pelk::cli
