// How the arguments read beyond the table of arguments_test.cpp: where an
// option's value comes from in each of its spellings, what "--" ends, and
// how an unknown letter of several bytes is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.h"

namespace pelk::cli {
namespace {

struct Case {
  std::vector<std::string> arguments;
  std::string expected;
};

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

std::string shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments)
    text += "'" + argument + "' ";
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
