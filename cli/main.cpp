// pelk-split: splits receiver raw files from the command line.
//
// Does for each FILE what opening it in the window and pressing "Split"
// does: output files and Pelk.log land in FILE's folder, and standard output
// receives the status lines. --dry-run runs the same split over a system
// that writes nothing and tells what the split would write. --json puts one
// report of the whole call for programs on standard output instead
// (json_report.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "dry_run.h"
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
using pelk::cli::kExitReportLost;
using pelk::cli::kExitSplit;
using pelk::cli::kGoOn;
using pelk::cli::kProgram;
using pelk::cli::parseArguments;
using pelk::cli::preview;
using pelk::cli::ProgressLine;
using pelk::cli::reportFatal;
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
std::string sharedOutputProblem(const pelk::SharedOutput& shared, const Settings& settings,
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
  if (settings.options.outputFolder.find(pelk::cli::kNameField) == std::string::npos) {
    problem += std::string(": give each its own folder with -o DIR/") + pelk::cli::kNameField;
  }
  return problem;
}

}  // namespace

int main(int argc, char** argv) {
  pelk::prepareProcess();
  Settings settings;
  int parsed = parseArguments(pelk::commandLineArguments(argc, argv), &settings);
  if (parsed != kGoOn) return parsed;

  std::string unmatched;
  settings.files = pelk::expandWildcards(settings.files, &unmatched);
  if (!unmatched.empty()) return filesUsageError(unmatched + ": no file matches it", settings);

  pelk::System& system = pelk::platformSystem();
  // Opening a unit creates nothing for reading, but a usage error says more
  // than a fatal one: check before anything is opened.
  for (const std::string& file : settings.files) {
    pelk::OpenError problem = system.probeRegularFile(file);
    if (problem != pelk::OpenError::kNone) {
      return filesUsageError(file + ": " + pelk::rawFileProblem(problem), settings);
    }
  }
  std::vector<pelk::cli::OutputFolder> folders(settings.files.size());
  for (std::size_t i = 0; i < settings.files.size(); ++i) {
    std::string problem =
        outputFolderOf(system, settings.options.outputFolder, settings.files[i], &folders[i]);
    if (!problem.empty()) return filesUsageError(problem, settings);
  }
  bool several = settings.files.size() > 1;

  pelk::watchStopRequests();
  pelk::cli::StandardErrorTerminal terminal;
  bool drawProgress = !settings.quiet && pelk::standardErrorIsTerminal();
  ProgressLine progress(drawProgress ? &terminal : nullptr);
  StandardOutput status(progress, !settings.quiet && !settings.json, !settings.json);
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
    pelk::SharedOutput shared = pelk::findSharedOutput(previews, system, !settings.dryRun);
    if (shared.found && !pelk::cli::checkStopped(previews)) {
      return filesUsageError(sharedOutputProblem(shared, settings, previews), settings);
    }
  }

  progress.startCall(callSize);
  CallReport report;
  report.dryRun = settings.dryRun;
  report.options = settings.options;
  bool stopped = !settings.dryRun && pelk::cli::checkStopped(previews);
  if (stopped) {
    pelk::cli::reportStoppedCheck(settings.files, previews, system.stopSignal(), report, status);
  }
  for (std::size_t i = 0; i < settings.files.size() && !stopped; ++i) {
    const std::string& file = settings.files[i];
    if (several && (settings.dryRun || !settings.quiet)) status.writeLine("== " + file);
    FileReport fileReport;
    if (settings.dryRun) {
      fileReport = pelk::cli::previewReport(previews[i], reportPreview(previews[i], status));
      fileReport.outputFolder = folders[i].path;
    } else {
      progress.start(file);
      try {
        fileReport = splitFile(system, file, settings, folders[i], status);
      } catch (const pelk::FatalError& error) {
        reportFatal(error, status);
        fileReport.path = file;
        fileReport.outputFolder = folders[i].path;
        pelk::cli::setFatal(fileReport, error);
      }
      progress.erase();
    }
    if (report.exitStatus == kExitSplit) report.exitStatus = fileReport.exitStatus;
    report.files.push_back(fileReport);
    if (fileReport.outcome == pelk::cli::Outcome::kInterrupted) {
      // The next FILE is not begun; the call ends as the signal asks.
      report.exitStatus = fileReport.exitStatus;
      for (std::size_t next = i + 1; next < settings.files.size(); ++next) {
        FileReport notTried;
        notTried.path = settings.files[next];
        report.files.push_back(notTried);
      }
      stopped = true;
    }
  }
  if (settings.json) status.write(pelk::cli::jsonDocument(report));
  if (!status.flush()) {
    const char* what = settings.json ? "the report" : "the status lines";
    std::fprintf(stderr, "%s: %s could not all be written to standard output: %s\n", kProgram, what,
                 std::strerror(status.error()));
    if (report.exitStatus == kExitSplit) report.exitStatus = kExitReportLost;
  }
  return report.exitStatus;
}
