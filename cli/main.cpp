// pelk-split: splits one receiver raw file from the command line.
//
// Does what opening FILE in the window and pressing "Split" does: output
// files and Pelk.log land in FILE's folder, and standard output receives
// the status lines.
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

enum ExitStatus { kExitSplit = 0, kExitRefused = 1, kExitUsage = 2 };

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
    "2 usage error, other: the number of a fatal file error.\n";

class StandardOutput : public pelk::StatusList {
 public:
  void appendStatusLine(const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  void repaintMainWindow() override { std::fflush(stdout); }
};

int usageError(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n%s", kProgram, problem.c_str(), kUsage);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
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
  // Opening a unit creates a missing file: check before anything is opened.
  if (!system.isRegularFile(file)) return usageError(file + ": no such file");

  StandardOutput status;
  pelk::Engine engine(system, status, options);
  try {
    engine.openDiscardSink();
    engine.openRawFile(file);
    pelk::SplitOutcome outcome = engine.splitRun();
    std::fflush(stdout);
    return outcome == pelk::SplitOutcome::kRefused ? kExitRefused : kExitSplit;
  } catch (const pelk::FatalError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgram, error.severeText().c_str());
    engine.files().closeAll();
    return error.number();
  }
}
