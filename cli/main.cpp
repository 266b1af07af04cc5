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
#include "counting_system.h"
#include "dry_run_system.h"
#include "dry_run_table.h"
#include "fatal_causes.h"
#include "fatal_error.h"
#include "json_report.h"
#include "progress_line.h"
#include "split_run.h"
#include "standard_output.h"
#include "system.h"

namespace {

using pelk::cli::CallReport;
using pelk::cli::FileReport;
using pelk::cli::filesUsageError;
using pelk::cli::kExitRefused;
using pelk::cli::kExitReportLost;
using pelk::cli::kExitSplit;
using pelk::cli::kGoOn;
using pelk::cli::kProgram;
using pelk::cli::Outcome;
using pelk::cli::parseArguments;
using pelk::cli::ProgressLine;
using pelk::cli::Settings;
using pelk::cli::StandardOutput;

// Why FILE cannot be split, as a usage error says it.
const char* fileProblem(pelk::OpenError error) {
  switch (error) {
    case pelk::OpenError::kPathNotFound:
      return "no such file";
    case pelk::OpenError::kFolderInTheWay:
    case pelk::OpenError::kLinkInTheWay:
    case pelk::OpenError::kNotAFile:
      return "not a regular file";
    case pelk::OpenError::kNameTooLong:
      if (pelk::longPathsNeedSwitchingOn()) {
        return "file name too long, or a path too long for this Windows (long paths are not "
               "switched on)";
      }
      return "file name too long or not valid";
    case pelk::OpenError::kBadName:
      return "file name too long or not valid";
    case pelk::OpenError::kAccessDenied:
      return "permission denied";
    default:
      return "cannot be opened";
  }
}

// The severe line, which scripts read, then what it means in plain words.
void reportFatal(const std::string& severeText, const std::string& plainWords,
                 StandardOutput& status) {
  status.pause();
  pelk::writeStandardText(stderr, std::string(kProgram) + ": " + severeText + "\n" + kProgram +
                                      ": " + plainWords + "\n");
}

void reportFatal(const pelk::FatalError& error, StandardOutput& status) {
  reportFatal(error.severeText(), pelk::plainWords(error), status);
}

// Splits FILE. With a report to make, the system is decorated to count
// what reaches each file.
FileReport splitFile(pelk::System& system, const std::string& file, const Settings& settings,
                     StandardOutput& status) {
  FileReport report;
  report.path = file;
  pelk::CountingSystem counting(system);
  pelk::Engine engine(settings.json ? counting : system, status, settings.options);
  if (settings.json) counting.countBlocksOf(engine);
  try {
    bool refused = engine.splitRawFile(file) == pelk::SplitOutcome::kRefused;
    report.outcome = refused ? Outcome::kRefused : Outcome::kSplit;
    report.exitStatus = refused ? kExitRefused : kExitSplit;
  } catch (const pelk::FatalError& error) {
    reportFatal(error, status);
    pelk::cli::setFatal(report, error);
  }
  report.counters = engine.counters();
  if (settings.json) report.outputs = pelk::cli::writtenReport(counting.writtenFiles(engine));
  engine.files().closeAll();
  return report;
}

int reportPreview(const pelk::SplitPreview& preview, StandardOutput& status) {
  for (const std::string& line : preview.statusLines)
    status.appendStatusLine(line);
  if (!preview.statusLines.empty()) status.appendStatusLine("");
  for (const std::string& line : pelk::cli::outputTable(preview))
    status.writeLine(line);
  if (preview.fatalNumber != 0) {
    reportFatal(preview.severeText, preview.plainWords, status);
    return preview.fatalNumber;
  }
  return preview.refused ? kExitRefused : kExitSplit;
}

// Every FILE is named relative to the folder the call began in; each split
// moves into its file's folder.
class StartFolder {
 public:
  explicit StartFolder(pelk::System& system) : system_(system), path_(system.fullPath(".")) {}
  // False when the folder has no full path to come back by.
  bool known() const { return path_ != "."; }
  // Throws as a split does when it cannot move into a folder.
  void enter() {
    pelk::OpenError error = system_.setCurrentDirectory(path_);
    if (error != pelk::OpenError::kNone) {
      throw pelk::FatalError(pelk::openErrorNumber(error), pelk::kRawUnit, path_,
                             pelk::causeOf(error));
    }
  }

 private:
  pelk::System& system_;
  std::string path_;
};

pelk::SplitPreview preview(pelk::System& system, StartFolder& start, const std::string& file,
                           const Settings& settings, StandardOutput& status) {
  try {
    start.enter();
  } catch (const pelk::FatalError& error) {
    pelk::SplitPreview failed;
    failed.rawFile = file;
    failed.fatalNumber = error.number();
    failed.fatalUnit = error.unit();
    failed.fatalPath = error.path();
    failed.severeText = error.severeText();
    failed.plainWords = pelk::plainWords(error);
    return failed;
  }
  return pelk::previewSplit(system, file, settings.options, &status);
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
      return filesUsageError(file + ": " + fileProblem(problem), settings);
    }
  }
  bool several = settings.files.size() > 1;
  StartFolder start(system);
  if (several && !start.known()) {
    return filesUsageError("the current folder's path is too long", settings);
  }

  pelk::cli::StandardErrorTerminal terminal;
  bool drawProgress = !settings.quiet && pelk::standardErrorIsTerminal();
  ProgressLine progress(drawProgress ? &terminal : nullptr);
  StandardOutput status(progress, !settings.quiet && !settings.json, !settings.json);
  std::vector<pelk::SplitPreview> previews;
  if (several || settings.dryRun) {
    for (const std::string& file : settings.files) {
      progress.start(settings.dryRun ? file : "checking " + file);
      previews.push_back(preview(system, start, file, settings, status));
    }
    progress.erase();
    pelk::SharedOutput shared = pelk::findSharedOutput(previews, system);
    if (shared.found) return filesUsageError(sharedOutputProblem(shared, settings), settings);
  }

  CallReport report;
  report.dryRun = settings.dryRun;
  report.options = settings.options;
  for (std::size_t i = 0; i < settings.files.size(); ++i) {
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
