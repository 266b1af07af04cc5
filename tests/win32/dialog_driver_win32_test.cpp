// The window of pelk.exe as a user meets it, driven from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "driver_win32.h"
#include "support/worked_example.h"

namespace pelk::win32test {
namespace {

using ui::kMainDialog;

const std::wstring kFatalCaption = L"Pelk run-time error";

std::wstring mainCaption() {
  return widen(ui::mainDialogCaption());
}

// pelk.exe started in a fresh folder, with its main window found.
class PelkWindowTest : public ::testing::Test {
 protected:
  void start(const std::string& folderName) {
    folder_ = std::make_unique<WorkFolder>(folderName);
    folder_->write("example.raw", testing::kWorkedExampleRaw);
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
  std::vector<std::wstring> expectedLines;
  for (const char* line : testing::kWorkedExampleStatus)
    expectedLines.push_back(widen(line));
  EXPECT_EQ(statusLines(), expectedLines);
  EXPECT_TRUE(waitUntil([&] { return !IsWindowEnabled(item(ui::IDC_SPLIT)); }));
  EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_OPEN_RAW)));
  EXPECT_TRUE(IsWindowEnabled(item(ui::IDC_SAVE_LOG)));

  EXPECT_EQ(folder_->fileNames(), (std::vector<std::string>{"CR100.raw", "CR200.raw", "Pelk.log",
                                                            "SYNC#.raw", "example.raw"}));
  EXPECT_EQ(folder_->read("Pelk.log"), testing::kWorkedExampleLog);
  for (const auto& [name, content] : testing::kWorkedExampleOutputs) {
    EXPECT_EQ(folder_->read(name), content) << name;
  }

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
