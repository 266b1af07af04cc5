/*
 * Turns the end of each FILE's split or dry run into a FileReport, and reads exit statuses back
 * out of those reports. settle maps the engine's outcome and any fatal error onto one Outcome.
 * previewReport and writtenReport fill the per-output counts through one template. exitStatusOf on
 * a whole call ranks a usage error first, then an interruption, then the first FILE that did not
 * split, then lost standard output. The outcome names given here are the ones the report and the
 * help show.
 */
#include "call_report.h"

#include "interruption.h"
#include "refusal.h"
#include "split_run.h"

namespace pelk::cli {

namespace {

// The counts of one output or the log, as a dry run foresees them or a
// split wrote them: both carry the same fields.
template <typename File>
OutputReport countsOf(const File& file) {
  // Serves both DryOutput and WrittenFile, which carry the same four fields; the log is told apart
  // only by its name matching kLogFileName.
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
      // kNotTried leaves the switch and reaches the return below, so a value outside the cases
      // also comes out as "not_tried".
      break;
  }
  return "not_tried";
}

std::string outcomeNames() {
  std::string names;
  // The help lists the outcomes in this order: "split, refused, fatal, interrupted, not_tried".
  for (Outcome outcome : {Outcome::kSplit, Outcome::kRefused, Outcome::kFatal,
                          Outcome::kInterrupted, Outcome::kNotTried}) {
    names += (names.empty() ? "" : ", ") + std::string(outcomeName(outcome));
  }
  return names;
}

void settle(FileReport& file, SplitOutcome outcome, const std::optional<FatalError>& fatal,
            const RawPlace& stoppedAt, int signal) {
  file.fatal = fatal;
  // A fatal error outranks the engine's outcome, which stays at its start value when the split
  // threw. Refused and interrupted carry over as they are, and every other SplitOutcome counts as
  // split.
  file.outcome = fatal                                   ? Outcome::kFatal
                 : outcome == SplitOutcome::kRefused     ? Outcome::kRefused
                 : outcome == SplitOutcome::kInterrupted ? Outcome::kInterrupted
                                                         : Outcome::kSplit;
  // Only a refusal gets a reason and only an interruption keeps its signal, but stoppedAt is kept
  // for every outcome.
  if (file.outcome == Outcome::kRefused) file.reason = refusalReason(stoppedAt);
  if (file.outcome == Outcome::kInterrupted) file.signal = signal;
  file.stoppedAt = stoppedAt;
}

std::optional<int> exitStatusOf(const FileReport& file) {
  switch (file.outcome) {
    case Outcome::kSplit:
      return kExitSplit;
    case Outcome::kRefused:
      return kExitRefused;
    case Outcome::kFatal:
      // This relies on settle setting `fatal` whenever the outcome is kFatal.
      return file.fatal->number();
    case Outcome::kInterrupted:
      // With SIGINT (2), the status is 130.
      return interruptedExitStatus(file.signal);
    case Outcome::kNotTried:
      break;
  }
  return std::nullopt;
}

int exitStatusOf(const CallReport& call) {
  if (!call.usageError.empty()) return kExitUsage;
  // Whatever the FILEs before it ended with, the call ends as the signal asks.
  for (const FileReport& file : call.files) {
    if (file.outcome == Outcome::kInterrupted) return *exitStatusOf(file);
  }
  // For FILEs ending 0, 1 and 59 in that order, the call ends with 1; not-tried FILEs give no
  // status and are passed over.
  for (const FileReport& file : call.files) {
    std::optional<int> status = exitStatusOf(file);
    if (status && *status != kExitSplit) return *status;
  }
  // A lost standard output only decides the status when nothing before it did.
  return call.outputLost ? kExitReportLost : kExitSplit;
}

FileReport previewReport(const SplitPreview& preview, int signal) {
  FileReport report;
  report.path = preview.rawFile;
  settle(report, preview.outcome, preview.fatal, preview.stoppedAt, signal);
  report.counters = preview.counters;
  report.damagedBlocks = preview.damagedBlocks;
  report.cutLines = preview.cutLines;
  for (const DryOutput& dry : preview.outputs) {
    OutputReport output = countsOf(dry);
    // An existing file that would get no lines is "kept"; with lines it is "replaced". The table
    // shown to the user uses the same rule.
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

}  // namespace pelk::cli
