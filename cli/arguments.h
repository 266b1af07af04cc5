// What a call of pelk-split asks for: its options and FILEs, checked in
// words of ours ("did you mean ...?"), the help it shows, and the usage
// errors it reports.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace pelk::cli {

inline constexpr char kProgram[] = "pelk-split";

enum ExitStatus { kExitSplit = 0, kExitRefused = 1, kExitUsage = 2, kExitReportLost = 3 };

// Parsing goes on.
constexpr int kGoOn = -1;

struct Settings {
  OptionFlags options;
  bool dryRun = false;
  bool quiet = false;
  bool json = false;  // standard output is the JSON report alone
  std::vector<std::string> files;
};

// Reads the options and FILEs into `settings`. Returns kGoOn, or the exit
// status of a call that ends here: the help or the version shown, or a usage
// error told on standard error.
int parseArguments(std::vector<std::string> arguments, Settings* settings);

// A usage error found once the options were read: with --json the report
// tells it too, every FILE not tried.
int filesUsageError(const std::string& problem, const Settings& settings);

}  // namespace pelk::cli
