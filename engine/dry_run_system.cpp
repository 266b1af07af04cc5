#include "dry_run_system.h"

#include <algorithm>
#include <map>

#include "fatal_causes.h"
#include "fatal_error.h"
#include "split_run.h"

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

 private:
  DryOutput* output_;
};

// Keeps the status lines and passes the progress on.
class KeptStatus : public StatusList {
 public:
  KeptStatus(std::vector<std::string>& lines, StatusList* progress)
      : lines_(lines), progress_(progress) {}
  void appendStatusLine(const std::string& text) override { lines_.push_back(text); }
  void repaintMainWindow() override {}
  void splitProgress(const SplitProgress& progress) override {
    if (progress_) progress_->splitProgress(progress);
  }

 private:
  std::vector<std::string>& lines_;
  StatusList* progress_;
};

bool outputsMeet(const DryOutput& a, const DryOutput& b, const System& system) {
  // Folders still to be made are named from one --output-dir: their paths
  // are spelt alike.
  if (!a.plannedFolder.empty() || !b.plannedFolder.empty()) {
    return system.sameFileName(a.plannedFolder, b.plannedFolder) &&
           system.sameFileName(a.name, b.name);
  }
  if (a.file.sameFileAs(b.file)) return true;
  return a.folder.sameFileAs(b.folder) && system.sameFileName(a.name, b.name);
}

}  // namespace

// Each open takes a slot, as the real one takes a descriptor. The real
// system looks at what lies under an output's name before it asks for a
// descriptor, so that refusal comes first.
std::unique_ptr<SystemFile> DryRunSystem::open(const std::string& name, FileRole role,
                                               Access access, Sharing sharing, OpenError* error) {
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
    if (file) {
      ++opened_;
      inputs_.push_back(file->identity());
    }
    return file;
  }
  OutputProbe probe;
  if (!inPlannedFolder_ || !real().folderPart(name).empty()) {
    probe = real().probeOutput(name, access, sharing);
  }
  *error = probe.error;
  if (!isNotAFile(probe.error) && outOfSlots()) *error = OpenError::kTooManyFiles;
  if (*error != OpenError::kNone) return nullptr;
  ++opened_;
  DryOutput output;
  output.name = name;
  output.path = fullPath(name);
  output.exists = probe.exists;
  output.file = probe.file;
  output.folder = probe.folder;
  if (inPlannedFolder_) output.plannedFolder = real().fullPath(plannedFolder_);
  outputs_.push_back(output);
  return std::make_unique<DryFile>(&outputs_.back());
}

std::string DryRunSystem::fullPath(const std::string& name) {
  if (inPlannedFolder_ && real().folderPart(name).empty()) {
    return real().fullPath(plannedFolder_ + "/" + name);
  }
  return real().fullPath(name);
}

// The current folder stays where it was while the planned folder is
// current: names in it are made full by fullPath and probed by nobody.
OpenError DryRunSystem::setCurrentDirectory(const std::string& folder) {
  inPlannedFolder_ = !plannedFolder_.empty() && folder == plannedFolder_ &&
                     real().probeFolder(folder) == OpenError::kPathNotFound;
  if (inPlannedFolder_) return OpenError::kNone;
  return real().setCurrentDirectory(folder);
}

SplitPreview previewSplit(System& real, const std::string& rawFile, const OptionFlags& options,
                          StatusList* progress, bool makesOutputFolder) {
  SplitPreview preview;
  preview.rawFile = rawFile;
  DryRunSystem system(real);
  if (makesOutputFolder) system.planFolder(options.outputFolder);
  {
    KeptStatus status(preview.statusLines, progress);
    Engine engine(system, status, options);
    std::map<Unit, std::int32_t> blocks;
    engine.setBlockListener([&blocks](BlockType, Unit destUnit) { ++blocks[destUnit]; });
    try {
      SplitOutcome outcome = engine.splitRawFile(rawFile);
      preview.refused = outcome == SplitOutcome::kRefused;
      preview.interrupted = outcome == SplitOutcome::kInterrupted;
      preview.stoppedAt = engine.stoppedAt();
    } catch (const FatalError& error) {
      preview.fatal = reportOf(error);
    }
    preview.counters = engine.counters();
    preview.damagedBlocks = engine.damagedBlocks();
    for (const auto& [unit, count] : blocks) {
      if (unit < kFirstOutputUnit || !engine.files().isOpen(unit)) continue;
      const std::string& path = engine.files().pathOf(unit);
      for (DryOutput& output : system.outputs()) {
        if (output.path == path) output.blocks = count;
      }
    }
  }
  preview.outputs = system.outputs();
  preview.inputs = system.inputs();
  return preview;
}

SharedOutput findSharedOutput(const std::vector<SplitPreview>& previews, const System& system) {
  SharedOutput shared;
  for (std::size_t writer = 0; writer < previews.size(); ++writer) {
    for (const DryOutput& output : previews[writer].outputs) {
      for (std::size_t index = 0; index < previews.size(); ++index) {
        if (index == writer) continue;
        const SplitPreview& other = previews[index];
        bool rawFile =
            std::any_of(other.inputs.begin(), other.inputs.end(),
                        [&](const FileIdentity& raw) { return output.file.sameFileAs(raw); });
        bool bothWrite = index > writer && std::any_of(other.outputs.begin(), other.outputs.end(),
                                                       [&](const DryOutput& theirs) {
                                                         return outputsMeet(output, theirs, system);
                                                       });
        if (rawFile || bothWrite) {
          shared.found = true;
          shared.writer = writer;
          shared.other = index;
          shared.name = output.name;
          shared.rawFile = rawFile;
          return shared;
        }
      }
    }
  }
  return shared;
}

}  // namespace pelk
