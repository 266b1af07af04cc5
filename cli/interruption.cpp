#include "interruption.h"

#include <cstdio>

#include "arguments.h"
#include "fatal_error.h"
#include "system.h"

namespace pelk::cli {

int interruptedExitStatus(int signal) {
  return 128 + signal;
}

std::string interruptedText(const std::string& file, const RawPlace& stoppedAt, bool wrote) {
  std::string text =
      "interrupted at line " + groupedDigits(stoppedAt.line) + " of " + printable(file) + ": ";
  return text + (wrote ? "split again to finish" : "nothing was written");
}

void reportInterruption(const std::string& file, const RawPlace& stoppedAt, bool wrote, int signal,
                        FileReport& report, StandardOutput& status) {
  status.pause();
  writeStandardText(stderr,
                    std::string(kProgram) + ": " + interruptedText(file, stoppedAt, wrote) + "\n");
  report.outcome = Outcome::kInterrupted;
  report.exitStatus = interruptedExitStatus(signal);
  report.stoppedAt = stoppedAt;
}

bool checkStopped(const std::vector<SplitPreview>& previews) {
  return !previews.empty() && previews.back().interrupted;
}

void reportStoppedCheck(const std::vector<std::string>& files,
                        const std::vector<SplitPreview>& previews, int signal, CallReport& report,
                        StandardOutput& status) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileReport file;
    file.path = files[i];
    if (i + 1 == previews.size()) {
      reportInterruption(files[i], previews[i].stoppedAt, false, signal, file, status);
      report.exitStatus = file.exitStatus;
    }
    report.files.push_back(file);
  }
}

}  // namespace pelk::cli
