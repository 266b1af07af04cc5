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
#include "dry_run_system.h"
#include "fatal_causes.h"
#include "fatal_error.h"
#include "file_run.h"
#include "interruption.h"
#include "json_report.h"
#include "progress_line.h"
#include "standard_output.h"
#include "system.h"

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
using pelk::cli::StartFolder;

// Why DIR of --output-dir cannot take the outputs, as a usage error says it.
std::string outputFolderProblem(pelk::OpenError error) {
  switch (error) {
    case pelk::OpenError::kPathNotFound:
      return "no such folder";
    case pelk::OpenError::kNotAFile:
      return "not a folder";
    case pelk::OpenError::kAccessDenied:
      return "permission denied";
    case pelk::OpenError::kBadName:
    case pelk::OpenError::kNameTooLong:
      return "folder name too long or not valid";
    default:
      return "cannot be used";
  }
}

std::string sharedOutputProblem(const pelk::SharedOutput& shared, const Settings& settings) {
  const std::string& writer = settings.files[shared.writer];
  const std::string& other = settings.files[shared.other];
  if (shared.rawFile) return writer + " would overwrite " + other + ", a raw file of this call";
  return writer + " and " + other + " would both write " + shared.name;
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
  for (const std::string& file : settings.files) {
    pelk::OpenError problem = system.probeRegularFile(file);
    if (problem != pelk::OpenError::kNone) {
      return filesUsageError(file + ": " + pelk::rawFileProblem(problem), settings);
    }
  }
  const std::string& outputFolder = settings.options.outputFolder;
  if (!outputFolder.empty()) {
    pelk::OpenError problem = system.probeFolder(outputFolder);
    if (problem != pelk::OpenError::kNone) {
      return filesUsageError(outputFolder + ": " + outputFolderProblem(problem), settings);
    }
  }
  bool several = settings.files.size() > 1;
  StartFolder start(system);
  if (several && !start.known()) {
    return filesUsageError("the current folder's path is too long", settings);
  }

  pelk::watchStopRequests();
  pelk::cli::StandardErrorTerminal terminal;
  bool drawProgress = !settings.quiet && pelk::standardErrorIsTerminal();
  ProgressLine progress(drawProgress ? &terminal : nullptr);
  StandardOutput status(progress, !settings.quiet && !settings.json, !settings.json);
  std::vector<pelk::SplitPreview> previews;
  if (several || settings.dryRun) {
    for (const std::string& file : settings.files) {
      progress.start(settings.dryRun ? file : "checking " + file);
      previews.push_back(preview(system, start, file, settings, status));
      if (pelk::cli::checkStopped(previews)) break;
    }
    progress.erase();
    pelk::SharedOutput shared = pelk::findSharedOutput(previews, system);
    if (shared.found && !pelk::cli::checkStopped(previews)) {
      return filesUsageError(sharedOutputProblem(shared, settings), settings);
    }
  }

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
    } else {
      progress.start(file);
      try {
        if (several) start.enter();
        fileReport = splitFile(system, file, settings, status);
      } catch (const pelk::FatalError& error) {
        reportFatal(error, status);
        fileReport.path = file;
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
