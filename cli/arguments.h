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

// What the command line asks for.
struct Request {
  enum Kind { kSplit, kHelp, kVersion, kUsageError };
  Kind kind = kSplit;
  std::string problem;  // kUsageError: what is wrong, in one line
};

// Reads the options and FILEs into `settings`, saying nothing to the user.
// The Windows "/?" asks for the help there.
Request readArguments(std::vector<std::string> arguments, Settings* settings);

// readArguments, then what it asks shown: the help or the version on
// standard output, a usage error on standard error. Returns kGoOn, or the
// exit status of a call that ends here.
int parseArguments(std::vector<std::string> arguments, Settings* settings);

// A usage error found once the options were read: with --json the report
// tells it too, every FILE not tried.
int filesUsageError(const std::string& problem, const Settings& settings);

}  // namespace pelk::cli
