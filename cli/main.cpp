// pelk-split: splits receiver raw files from the command line.
//
// Does for each FILE what opening it in the window and pressing "Split"
// does: output files and Pelk.log land in FILE's folder, and standard output
// receives the status lines. --dry-run runs the same split over a system
// that writes nothing and tells what the split would write. --json puts one
// report of the whole call for programs on standard output instead
// (json_report.h).
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "dry_run.h"
#include "end_line.h"
#include "fatal_causes.h"
#include "fatal_error.h"
#include "file_run.h"
#include "interruption.h"
#include "json_report.h"
#include "output_folder.h"
#include "progress_line.h"
#include "standard_output.h"
#include "system.h"
#include "system_causes.h"

namespace {

using pelk::cli::CallReport;
using pelk::cli::FileReport;
using pelk::cli::filesUsageError;
using pelk::cli::kGoOn;
using pelk::cli::kProgram;
using pelk::cli::parseArguments;
using pelk::cli::preview;
using pelk::cli::ProgressLine;
using pelk::cli::reportPreview;
using pelk::cli::Settings;
using pelk::cli::splitFile;
using pelk::cli::StandardOutput;

// Whether the raw file of `output` is one that `writer` writes, under the
// name it has: a FILE that an earlier split made.
bool isOutputOf(const pelk::SplitPreview& output, const pelk::SplitPreview& writer) {
  for (const pelk::FileIdentity& raw : output.inputs) {
    for (const pelk::DryOutput& written : writer.outputs) {
      if (written.file.sameFileAs(raw)) return true;
    }
  }
  return false;
}

bool sameRawFile(const pelk::SplitPreview& a, const pelk::SplitPreview& b) {
  return !a.inputs.empty() && !b.inputs.empty() && a.inputs.front().sameFileAs(b.inputs.front());
}

// Why two FILEs cannot be split in one call, and how to get past it.
std::string sharedOutputProblem(pelk::System& system, const pelk::SharedOutput& shared,
                                const Settings& settings,
                                const std::vector<pelk::SplitPreview>& previews) {
  const std::string& writer = settings.files[shared.writer];
  const std::string& other = settings.files[shared.other];
  const pelk::SplitPreview& writing = previews[shared.writer];
  const pelk::SplitPreview& met = previews[shared.other];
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
  if (!pelk::cli::hasPlaceholder(pattern)) {
    return problem + ": give each its own folder with -o DIR/" + pelk::cli::kNameField;
  }
  // Raw files of one name, from folders of different names.
  std::string writerParent;
  std::string otherParent;
  if (pattern.find(pelk::cli::kParentField) == std::string::npos &&
      pelk::cli::rawFileParent(system, writer, &writerParent).empty() &&
      pelk::cli::rawFileParent(system, other, &otherParent).empty() &&
      writerParent != otherParent) {
    return problem + ": give each its own folder with -o DIR/" + pelk::cli::kParentField + "/" +
           pelk::cli::kNameField;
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
std::string folderGivenAsFile(const pelk::System& system, const std::string& folder) {
  std::string files = folder;
  if (system.folderPart(files) != files) files += "/";
  return folder + ": a folder, not a raw file: name the raw files in it (" + kProgram + " " +
         files + "*.raw) or in its folders (" + kProgram + " " + files + "*/*.raw)";
}

}  // namespace

int main(int argc, char** argv) {
  pelk::prepareProcess();
  Settings settings;
  int parsed = parseArguments(pelk::commandLineArguments(argc, argv), &settings);
  if (parsed != kGoOn) return parsed;

  pelk::System& system = pelk::platformSystem();
  // Opening a unit creates nothing for reading, but a usage error says more
  // than a fatal one: check before anything is opened.
  const std::size_t count = settings.files.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& file = settings.files[i];
    pelk::OpenError problem = system.probeRegularFile(file);
    if (problem == pelk::OpenError::kFolderInTheWay) {
      return filesUsageError(folderGivenAsFile(system, file), settings,
                             reasonOf(i, count, "a folder, not a raw file"));
    }
    if (problem != pelk::OpenError::kNone) {
      const char* reason = pelk::rawFileProblem(problem);
      return filesUsageError(file + ": " + reason, settings, reasonOf(i, count, reason));
    }
  }
  std::vector<pelk::cli::OutputFolder> folders(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string problem =
        outputFolderOf(system, settings.options.outputFolder, settings.files[i], &folders[i]);
    if (!problem.empty()) return filesUsageError(problem, settings, reasonOf(i, count, problem));
  }
  bool several = settings.files.size() > 1;

  pelk::watchStopRequests();
  pelk::cli::StandardErrorTerminal terminal;
  bool drawProgress = !settings.quiet && pelk::standardErrorIsTerminal();
  ProgressLine progress(drawProgress ? &terminal : nullptr);
  StandardOutput status(system, progress, !settings.quiet && !settings.json, !settings.json);
  std::vector<pelk::SplitPreview> previews;
  const std::uint64_t callSize = drawProgress ? pelk::cli::sizeOfFiles(system, settings.files) : 0;
  if (several || settings.dryRun) {
    progress.startCall(callSize);
    for (std::size_t i = 0; i < settings.files.size(); ++i) {
      const std::string& file = settings.files[i];
      progress.start(settings.dryRun ? file : "checking " + file);
      previews.push_back(preview(system, file, settings, folders[i], status));
      if (pelk::cli::checkStopped(previews)) break;
    }
    progress.erase();
    pelk::SharedOutput shared = pelk::findSharedOutput(previews, system);
    if (shared.found && !pelk::cli::checkStopped(previews)) {
      std::string problem = sharedOutputProblem(system, shared, settings, previews);
      std::vector<std::string> reasons = reasonOf(shared.writer, count, problem);
      reasons[shared.other] = problem;
      return filesUsageError(problem, settings, reasons);
    }
  }

  progress.startCall(callSize);
  CallReport report;
  report.dryRun = settings.dryRun;
  report.options = settings.options;
  if (!settings.dryRun && pelk::cli::checkStopped(previews)) {
    // Stopped while the FILEs were looked at: none is split.
    pelk::cli::reportStoppedCheck(settings.files, previews, system.stopSignal(), report, status);
  }
  for (std::size_t i = report.files.size(); i < count; ++i) {
    const std::string& file = settings.files[i];
    if (several && (settings.dryRun || !settings.quiet))
      status.writeLine("== " + pelk::printable(file));
    if (settings.dryRun) {
      report.files.push_back(reportPreview(system, previews[i], folders[i], status));
    } else {
      progress.start(file);
      report.files.push_back(splitFile(system, file, settings, folders[i], status));
      progress.erase();
    }
    if (report.files.back().outcome == pelk::cli::Outcome::kInterrupted) break;
  }
  // The FILEs after an interrupted one are not begun.
  for (std::size_t next = report.files.size(); next < count; ++next) {
    FileReport notTried;
    notTried.path = settings.files[next];
    report.files.push_back(notTried);
  }
  if (settings.json) status.write(pelk::cli::jsonDocument(report));
  if (!status.flush()) {
    pelk::cli::tellStandardOutputLost(settings.json ? "the report" : "the status lines",
                                      status.error());
    report.outputLost = true;
  }
  std::string last = pelk::cli::endLine(report);
  if (!last.empty()) pelk::writeStandardText(stderr, std::string(kProgram) + ": " + last + "\n");
  return pelk::cli::exitStatusOf(report);
}
