// How the arguments read beyond the table of arguments_test.cpp: where an
// option's value comes from in each of its spellings, and what "--" ends.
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

}  // namespace
}  // namespace pelk::cli
