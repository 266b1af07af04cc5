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
#include "call_checks.h"
#include "dry_run.h"
#include "end_line.h"
#include "fatal_error.h"
#include "file_run.h"
#include "interruption.h"
#include "json_report.h"
#include "output_folder.h"
#include "progress_line.h"
#include "standard_output.h"
#include "system.h"

namespace {

using pelk::cli::CallReport;
using pelk::cli::FileReport;
using pelk::cli::filesUsageError;
using pelk::cli::kGoOn;
using pelk::cli::kProgram;
using pelk::cli::OutputFolder;
using pelk::cli::parseArguments;
using pelk::cli::preview;
using pelk::cli::ProgressLine;
using pelk::cli::reportPreview;
using pelk::cli::Settings;
using pelk::cli::splitFile;
using pelk::cli::StandardOutput;

// The dry run of each FILE, before a split of several (files that would
// meet are refused before anything is written) or as the call's own dry
// run; the last one is where the user stopped the call, if they did.
std::vector<pelk::SplitPreview> lookAtFiles(pelk::System& system, const Settings& settings,
                                            const std::vector<OutputFolder>& folders,
                                            ProgressLine& progress, StandardOutput& status) {
  std::vector<pelk::SplitPreview> previews;
  for (std::size_t i = 0; i < settings.files.size(); ++i) {
    const std::string& file = settings.files[i];
    progress.start(settings.dryRun ? file : "checking " + file);
    previews.push_back(preview(system, file, settings, folders[i], status));
    if (pelk::cli::checkStopped(previews)) break;
  }
  progress.erase();
  return previews;
}

// Each FILE split, or its dry run shown, in turn. None is begun after one
// the user stopped, or after they stopped the look before a split.
CallReport runFiles(pelk::System& system, const Settings& settings,
                    const std::vector<OutputFolder>& folders,
                    const std::vector<pelk::SplitPreview>& previews, ProgressLine& progress,
                    StandardOutput& status) {
  const std::size_t count = settings.files.size();
  CallReport report;
  report.dryRun = settings.dryRun;
  report.options = settings.options;
  if (!settings.dryRun && pelk::cli::checkStopped(previews)) {
    pelk::cli::reportStoppedCheck(settings.files, previews, system.stopSignal(), report, status);
  }
  for (std::size_t i = report.files.size(); i < count; ++i) {
    const std::string& file = settings.files[i];
    if (count > 1 && (settings.dryRun || !settings.quiet)) {
      status.writeLine("== " + pelk::printable(file));
    }
    if (settings.dryRun) {
      report.files.push_back(reportPreview(system, previews[i], folders[i], status));
    } else {
      progress.start(file);
      report.files.push_back(splitFile(system, file, settings, folders[i], status));
      progress.erase();
    }
    if (report.files.back().outcome == pelk::cli::Outcome::kInterrupted) break;
  }
  for (std::size_t next = report.files.size(); next < count; ++next) {
    FileReport notTried;
    notTried.path = settings.files[next];
    report.files.push_back(notTried);
  }
  return report;
}

// The JSON report, a loss of standard output told once, and the end line
// last; returns the exit status.
int endCall(CallReport& report, const Settings& settings, StandardOutput& status) {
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
  std::vector<OutputFolder> folders;
  if (auto refused = pelk::cli::checkFiles(system, settings, &folders)) {
    return filesUsageError(refused->problem, settings, refused->reasons);
  }

  pelk::watchStopRequests();
  pelk::cli::StandardErrorTerminal terminal;
  bool drawProgress = !settings.quiet && pelk::standardErrorIsTerminal();
  ProgressLine progress(drawProgress ? &terminal : nullptr);
  StandardOutput status(system, progress, !settings.quiet && !settings.json, !settings.json);
  const std::uint64_t callSize = drawProgress ? pelk::cli::sizeOfFiles(system, settings.files) : 0;
  std::vector<pelk::SplitPreview> previews;
  // Several FILEs are read twice, a check before the split: one time left
  // for both.
  const bool checked = settings.files.size() > 1 || settings.dryRun;
  progress.startCall(callSize, checked && !settings.dryRun ? 2 : 1);
  if (checked) {
    previews = lookAtFiles(system, settings, folders, progress, status);
    if (!pelk::cli::checkStopped(previews)) {
      if (auto refused = pelk::cli::checkMeetings(system, settings, previews)) {
        return filesUsageError(refused->problem, settings, refused->reasons);
      }
    }
    progress.startPass();
  }
  CallReport report = runFiles(system, settings, folders, previews, progress, status);
  return endCall(report, settings, status);
}
