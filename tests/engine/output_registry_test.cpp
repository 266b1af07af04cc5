/*
 * Tests OutputRegistry, which gives each distinct output key a unit number counting up from 100.
 * For each new key it opens <key>.raw in the current folder through LineFiles and records one
 * status line. Keys that cannot name a file are refused before any open, and a refused key uses up
 * no unit. toUpperAscii, which folds only a-z, is checked on its own.
 */
#include "output_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_system.h"
#include "support/fatal_matchers.h"
#include "support/recording_status.h"

namespace pelk {
namespace {

using testing::FakeSystem;
using testing::RecordingStatus;

// The registry is built on the same LineFiles and RecordingStatus the tests inspect. Member order
// builds system_, files_ and status_ before it.
class OutputRegistryTest : public ::testing::Test {
 protected:
  OutputRegistryTest() {
    system_.addFolder("/survey");
    system_.setCurrentFolder("/survey");
  }

  FakeSystem system_;
  RecordingStatus status_;
  LineFiles files_{system_};
  OutputRegistry registry_{files_, status_};
};

TEST_F(OutputRegistryTest, KeysAreComparedUpperCasedButNamedAsTheyFirstCame) {
  // Before any key, registryCount is 99, one below the first unit handed out.
  EXPECT_EQ(registry_.registryCount(), 99);
  EXPECT_EQ(registry_.registerOutput("ab123"), 100);
  EXPECT_EQ(registry_.registerOutput("AB123"), 100);
  EXPECT_EQ(registry_.registerOutput("SYNC#"), 101);
  EXPECT_EQ(registry_.registerOutput("Ab123"), 100);
  // The empty key is a key like any other and gets the file ".raw".
  EXPECT_EQ(registry_.registerOutput(""), 102);
  EXPECT_EQ(registry_.registerOutput(""), 102);
  // Only a-z fold: other bytes, those above 127 included, keep keys apart.
  EXPECT_EQ(registry_.registerOutput("\xe9t\xe9"), 103);
  EXPECT_EQ(registry_.registerOutput("\xc9T\xc9"), 104);
  EXPECT_EQ(registry_.registerOutput("A B"), 105);
  EXPECT_EQ(registry_.registerOutput("AB"), 106);
  EXPECT_EQ(registry_.registryCount(), 106);

  // A key in a later letter case reuses the first unit, and the file keeps the first spelling,
  // ab123.raw.
  EXPECT_TRUE(system_.exists("/survey/ab123.raw"));
  EXPECT_FALSE(system_.exists("/survey/AB123.raw"));
  EXPECT_TRUE(system_.exists("/survey/.raw"));
  EXPECT_EQ(status_.lines, (std::vector<std::string>{
                               "split block(s) to file:ab123.raw",
                               "split block(s) to file:SYNC#.raw",
                               "split block(s) to file:.raw",
                               "split block(s) to file:\xe9t\xe9.raw",
                               "split block(s) to file:\xc9T\xc9.raw",
                               "split block(s) to file:A B.raw",
                               "split block(s) to file:AB.raw",
                           }));
  EXPECT_EQ(status_.repaints, 7) << "every new output line is shown at once";
}

// 500 keys get units 100 to 599. The checks after the loop show that keys registered early are
// still found after the registry has grown.
TEST_F(OutputRegistryTest, GrowsBeyond384Keys) {
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(registry_.registerOutput("K" + std::to_string(i)), 100 + i);
  }
  EXPECT_EQ(registry_.registerOutput("k7"), 107);
  EXPECT_EQ(registry_.registerOutput("K499"), 599);
}

TEST_F(OutputRegistryTest, KeysThatCannotNameAFileHereOrElsewhereAreFatalBeforeOpening) {
  // Keys with a slash or backslash fail with 29 even though /survey/L1 exists. Other characters
  // that cannot appear in a file name, and device names in any letter case, with or without an
  // extension and with blanks before the dot, fail with 43.
  system_.addFolder("/survey/L1");  // even where such a folder exists
  const std::vector<std::pair<std::string, int>> cases = {
      {"CR/L1", 29},
      {"CR\\L1", 29},
      {"CR?", 43},
      {"A*", 43},
      {"A:B", 43},
      {"A<B", 43},
      {"A>B", 43},
      {"A|B", 43},
      {"A\"B", 43},
      {"A\tB", 43},
      {"CON", 43},
      {"con", 43},
      {"Lpt9", 43},
      {"NUL.X", 43},
      {"COM1", 43},
      {"CONIN$", 43},
      {"conout$.x", 43},
      {"COM\xb9", 43},
      {"lpt\xb3", 43},
      {"COM\xb2", 43},
      // Windows drops the blanks before the dot too.
      {"CON .x", 43},
      {"CON  .1", 43},
      {"AUX  .1", 43},
      {"COM1 .x", 43},
      {"nul . x", 43},
  };
  int opensBefore = system_.openCount();
  for (const auto& [key, number] : cases) {
    SCOPED_TRACE(key);
    // Every refused key reports unit 100, so a failed key does not move the unit count on.
    EXPECT_FATAL(registry_.registerOutput(key), number, 100, "/survey/" + key + ".raw");
  }
  EXPECT_EQ(system_.openCount(), opensBefore);
  EXPECT_TRUE(status_.lines.empty()) << "no status line for a key that failed";
  for (const char* fine :
       {"COM0", "CONX", "LPT", "A.B", "#1", "CONIN", "COM\xb4", "LPT\xb9\xb9", "C ON.x", "CON x"}) {
    EXPECT_NO_THROW(registry_.registerOutput(fine)) << fine;
  }
}

TEST_F(OutputRegistryTest, AFileThatCannotBeOpenedIsFatalWithoutAStatusLine) {
  system_.protectFolder("/survey");
  EXPECT_FATAL(registry_.registerOutput("CR100"), 9, 100, "/survey/CR100.raw");
  EXPECT_TRUE(status_.lines.empty());
}

TEST(ToUpperAsciiTest, FoldsOnlyLowercaseAsciiLetters) {
  KeyField field("aB1z\xe9#");
  toUpperAscii(field);
  // The expected value is built and then position 4 is set back to the input byte, so only a-z
  // change. The field is 12 wide and padded with blanks.
  EXPECT_EQ(field.view(), std::string("AB1Z\xc9#", 6).replace(4, 1, "\xe9") + "      ");
  KeyField blanks;
  toUpperAscii(blanks);
  EXPECT_EQ(blanks.view(), std::string(12, ' '));
}

}  // namespace
}  // namespace pelk
