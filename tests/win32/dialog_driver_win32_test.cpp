// The window of pelk.exe as a user meets it, driven from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "driver_win32.h"

namespace pelk::win32test {
namespace {

using ui::kMainDialog;

const std::wstring kFatalCaption = L"Pelk run-time error";

std::wstring mainCaption() {
  return widen(ui::mainDialogCaption());
}

// The six blocks of the worked example: a head on line 100, a data block,
// a sync block, a data block with the skip mark, a head on line 200 and a
// last data block that the end of the file cuts short.
std::string workedExample() {
  return "1\r\nCR\r\nOPER\r\nfifteen chars..     100\r\n\r\n"
         "2\r\nCR\r\nd2a\r\nd2b\r\nd2c\r\n\r\n"
         "3\r\nSYNC\r\ns3a\r\ns3b\r\n\r\n"
         "4\r\nCR      x\r\nd4a\r\nd4b\r\n\r\n"
         "5\r\nCR\r\nOPER\r\nfifteen chars..     200\r\n\r\n"
         "6\r\nZZ\r\nd6a\r\nd6b";
}

// Output lines: trailing blanks removed, one blank added, CR LF.
std::string outputLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + " \r\n";
  return bytes;
}

// pelk.exe started in a fresh folder, with its main window found.
class PelkWindowTest : public ::testing::Test {
 protected:
  void start(const std::string& folderName) {
    folder_ = std::make_unique<WorkFolder>(folderName);
    folder_->write("example.raw", workedExample());
    process_ = std::make_unique<Process>(exeFolder() + L"pelk.exe", folder_->path());
    window_ = process_->waitForWindow(mainCaption());
    ASSERT_NE(window_, nullptr) << "no main window";
  }

  HWND item(int id) const { return GetDlgItem(window_, id); }
  std::vector<std::wstring> statusLines() const { return listLines(item(ui::IDC_STATUS_LIST)); }

  void openAndSplit(const std::string& rawName) {
    ASSERT_TRUE(openRawFile(*process_, window_, folder_->file(rawName)));
    press(item(ui::IDC_SPLIT));
  }

  void expectExit(DWORD expected) {
    DWORD code = 0;
    ASSERT_TRUE(process_->waitForExit(&code)) << "still running";
    EXPECT_EQ(code, expected);
  }

  std::unique_ptr<WorkFolder> folder_;
  std::unique_ptr<Process> process_;
  HWND window_ = nullptr;
};

TEST_F(PelkWindowTest, StartsReadyWithEveryControlOfTheTemplate) {
  start("ready");
  for (const ui::ControlTemplate& control : kMainDialog.controls) {
    SCOPED_TRACE(control.name);
    HWND handle = item(control.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(textOf(handle), widen(control.caption ? control.caption : ""));
    EXPECT_EQ(IsWindowEnabled(handle) != 0, (control.style & ui::kStyleDisabled) == 0);
    if (control.kind == ui::ControlKind::kAutoCheckBox) {
      EXPECT_TRUE(isChecked(handle));
    }
  }
  EXPECT_TRUE(statusLines().empty());

  LRESULT defaultId = SendMessageW(window_, DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(defaultId), DC_HASDEFID);
  EXPECT_EQ(LOWORD(defaultId), ui::IDC_OPEN_RAW);
  GUITHREADINFO thread{};
  thread.cbSize = sizeof(thread);
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &thread));
  EXPECT_EQ(thread.hwndFocus, item(ui::IDC_OPEN_RAW));

  // "&Split!!" has no handler yet: a click that got through would close
  // the window. The box clicked afterwards shows when both were handled.
  press(item(ui::IDC_SPLIT));
  press(item(ui::IDC_SAVE_LOG));
  ASSERT_TRUE(waitUntil([&] { return !isChecked(item(ui::IDC_SAVE_LOG)); }));
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(statusLines().empty());
  press(item(ui::IDC_SAVE_LOG));
  EXPECT_TRUE(waitUntil([&] { return isChecked(item(ui::IDC_SAVE_LOG)); }));
}

TEST_F(PelkWindowTest, EveryWayOfClosingEndsWithExitCodeZero) {
  struct Way {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool toFocus;  // keys go to the focused control
  };
  const Way ways[] = {
      {"Esc", WM_KEYDOWN, VK_ESCAPE, 1, true},
      {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29), true},
      {"close box", WM_SYSCOMMAND, SC_CLOSE, 0, false},
      {"&Exit", BM_CLICK, 0, 0, false},
  };
  int number = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    start("closing-" + std::to_string(++number));
    HWND target = way.toFocus ? item(ui::IDC_OPEN_RAW) : window_;
    if (way.message == BM_CLICK) target = item(IDCANCEL);
    PostMessageW(target, way.message, way.wParam, way.lParam);
    expectExit(0);
    process_.reset();
  }
}

