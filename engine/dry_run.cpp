#include "dry_run.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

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

// A file of one preview that an output may meet: one of its outputs, or
// (without one) its raw file.
struct NearFile {
  std::size_t preview;
  const DryOutput* output;
};

// The files of the previews under the keys by which they may meet: their
// names in any case in a folder alike in any case, or in a folder of one
// number, and their own numbers. An output is held against the files under
// its keys alone, so the search takes time in proportion to the files, not
// to their pairs.
class FileIndex {
 public:
  FileIndex(const std::vector<SplitPreview>& previews, const System& system,
            const NameMeetings& meetings)
      : system_(system), meetings_(meetings) {
    for (std::size_t preview = 0; preview < previews.size(); ++preview) {
      const std::string& raw = previews[preview].rawPath;
      std::string rawFolder = system.folderPart(raw);
      add(inFolder(raw.substr(rawFolder.size()), rawFolder), {preview, nullptr});
      for (const FileIdentity& input : previews[preview].inputs)
        add(numbered(input), {preview, nullptr});
      for (const DryOutput& output : previews[preview].outputs) {
        for (const std::string& key : keysOf(output))
          add(key, {preview, &output});
      }
    }
  }

  // The files `output` may meet, each once, in the order of the previews.
  std::vector<NearFile> near(const DryOutput& output) const {
    std::vector<NearFile> files;
    for (const std::string& key : keysOf(output)) {
      auto found = files_.find(key);
      if (found != files_.end())
        files.insert(files.end(), found->second.begin(), found->second.end());
    }
    auto before = [](const NearFile& a, const NearFile& b) {
      return a.preview != b.preview ? a.preview < b.preview : a.output < b.output;
    };
    auto same = [](const NearFile& a, const NearFile& b) {
      return a.preview == b.preview && a.output == b.output;
    };
    std::sort(files.begin(), files.end(), before);
    files.erase(std::unique(files.begin(), files.end(), same), files.end());
    return files;
  }

 private:
  std::vector<std::string> keysOf(const DryOutput& output) const {
    std::vector<std::string> keys = {inFolder(output.name, folderOf(output, system_))};
    if (output.plannedFolder.empty() && output.folder.known) {
      keys.push_back(nameInAnyCase(output.name) + '\0' + numbered(output.folder));
    }
    if (output.file.known) keys.push_back(numbered(output.file));
    return keys;
  }

  std::string inFolder(const std::string& name, const std::string& folder) const {
    return nameInAnyCase(name) + '\0' + meetings_.folderKey(folder);
  }

  static std::string numbered(const FileIdentity& file) {
    return file.known ? "#" + std::to_string(file.volume) + ":" + std::to_string(file.index) : "";
  }

  void add(const std::string& key, const NearFile& file) {
    if (!key.empty()) files_[key].push_back(file);
  }

  const System& system_;
  const NameMeetings& meetings_;
  std::unordered_map<std::string, std::vector<NearFile>> files_;
};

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

SharedOutput findSharedOutput(const std::vector<SplitPreview>& previews, System& system,
                              bool mayMakeFile) {
  SharedOutput shared;
  NameMeetings meetings(system, mayMakeFile);
  const FileIndex index(previews, system, meetings);
  for (std::size_t writer = 0; writer < previews.size(); ++writer) {
    for (const DryOutput& output : previews[writer].outputs) {
      std::vector<NearFile> near = index.near(output);
      for (std::size_t at = 0; at < near.size();) {
        const std::size_t other = near[at].preview;
        bool rawFile = false;
        bool bothWrite = false;
        for (; at < near.size() && near[at].preview == other; ++at) {
          if (other == writer) continue;
          if (!near[at].output) {
            rawFile = rawFile || isRawFileOf(output, previews[other], meetings, system);
          } else if (other > writer) {
            bothWrite = bothWrite || outputsMeet(output, *near[at].output, meetings, system);
          }
        }
        if (rawFile || bothWrite) {
          shared.found = true;
          shared.writer = writer;
          shared.other = other;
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
