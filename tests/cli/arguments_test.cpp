#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "system.h"

namespace pelk::cli {
namespace {

struct Case {
  std::vector<std::string> arguments;
  std::string expected;
};

// What `arguments` ask for, as one line: the problem of a usage error, or
// the settings of a call that goes on, written out as a command line.
std::string read(const std::vector<std::string>& arguments) {
  Settings settings;
  Request request = readArguments(arguments, &settings);
  switch (request.kind) {
    case Request::kHelp:
      return "help";
    case Request::kVersion:
      return "version";
    case Request::kUsageError:
      return request.problem;
    case Request::kSplit:
      break;
  }
  const OptionFlags& options = settings.options;
  std::string line;
  for (auto [set, option] : {std::pair{settings.dryRun, "--dry-run "},
                             {settings.quiet, "--quiet "},
                             {settings.json, "--json "},
                             {!options.saveSyncBlocks, "--discard-sync "},
                             {!options.saveSkipBlocks, "--discard-skip "},
                             {!options.saveLogFile, "--no-log "},
                             {options.blockWrites, "--block-writes "}}) {
    if (set) line += option;
  }
  line += "--";
  for (const std::string& file : settings.files)
    line += " " + file;
  return line;
}

std::string shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments)
    text += "'" + argument + "' ";
  return text;
}

TEST(ReadArgumentsTest, UnknownOptionsNameTheOneMeantWhenOneIsNearest) {
  const Case cases[] = {
      {{"--quite", "a.raw"}, "unknown option --quite; did you mean --quiet?"},  // a swap
      {{"--blockwrites", "a.raw"}, "unknown option --blockwrites; did you mean --block-writes?"},
      {{"--js", "a.raw"}, "unknown option --js; did you mean --json?"},  // two slips
      {{"--QUIET", "a.raw"}, "unknown option --QUIET; did you mean --quiet?"},
      {{"-N", "a.raw"}, "unknown option -N; did you mean -n?"},  // short: letter case only
      {{"-v", "a.raw"}, "unknown option -v; did you mean -V?"},
      {{"-x", "a.raw"}, "unknown option -x"},
      {{"--q", "a.raw"}, "unknown option --q"},              // too short to guess
      {{"--verbose", "a.raw"}, "unknown option --verbose"},  // three slips from --version
      {{"--discard-sip", "a.raw"}, "unknown option --discard-sip; did you mean --discard-skip?"},
      {{"--discard-syp", "a.raw"}, "unknown option --discard-syp"},  // as near to both
      {{"-dry-run", "a.raw"}, "unknown option -dry-run; did you mean --dry-run?"},
      {{"-nx", "a.raw"}, "unknown option -x"},  // the letter that is no option
      {{"-xn", "a.raw"}, "unknown option -xn"},
      {{"a.raw", "--dryrun"}, "unknown option --dryrun; did you mean --dry-run?"},
      {{"--bogus", "-h"}, "unknown option --bogus"},  // before the help is shown
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(c.arguments), c.expected) << shown(c.arguments);
}

TEST(ReadArgumentsTest, FlagsTakeNoValueAndAFileIsNeeded) {
  const Case cases[] = {
      {{"--no-log=yes", "a.raw"}, "option --no-log takes no value"},
      {{"--dry-run=", "a.raw"}, "option --dry-run takes no value"},
      {{"-q=1", "a.raw"}, "option -q takes no value"},
      {{"-nq=1", "a.raw"}, "option -q takes no value"},
      {{"--help=all"}, "option --help takes no value"},
      {{}, "no raw file given"},
      {{"-n", "--json"}, "no raw file given"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(c.arguments), c.expected) << shown(c.arguments);
}

TEST(ReadArgumentsTest, GivesTheSettingsOfACallThatGoesOn) {
  const Case cases[] = {
      {{"a.raw"}, "-- a.raw"},
      {{"-nq", "a.raw"}, "--dry-run --quiet -- a.raw"},
      {{"a.raw", "--json", "b.raw"}, "--json -- a.raw b.raw"},
      {{"--discard-sync", "--discard-skip", "--no-log", "--block-writes", "a.raw"},
       "--discard-sync --discard-skip --no-log --block-writes -- a.raw"},
      {{"-", "/data/x.raw"}, "-- - /data/x.raw"},        // "-" alone and a slash begin no option
      {{"-n", "--", "-q", "/?"}, "--dry-run -- -q /?"},  // after "--", FILEs only
      {{"-h"}, "help"},
      {{"a.raw", "--help", "-V"}, "help"},
      {{"-V"}, "version"},
      {{"a.raw", "--version"}, "version"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(c.arguments), c.expected) << shown(c.arguments);
}

// "/?" is Windows' own way to ask for help; on POSIX it is a path.
#ifdef _WIN32
constexpr char kSlashQuestionMarkRead[] = "help";
#else
constexpr char kSlashQuestionMarkRead[] = "-- a.raw /?";
#endif

TEST(ReadArgumentsTest, SlashQuestionMarkAsksForTheHelpWhereTheSystemSaysSo) {
  EXPECT_EQ(read({"a.raw", "/?"}), kSlashQuestionMarkRead);
}

}  // namespace
}  // namespace pelk::cli
