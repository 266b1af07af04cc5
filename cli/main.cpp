// pelk-split: splits one receiver raw file from the command line.
//
// Does what opening FILE in the window and pressing "Split" does: output
// files and Pelk.log land in FILE's folder, and standard output receives
// the status lines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fatal_error.h"
#include "options.h"
#include "split_run.h"
#include "system.h"
#include "version.h"

namespace {

const char kProgram[] = "pelk-split";

enum ExitStatus { kExitSplit = 0, kExitRefused = 1, kExitUsage = 2, kExitReportLost = 3 };

const char kUsage[] =
    "Usage: pelk-split [--discard-sync] [--discard-skip] [--no-log] FILE\n"
    "Splits the receiver raw file FILE into one file per method and survey line,\n"
    "written beside FILE as <method><line>.raw, with a log of every block in Pelk.log.\n"
    "\n"
    "  --discard-sync  discard synchronisation blocks instead of writing SYNC#.raw\n"
    "  --discard-skip  discard blocks that carry the skip mark\n"
    "  --no-log        do not write Pelk.log\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 split done, 1 FILE does not begin with a head block,\n"
    "2 usage error, 3 split done but the status lines could not all be written\n"
    "to standard output (a closed pipe, a full disk), other: the number of a\n"
    "fatal file error (the message goes to standard error).\n";

// The status lines go to standard output. It is a report, not the product:
// when it cannot be written (a closed pipe, a full disk) the split goes on
// to its end, and the loss is told once at the end.
class StandardOutput : public pelk::StatusList {
 public:
  void appendStatusLine(const std::string& text) override {
    if (error_ != 0) return;
    check(std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
          std::fputc('\n', stdout) != EOF);
  }
  void repaintMainWindow() override { flush(); }

  // Flushes; false when some status line could not be written.
  bool flush() {
    if (error_ == 0) check(std::fflush(stdout) == 0);
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  void check(bool ok) {
    if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  int error_ = 0;
};

// Why FILE cannot be split, as a usage error says it.
const char* fileProblem(pelk::OpenError error) {
  switch (error) {
    case pelk::OpenError::kPathNotFound:
      return "no such file";
    case pelk::OpenError::kNotAFile:
      return "not a regular file";
    case pelk::OpenError::kBadName:
      return "file name too long or not valid";
    case pelk::OpenError::kAccessDenied:
      return "permission denied";
    default:
      return "cannot be opened";
  }
}

int usageError(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n%s", kProgram, problem.c_str(), kUsage);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  pelk::prepareProcess();
  pelk::OptionFlags options;
  std::string file;
  bool haveFile = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (!optionsEnded && std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return kExitSplit;
    } else if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
      std::printf("%s (Pelk) %s\n", kProgram, PELK_VERSION_TEXT);
      return kExitSplit;
    } else if (!optionsEnded && std::strcmp(arg, "--discard-sync") == 0) {
      options.saveSyncBlocks = false;
    } else if (!optionsEnded && std::strcmp(arg, "--discard-skip") == 0) {
      options.saveSkipBlocks = false;
    } else if (!optionsEnded && std::strcmp(arg, "--no-log") == 0) {
      options.saveLogFile = false;
    } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      return usageError(std::string("unknown option ") + arg);
    } else if (haveFile) {
      return usageError("one raw file per call");
    } else {
      file = arg;
      haveFile = true;
    }
  }
  if (!haveFile) return usageError("no raw file given");

  pelk::System& system = pelk::platformSystem();
  // Opening a unit creates nothing for reading, but a usage error says more
  // than a fatal one: check before anything is opened.
  pelk::OpenError problem = system.probeRegularFile(file);
  if (problem != pelk::OpenError::kNone) return usageError(file + ": " + fileProblem(problem));

  StandardOutput status;
  pelk::Engine engine(system, status, options);
  int exitStatus;
  try {
    engine.openDiscardSink();
    engine.openRawFile(file);
    pelk::SplitOutcome outcome = engine.splitRun();
    exitStatus = outcome == pelk::SplitOutcome::kRefused ? kExitRefused : kExitSplit;
  } catch (const pelk::FatalError& error) {
    status.flush();
    std::fprintf(stderr, "%s: %s\n", kProgram, error.severeText().c_str());
    engine.files().closeAll();
    exitStatus = error.number();
  }
  if (!status.flush()) {
    std::fprintf(stderr, "%s: the status lines could not all be written to standard output: %s\n",
                 kProgram, std::strerror(status.error()));
    if (exitStatus == kExitSplit) exitStatus = kExitReportLost;
  }
  return exitStatus;
}
