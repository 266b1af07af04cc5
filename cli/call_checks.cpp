#include "call_checks.h"

#include "system_causes.h"

namespace pelk::cli {

namespace {

// Whether the raw file of `output` is one that `writer` writes, under the
// name it has: a FILE that an earlier split made.
bool isOutputOf(const SplitPreview& output, const SplitPreview& writer) {
  for (const FileIdentity& raw : output.inputs) {
    for (const DryOutput& written : writer.outputs) {
      if (written.file.sameFileAs(raw)) return true;
    }
  }
  return false;
}

bool sameRawFile(const SplitPreview& a, const SplitPreview& b) {
  return !a.inputs.empty() && !b.inputs.empty() && a.inputs.front().sameFileAs(b.inputs.front());
}

// Why two FILEs cannot be split in one call, and how to get past it.
std::string sharedOutputProblem(System& system, const SharedOutput& shared,
                                const Settings& settings,
                                const std::vector<SplitPreview>& previews) {
  const std::string& writer = settings.files[shared.writer];
  const std::string& other = settings.files[shared.other];
  const SplitPreview& writing = previews[shared.writer];
  const SplitPreview& met = previews[shared.other];
  if (sameRawFile(writing, met)) return writer + " and " + other + " are one raw file, named twice";
  // A pattern such as *.raw takes the outputs of an earlier split too.
  for (auto [made, maker] : {std::pair{&met, &writing}, std::pair{&writing, &met}}) {
    if (isOutputOf(*made, *maker)) {
      return (made == &met ? other : writer) + " is an output of an earlier split of " +
             (made == &met ? writer : other) + ": name the raw files alone";
    }
  }
  if (shared.rawFile) return writer + " would overwrite " + other + ", a raw file of this call";
  std::string problem = writer + " and " + other + " would both write " + shared.name;
  const std::string& pattern = settings.options.outputFolder;
  if (!hasPlaceholder(pattern)) {
    return problem + ": give each its own folder with -o DIR/" + kNameField;
  }
  // Raw files of one name, from folders of different names.
  std::string writerParent;
  std::string otherParent;
  if (pattern.find(kParentField) == std::string::npos &&
      rawFileParent(system, writer, &writerParent).empty() &&
      rawFileParent(system, other, &otherParent).empty() && writerParent != otherParent) {
    return problem + ": give each its own folder with -o DIR/" + kParentField + "/" + kNameField;
  }
  return problem;
}

// The reasons of a usage error that refuses FILE `index` of `count`.
std::vector<std::string> reasonOf(std::size_t index, std::size_t count, const std::string& reason) {
  std::vector<std::string> reasons(count);
  reasons[index] = reason;
  return reasons;
}

// A folder named where its raw files were meant, and how to name them.
std::string folderGivenAsFile(const System& system, const std::string& folder) {
  std::string files = folder;
  if (system.folderPart(files) != files) files += "/";
  return folder + ": a folder, not a raw file: name the raw files in it (" + kProgram + " " +
         files + "*.raw) or in its folders (" + kProgram + " " + files + "*/*.raw)";
}

}  // namespace

std::optional<Refusal> checkFiles(System& system, const Settings& settings,
                                  std::vector<OutputFolder>* folders) {
  const std::size_t count = settings.files.size();
  // Opening a unit creates nothing for reading, but a usage error says more
  // than a fatal one: check before anything is opened.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& file = settings.files[i];
    // What an unset variable in a script gives: named, as "" names nothing.
    if (file.empty()) {
      return Refusal{"an empty FILE name: no such file", reasonOf(i, count, "an empty name")};
    }
    OpenError problem = system.probeRegularFile(file);
    if (problem == OpenError::kFolderInTheWay) {
      return Refusal{folderGivenAsFile(system, file),
                     reasonOf(i, count, "a folder, not a raw file")};
    }
    if (problem != OpenError::kNone) {
      const char* reason = rawFileProblem(problem);
      return Refusal{file + ": " + reason, reasonOf(i, count, reason)};
    }
  }
  folders->assign(count, OutputFolder());
  for (std::size_t i = 0; i < count; ++i) {
    std::string problem =
        outputFolderOf(system, settings.options.outputFolder, settings.files[i], &(*folders)[i]);
    if (!problem.empty()) return Refusal{problem, reasonOf(i, count, problem)};
  }
  return std::nullopt;
}

std::optional<Refusal> checkMeetings(System& system, const Settings& settings,
                                     const std::vector<SplitPreview>& previews) {
  SharedOutput shared = findSharedOutput(previews, system, !settings.dryRun);
  if (!shared.found) return std::nullopt;
  std::string problem = sharedOutputProblem(system, shared, settings, previews);
  std::vector<std::string> reasons = reasonOf(shared.writer, settings.files.size(), problem);
  reasons[shared.other] = problem;
  return Refusal{problem, reasons};
}

}  // namespace pelk::cli
