// A system that passes every call on to another: the base of decorators,
// which override only the calls they change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "system.h"

namespace pelk {

// Does not own the system it is given, which must therefore outlive the wrapper. A decorator
// overrides only the calls it changes and reaches the system for the rest through real().
class SystemWrapper : public System {
 public:
  explicit SystemWrapper(System& real) : real_(real) {}

  std::string fullPath(const std::string& name) override { return real_.fullPath(name); }
  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override {
    return real_.open(name, role, access, sharing, error);
  }
  std::string nullDeviceName() const override { return real_.nullDeviceName(); }
  OpenError probeRegularFile(const std::string& path) override {
    return real_.probeRegularFile(path);
  }
  OpenError probeFolder(const std::string& path) override { return real_.probeFolder(path); }
  std::string folderPart(const std::string& path) const override { return real_.folderPart(path); }
  std::string nameInFolder(const std::string& folder, const std::string& name) const override {
    return real_.nameInFolder(folder, name);
  }
  std::string outputFullPath(const std::string& name) override {
    return real_.outputFullPath(name);
  }
  OpenError makeFolder(const std::string& path) override { return real_.makeFolder(path); }
  // The access and sharing pass on exactly as they came, so a probe through a wrapper answers as
  // one made on the wrapped system directly.
  OutputProbe probeOutput(const std::string& name, Access access, Sharing sharing) override {
    return real_.probeOutput(name, access, sharing);
  }
  OpenError probeNewFile(const std::string& folder) override { return real_.probeNewFile(folder); }
  LetterCase letterCaseOf(const std::string& folder, bool mayMakeFile) override {
    return real_.letterCaseOf(folder, mayMakeFile);
  }
  std::string fileNameOfKey(std::string_view key) const override {
    return real_.fileNameOfKey(key);
  }
  std::uint64_t freeFileSlots() override { return real_.freeFileSlots(); }
  std::uint64_t openFileLimit() override { return real_.openFileLimit(); }
  void removeLeftoverReplacements(const std::string& folder) override {
    real_.removeLeftoverReplacements(folder);
  }
  // The answer is the wrapped system's, so it tells of the last call that reached that system.
  SystemError lastError() const override { return real_.lastError(); }
  int stopSignal() override { return real_.stopSignal(); }

 protected:
  // For a decorator's overrides: they do their own part, then pass the call on through this.
  System& real() const { return real_; }

 private:
  // A reference, so the wrapper can never be pointed at another system, and its copy assignment is
  // deleted.
  System& real_;
};

}  // namespace pelk
