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

// The folder each FILE's outputs go to, or the usage problem that stops
// the call before anything is written.
TEST(OutputFolderOfTest, ChecksAndNamesTheFolder) {
  testing::FakeSystem system;
  system.addFolder("/w/out/day");
  system.addFile("/w/card/day.raw", "");
  system.setCurrentFolder("/w");
  struct Case {
    const char* pattern;
    const char* file;
    const char* problem;
    const char* path;
    bool toMake;
  } cases[] = {
      {"", "card/day.raw", "", "", false},
      {"out", "card/day.raw", "", "out", false},
      {"gone", "card/day.raw", "gone: no such folder", "", false},
      {"card/day.raw", "card/day.raw", "card/day.raw: not a folder", "", false},
      {"out/{name}", "card/day.raw", "", "out/day", false},
      {"out/{name}/", "card/day.raw", "", "out/day", false},
      {"out/{name}", "card/rx1.raw", "", "out/rx1", true},
      {"out/{name}-{name}", "card/rx1.raw", "", "out/rx1-rx1", true},
      {"{name}", "card/rx1.raw", "", "rx1", true},
      {"/w/out/x/{name}", "card/rx1.raw", "/w/out/x: no such folder", "out/x/rx1", false},
      {"out/{name}/x", "card/rx1.raw", "out/rx1: no such folder", "out/rx1/x", false},
      {"out/{name}", "card/...raw", "card/...raw: its name gives no folder name for {name}", "",
       false},
      {"out/{name}", "card/day.raw/x.raw", "", "out/x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.file);
    OutputFolder folder;
    std::string problem = outputFolderOf(system, c.pattern, c.file, &folder);
    EXPECT_EQ(problem, c.problem);
    if (problem.empty()) {
      EXPECT_EQ(folder.path, c.path);
      EXPECT_EQ(folder.toMake, c.toMake);
    }
  }
}

}  // namespace
}  // namespace pelk::cli
