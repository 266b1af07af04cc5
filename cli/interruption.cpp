/*
 * Gives the words and the exit status for a call a signal stopped, both during a split and during
 * the dry runs that check the FILEs before any split.
 */
#include "interruption.h"

#include <cstdio>

#include "arguments.h"
#include "fatal_error.h"
#include "system.h"

namespace pelk::cli {

int interruptedExitStatus(int signal) {
  // For SIGINT (2), the status is 130.
  return 128 + signal;
}

std::string interruptedText(const std::string& file, const RawPlace& stoppedAt, bool wrote) {
  std::string text =
      "interrupted at line " + groupedDigits(stoppedAt.line) + " of " + printable(file) + ": ";
  // Dry runs and checks pass wrote = false.
  return text + (wrote ? "split again to finish" : "nothing was written");
}

void tellInterruption(const std::string& file, const RawPlace& stoppedAt, bool wrote,
                      StandardOutput& status) {
  status.pause();
  writeStandardText(stderr,
                    std::string(kProgram) + ": " + interruptedText(file, stoppedAt, wrote) + "\n");
}

bool checkStopped(const std::vector<SplitPreview>& previews) {
  // The checks end at the preview the signal stopped, so only the last preview can be the
  // interrupted one.
  return !previews.empty() && previews.back().outcome == SplitOutcome::kInterrupted;
}

void reportStoppedCheck(const std::vector<std::string>& files,
                        const std::vector<SplitPreview>& previews, int signal, CallReport& report,
                        StandardOutput& status) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileReport file;
    file.path = files[i];
    // Only the FILE whose preview came last is settled as interrupted; every other FILE stays
    // kNotTried.
    if (i + 1 == previews.size()) {
      settle(file, SplitOutcome::kInterrupted, std::nullopt, previews[i].stoppedAt, signal);
      tellInterruption(files[i], previews[i].stoppedAt, false, status);
    }
    report.files.push_back(file);
  }
}

}  // namespace pelk::cli
