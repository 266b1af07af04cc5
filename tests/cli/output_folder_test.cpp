#include "output_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_system.h"

namespace pelk::cli {
namespace {

TEST(RawFileStemTest, TheNameWithoutFolderAndLastExtension) {
  testing::FakeSystem system;
  const std::pair<const char*, const char*> cases[] = {
      {"card/rx1.raw", "rx1"}, {"rx1.raw", "rx1"},    {"/a/b.c/day.3.raw", "day.3"},
      {"noext", "noext"},      {"card/.raw", ".raw"}, {"a.", "a"},
  };
  for (const auto& [file, stem] : cases)
    EXPECT_EQ(rawFileStem(system, file), stem) << file;
}

// The folders of the FILE's outputs, separated by commas.
std::string joined(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders)
    text += (text.empty() ? "" : ",") + folder;
  return text;
}

// The folder each FILE's outputs go to and the folders to make for it, or
// the usage problem that stops the call before anything is written.
TEST(OutputFolderOfTest, ChecksAndNamesTheFolder) {
  testing::FakeSystem system;
  system.addFolder("/w/out/day");
  system.addFolder("/w/out/day01/rx1");
  system.addFile("/w/card/day.raw", "");
  system.addFile("/w/out/file", "");
  system.addFolder("/w/locked");
  system.protectFolder("/w/locked");
  system.addFile("/rx1.raw", "");
  system.setCurrentFolder("/w");
  struct Case {
    const char* pattern;
    const char* file;
    const char* problem;
    const char* path;
    const char* toMake;
  } cases[] = {
      {"", "card/day.raw", "", "", ""},
      {"out", "card/day.raw", "", "out", ""},
      {"gone", "card/day.raw", "gone: no such folder", "", ""},
      {"card/day.raw", "card/day.raw", "card/day.raw: not a folder", "", ""},
      {"out/{name}", "card/day.raw", "", "out/day", ""},
      {"out/{name}/", "card/day.raw", "", "out/day", ""},
      {"out/{name}", "card/rx1.raw", "", "out/rx1", "out/rx1"},
      {"out/{name}-{name}", "card/rx1.raw", "", "out/rx1-rx1", "out/rx1-rx1"},
      {"{name}", "card/rx1.raw", "", "rx1", "rx1"},
      {"/w/out/x/{name}", "card/rx1.raw", "/w/out/x: no such folder", "", ""},
      // Every folder below the first placeholder is made when missing.
      {"out/{name}/x", "card/rx1.raw", "", "out/rx1/x", "out/rx1,out/rx1/x"},
      {"out/{name}/x", "card/day.raw", "", "out/day/x", "out/day/x"},
      {"out/{name}", "card/...raw", "card/...raw: its name gives no folder name for {name}", "",
       ""},
      {"out/{name}", "card/day.raw/x.raw", "", "out/x", "out/x"},
      // {parent}: the name of the folder the raw file is in.
      {"out/{parent}/{name}", "survey/day01/rx1.raw", "", "out/day01/rx1", ""},
      {"out/{parent}/{name}", "survey/day02/rx1.raw", "", "out/day02/rx1",
       "out/day02,out/day02/rx1"},
      {"out/{parent}", "day01/./rx1.raw", "", "out/day01", ""},
      {"out/{parent}", "day01/x/../rx1.raw", "", "out/day01", ""},
      {"out/{parent}", "rx1.raw", "", "out/w", "out/w"},  // the current folder's name
      {"out/{parent}", "./rx1.raw", "", "out/w", "out/w"},
      {"out/{parent}", "card/../rx1.raw", "", "out/w", "out/w"},
      {"out/{parent}", "/rx1.raw",
       "/rx1.raw: a root folder holds it, which gives no folder name for {parent}", "", ""},
      {"out/{parent}", "../rx1.raw",
       "../rx1.raw: a root folder holds it, which gives no folder name for {parent}", "", ""},
      {"x{parent}y", "card/day.raw", "", "xcardy", "xcardy"},
      // Folders that cannot be made are refused before anything is made.
      {"locked/{name}", "card/day.raw", "locked/day: cannot be made: permission denied", "", ""},
      {"out/file/{name}", "card/day.raw", "out/file: not a folder", "", ""},
      {"out/{name}", "card/file.raw", "out/file: not a folder", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.file);
    OutputFolder folder;
    std::string problem = outputFolderOf(system, c.pattern, c.file, &folder);
    EXPECT_EQ(problem, c.problem);
    if (problem.empty()) {
      EXPECT_EQ(folder.path, c.path);
      EXPECT_EQ(joined(folder.toMake), c.toMake);
    }
  }
}

}  // namespace
}  // namespace pelk::cli
