// An in-memory file system for the engine's tests, with fault injection.
//
// Paths are '/'-separated; relative names resolve against the current
// folder ("/" at start). Folders exist when created with addFolder() (the
// root always exists). Faults are set per file and take effect on the next
// open or operation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "system.h"

namespace pelk::testing {

struct FakeFile {
  std::string content;
  std::uint64_t index = 0;
  bool readOnly = false;     // read-write opens are denied
  bool denied = false;       // every open is denied
  bool heldByOther = false;  // read-write opens meet a sharing violation
  bool failReads = false;
  bool failWrites = false;  // e.g. a full disk
  bool failSeeks = false;
  int writeCalls = 0;
};

class FakeSystem : public System {
 public:
  FakeSystem();

  // Creates or replaces a file; its folder is created too.
  FakeFile& addFile(const std::string& path, const std::string& content);
  void addFolder(const std::string& path);
  // A folder in which new files cannot be created.
  void protectFolder(const std::string& path) { protectedFolders_.insert(resolve(path)); }

  bool exists(const std::string& path) const { return files_.count(resolve(path)) != 0; }
  FakeFile& file(const std::string& path) { return *files_.at(resolve(path)); }
  const std::string& contentOf(const std::string& path) const {
    return files_.at(resolve(path))->content;
  }
  const std::string& currentDirectory() const { return cwd_; }
  int openCount() const { return openCount_; }

  std::string fullPath(const std::string& name) override;
  std::unique_ptr<SystemFile> open(const std::string& name, Access access, Sharing sharing,
                                   OpenError* error) override;
  std::string nullDeviceName() const override { return "/dev/null"; }
  bool isRegularFile(const std::string& path) override;
  std::string folderPart(const std::string& path) const override;
  bool setCurrentDirectory(const std::string& folder) override;

 private:
  std::string resolve(const std::string& name) const;
  bool folderExists(const std::string& folder) const { return folders_.count(folder) != 0; }

  std::string cwd_ = "/";
  std::set<std::string> folders_;
  std::set<std::string> protectedFolders_;
  std::map<std::string, std::shared_ptr<FakeFile>> files_;
  std::uint64_t nextIndex_ = 1;
  int openCount_ = 0;
};

}  // namespace pelk::testing
