#include "dry_run.h"

#include <algorithm>

#include "fatal_causes.h"
#include "fatal_error.h"
#include "name_meetings.h"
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

// The folder an output lands in: the one to be made, or the existing one
// of its full path.
std::string folderOf(const DryOutput& output, const System& system) {
  return output.plannedFolder.empty() ? system.folderPart(output.path) : output.plannedFolder;
}

// Names are compared first: most outputs differ in them, and only outputs
// alike in name need their folders compared. A file system may give one
// file or folder a number of its own for each spelling (FUSE): where the
// numbers differ, the names decide.
bool outputsMeet(const DryOutput& a, const DryOutput& b, NameMeetings& meetings,
                 const System& system) {
  if (a.file.sameFileAs(b.file)) return true;
  if (!sameNameInAnyCase(a.name, b.name)) return false;
  bool bothExist = a.plannedFolder.empty() && b.plannedFolder.empty();
  std::string folder = folderOf(a, system);
  bool oneFolder = (bothExist && a.folder.sameFileAs(b.folder)) ||
                   meetings.sameFolder(folder, folderOf(b, system));
  return oneFolder && meetings.sameName(folder, !a.plannedFolder.empty(), a.name, b.name);
}

bool isRawFileOf(const DryOutput& output, const SplitPreview& other, NameMeetings& meetings,
                 const System& system) {
  if (std::any_of(other.inputs.begin(), other.inputs.end(),
                  [&](const FileIdentity& raw) { return output.file.sameFileAs(raw); })) {
    return true;
  }
  std::string rawFolder = system.folderPart(other.rawPath);
  std::string rawName = other.rawPath.substr(rawFolder.size());
  if (!sameNameInAnyCase(output.name, rawName)) return false;
  std::string folder = folderOf(output, system);
  return meetings.sameFolder(folder, rawFolder) &&
         meetings.sameName(folder, !output.plannedFolder.empty(), output.name, rawName);
}

}  // namespace

SplitPreview previewSplit(System& real, const std::string& rawFile, const OptionFlags& options,
                          StatusList* progress, bool makesOutputFolder) {
  SplitPreview preview;
  preview.rawFile = rawFile;
  // With its folder's links resolved, as outputs' paths have theirs.
  preview.rawPath = real.outputFullPath(rawFile);
  DryRunSystem system(real);
  if (makesOutputFolder) system.planFolder(options.outputFolder);
  {
    KeptStatus status(preview.statusLines, progress);
    Engine engine(system, status, options);
    try {
      SplitOutcome outcome = engine.splitRawFile(rawFile);
      preview.refused = outcome == SplitOutcome::kRefused;
      preview.interrupted = outcome == SplitOutcome::kInterrupted;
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

SharedOutput findSharedOutput(const std::vector<SplitPreview>& previews, System& system,
                              bool mayMakeFile) {
  SharedOutput shared;
  NameMeetings meetings(system, mayMakeFile);
  for (std::size_t writer = 0; writer < previews.size(); ++writer) {
    for (const DryOutput& output : previews[writer].outputs) {
      for (std::size_t index = 0; index < previews.size(); ++index) {
        if (index == writer) continue;
        const SplitPreview& other = previews[index];
        bool rawFile = isRawFileOf(output, other, meetings, system);
        bool bothWrite =
            index > writer &&
            std::any_of(other.outputs.begin(), other.outputs.end(), [&](const DryOutput& theirs) {
              return outputsMeet(output, theirs, meetings, system);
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
