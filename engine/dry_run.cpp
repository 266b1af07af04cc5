#include "dry_run.h"

#include <algorithm>

#include "fatal_causes.h"
#include "fatal_error.h"
#include "split_run.h"
#include "written_files.h"

namespace pelk {

namespace {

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

SplitPreview previewSplit(System& real, const std::string& rawFile, const OptionFlags& options,
                          StatusList* progress, bool makesOutputFolder) {
  SplitPreview preview;
  preview.rawFile = rawFile;
  DryRunSystem system(real);
  if (makesOutputFolder) system.planFolder(options.outputFolder);
  {
    KeptStatus status(preview.statusLines, progress);
    Engine engine(system, status, options);
    try {
      preview.outcome = engine.splitRawFile(rawFile);
      preview.stoppedAt = engine.stoppedAt();
    } catch (const FatalError& error) {
      preview.fatal = error;
    }
    preview.counters = engine.counters();
    preview.damagedBlocks = engine.damagedBlocks();
    preview.cutLines = engine.cutLines();
    addBlockCounts(engine, system.outputs());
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
