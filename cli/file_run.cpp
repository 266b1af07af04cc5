#include "file_run.h"

#include <cstdio>

#include "counting_system.h"
#include "dry_run_table.h"
#include "fatal_causes.h"
#include "folder_making_system.h"
#include "interruption.h"
#include "json_report.h"
#include "refusal.h"
#include "split_run.h"
#include "system_causes.h"
#include "written_files.h"

namespace pelk::cli {

namespace {

OptionFlags optionsFor(const Settings& settings, const OutputFolder& folder) {
  OptionFlags options = settings.options;
  options.outputFolder = folder.path;
  return options;
}

// Said on standard error, also when quiet: the status line "Require head
// block ,first!" alone goes unseen with -q or --json.
void reportRefusal(const std::string& file, const RawPlace& firstBlock, FileReport& report,
                   StandardOutput& status) {
  status.pause();
  writeStandardText(stderr, std::string(kProgram) + ": " + refusalText(file, firstBlock) + "\n");
  report.reason = refusalReason(firstBlock);
}

}  // namespace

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

// The severe line, which scripts read, then what it means in plain words,
// then what the system said.
void reportFatal(const FatalError& error, StandardOutput& status) {
  status.pause();
  std::string text = std::string(kProgram) + ": " + error.severeText() + "\n" + kProgram + ": " +
                     commandLineWords(error) + "\n";
  std::string said = systemSaid(error);
  if (!said.empty()) text += std::string(kProgram) + ": " + said + "\n";
  writeStandardText(stderr, text);
}

// What a split that stopped left: the earlier files kept, the new ones
// begun.
void reportRemains(const SplitRemains& remains, StandardOutput& status) {
  std::string words = remainsWords(remains);
  if (words.empty()) return;
  status.pause();
  writeStandardText(stderr, std::string(kProgram) + ": " + words + "\n");
}

// Lines longer than a line of the format holds, cut in the outputs as it
// requires, but said: a 300 MB line becomes 512 characters.
void reportCutLines(const CutLines& cut, StandardOutput& status) {
  if (cut.count == 0) return;
  status.pause();
  writeStandardText(stderr, std::string(kProgram) + ": cut " + groupedDigits(cut.count) +
                                " line(s) longer than 512 characters: first at line " +
                                groupedDigits(cut.first.line) + "\n");
}

FileReport splitFile(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status) {
  FileReport report;
  report.path = file;
  report.outputFolder = folder.path;
  const OptionFlags options = optionsFor(settings, folder);
  FolderMakingSystem making(system, folder);
  CountingSystem counting(making);
  Engine engine(settings.json ? counting : static_cast<System&>(making), status, options);
  try {
    SplitOutcome outcome = engine.splitRawFile(file);
    bool refused = outcome == SplitOutcome::kRefused;
    report.outcome = refused ? Outcome::kRefused : Outcome::kSplit;
    report.exitStatus = refused ? kExitRefused : kExitSplit;
    if (refused) reportRefusal(file, engine.stoppedAt(), report, status);
    if (outcome == SplitOutcome::kInterrupted) {
      reportInterruption(file, engine.stoppedAt(), true, system.stopSignal(), report, status);
      reportRemains(engine.remains(), status);
    }
  } catch (const FatalError& error) {
    reportFatal(error, status);
    reportRemains(engine.remains(), status);
    setFatal(report, error);
  }
  report.remains = engine.remains();
  report.cutLines = engine.cutLines();
  reportCutLines(engine.cutLines(), status);
  report.counters = engine.counters();
  report.damagedBlocks = engine.damagedBlocks();
  if (settings.json) report.outputs = writtenReport(writtenFiles(counting, engine));
  engine.closeFiles();
  return report;
}

int reportPreview(const SplitPreview& preview, StandardOutput& status) {
  for (const std::string& line : preview.statusLines)
    status.appendStatusLine(line);
  if (!preview.statusLines.empty()) status.appendStatusLine("");
  for (const std::string& line : outputTable(preview))
    status.writeLine(line);
  reportCutLines(preview.cutLines, status);
  if (preview.fatal) {
    reportFatal(*preview.fatal, status);
    return preview.fatal->number();
  }
  if (preview.refused) {
    FileReport told;
    reportRefusal(preview.rawFile, preview.stoppedAt, told, status);
    return kExitRefused;
  }
  if (preview.interrupted) {
    FileReport told;
    reportInterruption(preview.rawFile, preview.stoppedAt, false, platformSystem().stopSignal(),
                       told, status);
    return told.exitStatus;
  }
  return preview.refused ? kExitRefused : kExitSplit;
}

SplitPreview preview(System& system, const std::string& file, const Settings& settings,
                     const OutputFolder& folder, StandardOutput& status) {
  return previewSplit(system, file, optionsFor(settings, folder), &status, !folder.toMake.empty());
}

}  // namespace pelk::cli
