#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "json_report.h"
#include "system.h"

namespace pelk::cli {
namespace {

struct Case {
  std::vector<std::string> arguments;
  std::string expected;
};

// Whether `option` is given in `settings`: its choice or value is set.
bool given(const Option& option, const Settings& settings) {
  if (const SplitChoice* choice = std::get_if<SplitChoice>(&option.sets)) {
    return settings.options.*(choice->flag) == choice->given;
  }
  if (const SplitValue* value = option.value()) return !(settings.options.*(value->value)).empty();
  if (const CallChoice* choice = std::get_if<CallChoice>(&option.sets)) {
    return settings.*(choice->setting);
  }
  return false;
}

// What `arguments` ask for, as one line: the problem of a usage error, or
// the settings of a call that goes on, written out as a command line with
// every option of the table that is given ("--output-dir=DIR").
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
  std::string line;
  for (const Option& option : optionTable()) {
    if (!given(option, settings)) continue;
    line += std::string("--") + option.name;
    if (option.value()) line += "=" + settings.options.*(option.value()->value);
    line += " ";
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

// Each option of the table, in each of its spellings, sets what its row
// says and nothing else: two rows that set one thing, or a row whose
// choice is where it starts, show here.
TEST(ReadArgumentsTest, EachOptionSetsItsOwnSettingAloneInEachSpelling) {
  for (const Option& option : optionTable()) {
    const std::string name = std::string("--") + option.name;
    const std::string letter = option.letter ? std::string("-") + option.letter : "";
    std::vector<std::vector<std::string>> spellings;
    std::string expected = name + " -- a.raw";
    if (option.value()) {
      spellings = {{name, "v"}, {name + "=v"}};
      if (option.letter) spellings.insert(spellings.end(), {{letter, "v"}, {letter + "v"}});
      expected = name + "=v -- a.raw";
    } else {
      spellings = {{name}};
      if (option.letter) spellings.push_back({letter});
    }
    if (const Ask* ask = std::get_if<Ask>(&option.sets)) {
      expected = ask->kind == Request::kHelp ? "help" : "version";
    }
    for (std::vector<std::string> arguments : spellings) {
      arguments.push_back("a.raw");
      EXPECT_EQ(read(arguments), expected) << shown(arguments);
    }
  }
}

// The report's "options" hold every option of the table that has a key:
// the one given as given, the others as not.
TEST(ReadArgumentsTest, EachOptionReachesTheReportUnderItsKey) {
  for (const Option& option : optionTable()) {
    if (option.jsonKey == nullptr) continue;
    Settings settings;
    std::vector<std::string> arguments{std::string("--") + option.name, "a.raw"};
    if (option.value()) arguments.insert(arguments.begin() + 1, "v");
    ASSERT_EQ(readArguments(arguments, &settings).kind, Request::kSplit);
    CallReport report;
    report.options = settings.options;
    const std::string document = jsonDocument(report);
    for (const Option& other : optionTable()) {
      if (other.jsonKey == nullptr) continue;
      std::string value = other.value() ? "null" : "false";
      if (&other == &option) value = other.value() ? "\"v\"" : "true";
      const std::string member = std::string("\"") + other.jsonKey + "\": " + value;
      std::size_t at = document.find(member);
      EXPECT_TRUE(at != std::string::npos &&
                  std::string(",\n").find(document[at + member.size()]) != std::string::npos)
          << other.jsonKey << " after " << shown(arguments) << "\n"
          << document;
    }
  }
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

// How an option's value is read in each of its spellings, what "--" ends,
// and how an unknown letter of several bytes is named.

// The output folder and the FILEs that `arguments` give, or the problem.
std::string folderAndFiles(const std::vector<std::string>& arguments) {
  Settings settings;
  Request request = readArguments(arguments, &settings);
  if (request.kind == Request::kUsageError) return request.problem;
  std::string text = "-o '" + settings.options.outputFolder + "' --";
  for (const std::string& file : settings.files)
    text += " '" + file + "'";
  return text;
}

TEST(ArgumentReaderTest, AnOptionTakesItsValueInEachSpelling) {
  const Case cases[] = {
      {{"-o", "out", "a.raw"}, "-o 'out' -- 'a.raw'"},
      {{"-oout", "a.raw"}, "-o 'out' -- 'a.raw'"},
      {{"-qoout", "a.raw"}, "-o 'out' -- 'a.raw'"},
      {{"-qo", "out", "a.raw"}, "-o 'out' -- 'a.raw'"},
      {{"a.raw", "--output-dir", "out"}, "-o 'out' -- 'a.raw'"},
      {{"--output-dir=out", "a.raw"}, "-o 'out' -- 'a.raw'"},
      {{"--output-dir=a=b", "a.raw"}, "-o 'a=b' -- 'a.raw'"},
      {{"-oq", "a.raw"}, "-o 'q' -- 'a.raw'"},  // the rest is the value, not more letters
      // The next argument is the value, whatever it looks like.
      {{"-o", "-n", "a.raw"}, "-o '-n' -- 'a.raw'"},
      {{"-o", "--", "a.raw"}, "-o '--' -- 'a.raw'"},
      {{"--output-dir", "--json", "a.raw"}, "-o '--json' -- 'a.raw'"},
      {{"-o", "out", "-o", "--", "a.raw"}, "option --output-dir given more than once"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(folderAndFiles(c.arguments), c.expected) << shown(c.arguments);
}

TEST(ArgumentReaderTest, AfterTheDoubleDashEveryArgumentIsAFile) {
  const Case cases[] = {
      {{"--", "--", "-o", "a.raw"}, "-o '' -- '--' '-o' 'a.raw'"},
      {{"a.raw", "--", "--output-dir=x", "-"}, "-o '' -- 'a.raw' '--output-dir=x' '-'"},
      {{"-o", "out", "--"}, "no raw file given"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(folderAndFiles(c.arguments), c.expected) << shown(c.arguments);
}

TEST(ArgumentReaderTest, AnUnknownLetterInAGroupIsNamedWhole) {
  const Case cases[] = {
      {{"-n\xc3\xa9", "a.raw"}, "unknown option -\xc3\xa9"},          // e with an acute accent
      {{"-q\xe2\x82\xac", "a.raw"}, "unknown option -\xe2\x82\xac"},  // the euro sign
      {{"-nq\xf0\x9f\x98\x80q", "a.raw"}, "unknown option -\xf0\x9f\x98\x80"},
      {{"-n\xff", "a.raw"}, "unknown option -\xff"},  // a byte of no character, alone
      {{"-n\xc3", "a.raw"}, "unknown option -\xc3"},  // a cut one too
  };
  for (const Case& c : cases)
    EXPECT_EQ(folderAndFiles(c.arguments), c.expected) << shown(c.arguments);
}

}  // namespace
}  // namespace pelk::cli
