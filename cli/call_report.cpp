#include "call_report.h"

#include "refusal.h"
#include "split_run.h"

namespace pelk::cli {

namespace {

// The counts of one output or the log, as a dry run foresees them or a
// split wrote them: both carry the same fields.
template <typename File>
OutputReport countsOf(const File& file) {
  OutputReport output;
  output.name = file.name;
  output.isLog = file.name == kLogFileName;
  output.blocks = file.blocks;
  output.lines = file.lines;
  output.bytes = file.bytes;
  return output;
}

}  // namespace

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kSplit:
      return "split";
    case Outcome::kRefused:
      return "refused";
    case Outcome::kFatal:
      return "fatal";
    case Outcome::kInterrupted:
      return "interrupted";
    case Outcome::kNotTried:
      break;
  }
  return "not_tried";
}

std::string outcomeNames() {
  std::string names;
  for (Outcome outcome : {Outcome::kSplit, Outcome::kRefused, Outcome::kFatal,
                          Outcome::kInterrupted, Outcome::kNotTried}) {
    names += (names.empty() ? "" : ", ") + std::string(outcomeName(outcome));
  }
  return names;
}

FileReport previewReport(const SplitPreview& preview, int exitStatus) {
  FileReport report;
  report.path = preview.rawFile;
  report.exitStatus = exitStatus;
  report.outcome = preview.fatal         ? Outcome::kFatal
                   : preview.interrupted ? Outcome::kInterrupted
                   : preview.refused     ? Outcome::kRefused
                                         : Outcome::kSplit;
  report.stoppedAt = preview.stoppedAt;
  if (preview.refused && !preview.fatal) report.reason = refusalReason(preview.stoppedAt);
  report.counters = preview.counters;
  report.fatal = preview.fatal;
  report.damagedBlocks = preview.damagedBlocks;
  report.cutLines = preview.cutLines;
  for (const DryOutput& dry : preview.outputs) {
    OutputReport output = countsOf(dry);
    output.onDisk = !dry.exists ? "new" : dry.lines > 0 ? "replaced" : "kept";
    report.outputs.push_back(output);
  }
  return report;
}

std::vector<OutputReport> writtenReport(const std::deque<WrittenFile>& files) {
  std::vector<OutputReport> outputs;
  for (const WrittenFile& file : files)
    outputs.push_back(countsOf(file));
  return outputs;
}

void setFatal(FileReport& report, const FatalError& error) {
  report.outcome = Outcome::kFatal;
  report.exitStatus = error.number();
  report.fatal = error;
}

}  // namespace pelk::cli