TEST_F(PelkWindowTest, EnterOpensTheFileDialogAndCancelLeavesTheWindowReady) {
  start("cancel");
  PostMessageW(item(ui::IDC_OPEN_RAW), WM_KEYDOWN, VK_RETURN, 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    HWND dialog = attempt == 0 ? process_->waitForWindow(kOpenDialogTitle)
                               : openFileDialog(*process_, window_);
    ASSERT_NE(dialog, nullptr) << "no file-open dialog";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), window_);
    EXPECT_EQ(textOf(GetDlgItem(dialog, 0x470)), L"GDP32 RAW data file (*.raw)");  // cmb1
    press(GetDlgItem(dialog, IDCANCEL));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(statusLines().empty());
    EXPECT_TRUE(IsWindowEnabled(item(ui::IDC_OPEN_RAW)));
    EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_SPLIT)));
  }
  PostMessageW(item(ui::IDC_OPEN_RAW), WM_KEYDOWN, VK_ESCAPE, 1);
  expectExit(0);
}

TEST_F(PelkWindowTest, SplitsTheWorkedExampleChosenInTheFileDialog) {
  start("split");
  press(item(ui::IDC_SAVE_SKIP));
  ASSERT_TRUE(waitUntil([&] { return !isChecked(item(ui::IDC_SAVE_SKIP)); }));

  ASSERT_TRUE(openRawFile(*process_, window_, folder_->file("example.raw")));
  EXPECT_EQ(statusLines(), std::vector<std::wstring>{L"Open file OK!"});
  EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_OPEN_RAW)));
  EXPECT_TRUE(IsWindowEnabled(item(ui::IDC_SPLIT)));

  press(item(ui::IDC_SPLIT));
  ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 9));
  EXPECT_EQ(statusLines(), (std::vector<std::wstring>{
                               L"Open file OK!",
                               L"============",
                               L"split block(s) to file:CR100.raw",
                               L"split block(s) to file:SYNC#.raw",
                               L"split block(s) to file:CR200.raw",
                               L"============",
                               L"Found 6 block(s).",
                               L"copied 5 block(s).",
                               L"discarded 1 block(s).",
                           }));
  EXPECT_TRUE(waitUntil([&] { return !IsWindowEnabled(item(ui::IDC_SPLIT)); }));
  EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_OPEN_RAW)));
  EXPECT_TRUE(IsWindowEnabled(item(ui::IDC_SAVE_LOG)));

  EXPECT_EQ(folder_->fileNames(), (std::vector<std::string>{"CR100.raw", "CR200.raw", "Pelk.log",
                                                            "SYNC#.raw", "example.raw"}));
  EXPECT_EQ(folder_->read("Pelk.log"),
            "T BlkID  Mtd     Line\r\n"
            "1     1 CR        100\r\n"
            "0     2 CR        100\r\n"
            "2     3 SYNC        #\r\n"
            "0     4 CR        100\r\n"
            "1     5 CR        200\r\n"
            "0     6 CR        200\r\n");
  EXPECT_EQ(folder_->read("CR100.raw"), outputLines({"1", "CR", "OPER", "fifteen chars..     100",
                                                     "", "2", "CR", "d2a", "d2b", "d2c", ""}));
  EXPECT_EQ(folder_->read("SYNC#.raw"), outputLines({"3", "SYNC", "s3a", "s3b", ""}));
  EXPECT_EQ(folder_->read("CR200.raw"), outputLines({"5", "CR", "OPER", "fifteen chars..     200",
                                                     "", "6", "ZZ", "d6a", "d6b"}));

  PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  expectExit(0);
}

TEST_F(PelkWindowTest, ReadOnlyLogEndsWithTheFatalBoxAndTheErrorNumber) {
  start("readonly");
  folder_->write("Pelk.log", "old\r\n");
  ReadOnlyFile readOnly(folder_->file("Pelk.log"));
  openAndSplit("example.raw");

  HWND box = process_->waitForWindow(kFatalCaption);
  ASSERT_NE(box, nullptr) << "no fatal error box";
  std::wstring expected =
      L"pelk: severe (47): write to READONLY file, unit 12, file " + folder_->file("Pelk.log");
  std::vector<std::wstring> texts = staticTexts(box);
  EXPECT_TRUE(std::any_of(
      texts.begin(), texts.end(),
      [&](const std::wstring& text) { return text.compare(0, expected.size(), expected) == 0; }))
      << "the box says: " << narrow(texts.empty() ? L"" : texts.back());
  press(GetDlgItem(box, IDOK));
  expectExit(47);
  EXPECT_EQ(folder_->read("Pelk.log"), "old\r\n");
}

TEST(PelkWithoutTemplateTest, ShowsOnlyTheStartUpErrorBoxAndEndsWithZero) {
  WorkFolder folder("no-template");
  Process process(exeFolder() + L"pelk_no_template.exe", folder.path());
  HWND box = process.waitForWindow(L"Error");
  ASSERT_NE(box, nullptr) << "no start-up error box";
  std::vector<std::wstring> texts = staticTexts(box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"Error initializing application Pelk"),
            texts.end());
  EXPECT_FALSE(process.hasWindow(mainCaption()));
  press(GetDlgItem(box, IDOK));
  DWORD code = 1;
  ASSERT_TRUE(process.waitForExit(&code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace pelk::win32test
