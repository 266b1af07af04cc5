// What a call of pelk-split asks for: its options and FILEs, checked in
// words of ours ("did you mean ...?"), the help it shows, and the usage
// errors it reports.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "call_report.h"
#include "options.h"

namespace pelk::cli {

inline constexpr char kProgram[] = "pelk-split";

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

// What giving an option sets: a choice of the split, set to `given` (the
// window's boxes start checked: --no-log clears saveLogFile) ...
struct SplitChoice {
  bool OptionFlags::*flag;
  bool given;
};
// ... a value of the split, which the option takes (the help calls it `name`) ...
struct SplitValue {
  std::string OptionFlags::*value;
  const char* name;
};
// ... how the call shows its work ...
struct CallChoice {
  bool Settings::*setting;
};
// ... or the help or the version instead of a split.
struct Ask {
  Request::Kind kind;
};

// One row of the option table: how an option is spelt, its line in the
// help, what it sets and its key in the JSON report's "options". The
// reading, the help and the report's "options" all come from the table.
struct Option {
  char letter;       // the short spelling "-n", or 0
  const char* name;  // the long spelling, without its "--"
  const char* help;
  std::variant<SplitChoice, SplitValue, CallChoice, Ask> sets;
  // Its key among the report's "options", or nullptr: the report tells it
  // elsewhere ("dry_run") or not at all.
  const char* jsonKey;

  const SplitValue* value() const { return std::get_if<SplitValue>(&sets); }
};

// Every option, in the order the help lists them.
const std::vector<Option>& optionTable();

// Reads the options and FILEs into `settings`, saying nothing to the user.
// The Windows "/?" asks for the help there.
Request readArguments(std::vector<std::string> arguments, Settings* settings);

// readArguments, then what it asks shown: the help or the version on
// standard output, a usage error on standard error. Returns kGoOn, or the
// exit status of a call that ends here.
int parseArguments(std::vector<std::string> arguments, Settings* settings);

// A usage error found once the options were read: with --json the report
// tells it too, every FILE not tried; `reasons` (by FILE, "" for none) says
// why the FILEs it refuses are refused.
int filesUsageError(const std::string& problem, const Settings& settings,
                    const std::vector<std::string>& reasons = {});

}  // namespace pelk::cli
