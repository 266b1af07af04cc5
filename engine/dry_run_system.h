// The system of a dry run, which reads the raw file and writes nothing
// anywhere (dry_run.h).
//
// DryRunSystem decorates the real system. The raw file is opened for reading
// as usual; an output or the log is
// only probed (System::probeOutput), so its open fails where the real one
// would, and otherwise gives a file that counts what would be written to it.
// The null device is one in memory. Nothing is created, opened for writing
// or changed; the split run above it is the same code as for a real split.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "system_wrapper.h"

namespace pelk {

// What a split would write to one output file or the log.
struct DryOutput {
  std::string name;  // its name in its folder
  std::string path;  // full path, as messages show it
  bool exists = false;
  FileIdentity file;    // of the existing file
  FileIdentity folder;  // of the folder it lands in
  // The full path of the folder it lands in when the split makes that
  // folder first; "" when the folder exists.
  std::string plannedFolder;
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  std::int32_t blocks = 0;  // blocks copied to it; none for the log
};

class DryRunSystem : public SystemWrapper {
 public:
  // Takes the real system's free file slots now: the split that follows
  // starts with as many, and an open beyond them fails as it would there.
  explicit DryRunSystem(System& real) : SystemWrapper(real), freeSlots_(real.freeFileSlots()) {}

  // Every output and log opened so far, in the order of opening.
  const std::deque<DryOutput>& outputs() const { return outputs_; }
  std::deque<DryOutput>& outputs() { return outputs_; }
  // Every raw file opened so far.
  const std::vector<FileIdentity>& inputs() const { return inputs_; }

  // A folder that the split makes before it begins (a folder of its own
  // for each raw file): while it is missing, the dry run takes it as an
  // empty folder, in which every output is new.
  void planFolder(const std::string& folder) { plannedFolder_ = folder; }

  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override;
  OpenError makeFolder(const std::string&) override { return OpenError::kNone; }
  void removeLeftoverReplacements(const std::string&) override {}
  // The planned folder is there, as the split will have made it.
  OpenError probeFolder(const std::string& path) override;
  // What the real system said to the last probe or open that found a
  // refusal; nothing for the refusals foretold here (a limit of open files).
  SystemError lastError() const override { return lastError_; }
  LetterCase letterCaseOf(const std::string& folder, bool) override {
    return real().letterCaseOf(folder, false);
  }
  std::uint64_t freeFileSlots() override {
    return freeSlots_ == kNoFileLimit ? kNoFileLimit : freeSlots_ - opened_;
  }

 private:
  // Whether the real system would refuse another open for the limit. A
  // split closes no file before its last open, so opens only add up.
  bool outOfSlots() const { return freeSlots_ != kNoFileLimit && opened_ >= freeSlots_; }

  std::uint64_t freeSlots_;
  std::uint64_t opened_ = 0;
  std::deque<DryOutput> outputs_;  // a deque: the files point into it
  // Whether `name` lies in the planned folder while that is missing.
  bool inMissingPlannedFolder(const std::string& name);

  std::string plannedFolder_;
  std::vector<FileIdentity> inputs_;
  SystemError lastError_;
};

}  // namespace pelk
