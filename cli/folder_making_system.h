// The system of a split whose output folder is still to be made (-o with
// {name} or {parent}): the folder is made when the split first reaches for
// an output or the log, so that a raw file refused before then (it begins
// with a data block) leaves no folder behind.
#pragma once

#include <memory>
#include <string>

#include "output_folder.h"
#include "system_wrapper.h"

namespace pelk::cli {

class FolderMakingSystem : public SystemWrapper {
 public:
  FolderMakingSystem(System& real, const OutputFolder& folder)
      : SystemWrapper(real), folder_(folder) {}

  // The folder to be made is there, as it will be when the split needs it.
  OpenError probeFolder(const std::string& path) override;
  // Naming or opening an output or the log makes the missing folders first,
  // so that the name is the one the file will have; a folder that cannot be
  // made is fatal, and named as the folder it is.
  std::string outputFullPath(const std::string& name) override;
  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override;

 private:
  void makeFolders();

  const OutputFolder& folder_;
  bool made_ = false;
};

}  // namespace pelk::cli
