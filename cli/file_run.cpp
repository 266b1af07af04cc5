/*
 * Runs each FILE of the call: a real split, or a dry run and its display. splitFile layers a
 * FolderMakingSystem over the system, and with --json a CountingSystem over that, then runs the
 * Engine. It turns the Engine's end into a FileReport through settle. preview and reportPreview
 * handle dry runs with the same per-FILE options. Both paths end in tellOutcome, whose `wrote`
 * says whether files were really written.
 */
#include "file_run.h"

#include <cstdio>

#include "counting_system.h"
#include "dry_run_table.h"
#include "fatal_causes.h"
#include "folder_making_system.h"
#include "interruption.h"
#include "json_report.h"
#include "refusal.h"
#include "split_remains.h"
#include "split_run.h"
#include "system_causes.h"
#include "written_files.h"

namespace pelk::cli {

namespace {

OptionFlags optionsFor(const Settings& settings, const OutputFolder& folder) {
  OptionFlags options = settings.options;
  // The call's -o pattern is replaced by this FILE's own folder, with {name} and {parent} already
  // filled in.
  options.outputFolder = folder.path;
  return options;
}

// The severe line, which scripts read, then what it means in plain words,
// then what the system said.
void tellFatal(const FatalError& error, StandardOutput& status) {
  status.pause();
  std::string text = std::string(kProgram) + ": " + error.severeText() + "\n" + kProgram + ": " +
                     commandLineWords(error) + "\n";
  std::string said = systemSaid(error);
  // A third line appears only when the system gave words of its own.
  if (!said.empty()) text += std::string(kProgram) + ": " + said + "\n";
  writeStandardText(stderr, text);
}

// What became of FILE, on standard error, also when quiet: the status line
// "Require head block ,first!" alone goes unseen with -q or --json.
void tellOutcome(const FileReport& file, bool wrote, StandardOutput& status) {
  if (file.fatal) {
    tellFatal(*file.fatal, status);
  } else if (file.outcome == Outcome::kRefused) {
    status.pause();
    writeStandardText(stderr,
                      std::string(kProgram) + ": " + refusalText(file.path, file.stoppedAt) + "\n");
  } else if (file.outcome == Outcome::kInterrupted) {
    tellInterruption(file.path, file.stoppedAt, wrote, status);
  }
  // What a split that stopped left: the earlier files kept, the new ones
  // begun.
  std::string remains = remainsWords(file.remains);
  // What a stopped split left is told only after a real split: a dry run passes wrote = false and
  // skips it.
  bool stopped = file.fatal || file.outcome == Outcome::kInterrupted;
  if (wrote && stopped && !remains.empty()) {
    writeStandardText(stderr, std::string(kProgram) + ": " + remains + "\n");
  }
  // Lines longer than a line of the format holds, cut in the outputs as it
  // requires, but said: a 300 MB line becomes 512 characters.
  if (file.cutLines.count > 0) {
    status.pause();
    writeStandardText(stderr, std::string(kProgram) + ": cut " +
                                  groupedDigits(file.cutLines.count) +
                                  " line(s) longer than 512 characters: first at line " +
                                  groupedDigits(file.cutLines.first.line) + "\n");
  }
}

}  // namespace

// A FILE that cannot be opened adds nothing, so the whole is the sum of the FILEs opened now.
std::uint64_t sizeOfFiles(System& system, const std::vector<std::string>& files) {
  std::uint64_t size = 0;
  for (const std::string& file : files) {
    OpenError error = OpenError::kNone;
    std::unique_ptr<SystemFile> opened =
        system.open(file, FileRole::kInput, Access::kReadOnly, Sharing::kOthersReadWrite, &error);
    if (opened) size += opened->size();
  }
  return size;
}

FileReport splitFile(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status) {
  FileReport report;
  report.path = file;
  report.outputFolder = folder.path;
  const OptionFlags options = optionsFor(settings, folder);
  FolderMakingSystem making(system, folder);
  CountingSystem counting(making);
  // The counting layer is used only for the JSON report. Either way the Engine reaches the disk
  // through `making`, so the folders are still made lazily.
  Engine engine(settings.json ? counting : static_cast<System&>(making), status, options);
  SplitOutcome outcome = SplitOutcome::kCompleted;
  std::optional<FatalError> fatal;
  // When a FatalError ends the split, `outcome` keeps kCompleted, and settle ranks the fatal error
  // above it.
  try {
    outcome = engine.splitRawFile(file);
  } catch (const FatalError& error) {
    fatal = error;
  }
  settle(report, outcome, fatal, engine.stoppedAt(), system.stopSignal());
  report.remains = engine.remains();
  report.cutLines = engine.cutLines();
  report.counters = engine.counters();
  report.damagedBlocks = engine.damagedBlocks();
  // The written outputs are gathered from the counting layer and the Engine before closeFiles.
  if (settings.json) report.outputs = writtenReport(writtenFiles(counting, engine));
  engine.closeFiles();
  tellOutcome(report, true, status);
  return report;
}

FileReport reportPreview(System& system, const SplitPreview& preview, const OutputFolder& folder,
                         StandardOutput& status) {
  for (const std::string& line : preview.statusLines)
    status.appendStatusLine(line);
  // A blank status line separates the status lines from the table, and only when there were status
  // lines.
  if (!preview.statusLines.empty()) status.appendStatusLine("");
  for (const std::string& line : outputTable(preview))
    status.writeLine(line);
  FileReport report = previewReport(preview, system.stopSignal());
  report.outputFolder = folder.path;
  tellOutcome(report, false, status);
  return report;
}

SplitPreview preview(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status) {
  // The last argument tells previewSplit whether some of the output folders are still to be made.
  return previewSplit(system, file, optionsFor(settings, folder), &status, !folder.toMake.empty());
}

}  // namespace pelk::cli
