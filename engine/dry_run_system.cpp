#include "dry_run_system.h"

#include <algorithm>

namespace pelk {

namespace {

// A file that takes every write and keeps only the count. `output` is null
// for the null device.
class DryFile : public SystemFile {
 public:
  explicit DryFile(DryOutput* output) : output_(output) {}

  std::int64_t read(char*, std::size_t) override { return 0; }

  std::int64_t writeOnce(const char* data, std::size_t size) override {
    if (output_) {
      output_->bytes += size;
      output_->lines += static_cast<std::uint64_t>(std::count(data, data + size, '\n'));
    }
    return static_cast<std::int64_t>(size);
  }

  bool seek(std::uint64_t) override { return true; }
  bool truncateHere() override { return true; }
  FileIdentity identity() const override { return output_ ? output_->file : FileIdentity(); }
  std::uint64_t size() const override { return output_ ? output_->bytes : 0; }
  bool flush() override { return true; }
  bool existedBefore() const override { return output_ && output_->exists; }
  // The new content is counted as the old file's, where it would end up.
  OpenError beginReplacement() override { return OpenError::kNone; }

 private:
  DryOutput* output_;
};

}  // namespace

// Each open takes a slot, as the real one takes a descriptor. The real
// system looks at what lies under an output's name before it asks for a
// descriptor, so that refusal comes first.
std::unique_ptr<SystemFile> DryRunSystem::open(const std::string& name, FileRole role,
                                               Access access, Sharing sharing, OpenError* error) {
  lastError_ = SystemError();
  if (role != FileRole::kOutput && outOfSlots()) {
    *error = OpenError::kTooManyFiles;
    return nullptr;
  }
  if (role == FileRole::kNullDevice) {
    *error = OpenError::kNone;
    ++opened_;
    return std::make_unique<DryFile>(nullptr);
  }
  if (role == FileRole::kInput) {
    std::unique_ptr<SystemFile> file = real().open(name, role, access, sharing, error);
    if (!file) lastError_ = real().lastError();
    if (file) {
      ++opened_;
      inputs_.push_back(file->identity());
    }
    return file;
  }
  OutputProbe probe;
  const bool planned = inMissingPlannedFolder(name);
  if (!planned) {
    probe = real().probeOutput(name, access, sharing);
    if (probe.error != OpenError::kNone) lastError_ = real().lastError();
  }
  *error = probe.error;
  if (!isNotAFile(probe.error) && outOfSlots()) *error = OpenError::kTooManyFiles;
  if (*error != OpenError::kNone) return nullptr;
  ++opened_;
  DryOutput output;
  output.name = name.substr(real().folderPart(name).size());
  output.path = real().outputFullPath(name);
  output.exists = probe.exists;
  output.file = probe.file;
  output.folder = probe.folder;
  if (planned) output.plannedFolder = real().fullPath(plannedFolder_);
  outputs_.push_back(output);
  return std::make_unique<DryFile>(&outputs_.back());
}

OpenError DryRunSystem::probeFolder(const std::string& path) {
  OpenError error = real().probeFolder(path);
  if (error == OpenError::kPathNotFound && !plannedFolder_.empty() && path == plannedFolder_) {
    return OpenError::kNone;
  }
  return error;
}

// Names in a folder still to be made are probed by nobody.
bool DryRunSystem::inMissingPlannedFolder(const std::string& name) {
  return !plannedFolder_.empty() &&
         real().folderPart(name) == real().nameInFolder(plannedFolder_, "") &&
         real().probeFolder(plannedFolder_) == OpenError::kPathNotFound;
}

}  // namespace pelk
