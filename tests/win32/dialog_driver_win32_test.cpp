// The window of pelk.exe as a user meets it, driven from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "driver_win32.h"
#include "support/large_survey.h"
#include "support/remove_tree_win32.h"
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
  // `arguments` may name files of the folder as %FOLDER%NAME.
  void start(const std::string& folderName, const std::wstring& arguments = L"") {
    folder_ = std::make_unique<WorkFolder>(folderName);
    folder_->write("example.raw", testing::kWorkedExampleRaw);
    std::wstring line = arguments;
    for (std::size_t at; (at = line.find(L"%FOLDER%")) != std::wstring::npos;)
      line.replace(at, 8, folder_->path());
    process_ = std::make_unique<Process>(exeFolder() + L"pelk.exe", folder_->path(), line);
    window_ = process_->waitForWindow(mainCaption());
    ASSERT_NE(window_, nullptr) << "no main window";
  }

  // The split of a file of `blocks` blocks (150,000: 225 MB, some 10 s
  // under Wine) with input given during it; `*lasted`: how long it took.
  void splitLongFile(int blocks, DWORD* lasted) {
    start("long-" + std::to_string(blocks));
    ASSERT_NO_FATAL_FAILURE(writeLargeSurvey("long.raw", blocks));
    ASSERT_NO_FATAL_FAILURE(openWithKeys("long.raw"));
    ASSERT_TRUE(focusSettlesOn(ui::IDC_SPLIT));
    // Pelk answers a message sent to it only while the split pauses to
    // paint: an answer within a second shows that it pauses.
    auto linesShown = [&] {
      DWORD_PTR count = 0;
      if (!SendMessageTimeoutW(item(ui::IDC_STATUS_LIST), LB_GETCOUNT, 0, 0, SMTO_NORMAL, 1000,
                               &count)) {
        return std::size_t{0};
      }
      return static_cast<std::size_t>(count);
    };
    const std::size_t kLinesBeforeSummary = 2 + testing::kLargeSurveyOutputs;

    DWORD started = GetTickCount();
    sendKey(VK_RETURN);
    ASSERT_TRUE(waitUntil([&] { return linesShown() == kLinesBeforeSummary; }))
        << "no split after Enter, or pelk answers nothing during it";
    EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_SPLIT)));

    EXPECT_TRUE(coverLeavesNoTrace(item(ui::IDC_STATUS_LIST)));
    // Each of these would end pelk where it reached the window ("Exit" has
    // the focus).
    sendKey(VK_RETURN);
    sendKey(VK_ESCAPE);
    sendKey('E', Modifier::kAlt);
    clickAt(centreOf(item(IDCANCEL)));
    EXPECT_EQ(linesShown(), kLinesBeforeSummary) << "the split ended before the input came";

    // The usual caption is back once the split has let the window go.
    int hungSamples = 0;
    bool ended = waitUntil(
        [&] {
          if (IsHungAppWindow(window_)) ++hungSamples;
          return !IsWindow(window_) || caption(window_) == mainCaption();
        },
        120000);
    *lasted = GetTickCount() - started;
    ASSERT_TRUE(ended) << "the split did not end";
    ASSERT_TRUE(IsWindow(window_)) << "input given during the split ended pelk";
    std::printf("the split took %lu ms\n", static_cast<unsigned long>(*lasted));
    EXPECT_EQ(hungSamples, 0);

    // A Tab the window takes: whatever was still queued for it has been run.
    ASSERT_TRUE(focusSettlesOn(IDCANCEL));
    sendKey(VK_TAB);
    EXPECT_TRUE(waitUntil([&] { return IsWindow(window_) && focusOf(window_) != item(IDCANCEL); }))
        << "the window took no Tab after the split";
    ASSERT_TRUE(IsWindow(window_)) << "input given during the split ended pelk";
    HWND list = item(ui::IDC_STATUS_LIST);
    EXPECT_EQ(statusLines().size(), kLinesBeforeSummary + 4);
    EXPECT_TRUE(showsLastLine(list));
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "the list shows its first line";

    sendKey(VK_ESCAPE);
    expectExit(0);
    std::string log = folder_->read("Pelk.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1 + blocks) << "the split was cut short";
  }

  HWND item(int id) const { return GetDlgItem(window_, id); }
  std::vector<std::wstring> statusLines() const { return listLines(item(ui::IDC_STATUS_LIST)); }

  void openAndSplit(const std::string& rawName) {
    ASSERT_TRUE(openRawFile(*process_, window_, folder_->file(rawName)));
    press(item(ui::IDC_SPLIT));
  }

  // Enter at start: the file dialog; the path typed there, then Enter.
  void openWithKeys(const std::string& rawName) { openWithKeys(folder_->file(rawName)); }
  void openWithKeys(const std::wstring& path) {
    ASSERT_TRUE(bringToFront(window_));
    sendKey(VK_RETURN);
    HWND dialog = process_->waitForWindow(kOpenDialogTitle);
    ASSERT_NE(dialog, nullptr) << "no file-open dialog after Enter";
    ASSERT_TRUE(typeFileName(dialog, path));
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 1));
    ASSERT_TRUE(bringToFront(window_));
  }

  // A survey-like raw file of `blocks` blocks, 1.5 kB each.
  void writeLargeSurvey(const std::string& name, int blocks) const {
    HANDLE file = CreateFileW(folder_->file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    for (int first = 1; first <= blocks; first += 1000) {
      std::string text = testing::largeSurveyBlocks(first, 1000);
      DWORD written = 0;
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    CloseHandle(file);
  }

  // The worked example, opened: its options set, then Enter, as a person
  // does it, splits it.
  void splitOpenedExampleWithEnter() {
    ASSERT_TRUE(focusSettlesOn(ui::IDC_SPLIT));
    press(item(ui::IDC_SAVE_SKIP));  // the worked example's options
    ASSERT_TRUE(waitUntil([&] { return !isChecked(item(ui::IDC_SAVE_SKIP)); }));
    ASSERT_TRUE(bringToFront(window_));
    sendKey(VK_RETURN);
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 9)) << "Enter did not split";
  }

  // The dialog's focus, once it has settled on `id`.
  bool focusSettlesOn(int id) const {
    return waitUntil([&] { return focusOf(window_) == item(id); }, 5000);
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
    // The list draws no text: its window text names it for screen readers.
    const char* text = control.id == ui::IDC_STATUS_LIST ? ui::kStatusListName : control.caption;
    EXPECT_EQ(textOf(handle), widen(text ? text : ""));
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

// Every state, reached with the keyboard alone, and every way of closing,
// by real keys and mouse clicks to whatever has the focus or is under the
// mouse: the focus always sits on an enabled button, and each way ends
// pelk with exit code 0.
TEST_F(PelkWindowTest, EveryStateEndsByEveryWayOfClosing) {
  struct State {
    const char* name;
    int enters;  // Enter: "&Open RAW", then "&Split!!"
    int focus;   // where the focus then is
  };
  const State states[] = {
      {"Ready", 0, ui::IDC_OPEN_RAW},
      {"Raw file open", 1, ui::IDC_SPLIT},
      {"Split done", 2, IDCANCEL},
  };
  const char* const ways[] = {
      "Esc", "Alt+F4", "Alt+E", "Exit clicked", "close box clicked", "Tab to Exit, Space"};
  int number = 0;
  for (const State& state : states) {
    for (const char* way : ways) {
      SCOPED_TRACE(std::string(state.name) + ", " + way);
      start("closing-" + std::to_string(++number));
      if (state.enters >= 1) {
        ASSERT_NO_FATAL_FAILURE(openWithKeys("example.raw"));
      }
      if (state.enters >= 2) {
        ASSERT_TRUE(focusSettlesOn(ui::IDC_SPLIT));
        sendKey(VK_RETURN);
        ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 9)) << "Enter did not split";
      }
      ASSERT_TRUE(focusSettlesOn(state.focus)) << "the focus is on " << focusOf(window_);
      ASSERT_TRUE(bringToFront(window_));
      std::string name = way;
      if (name == "Esc") sendKey(VK_ESCAPE);
      if (name == "Alt+F4") sendKey(VK_F4, Modifier::kAlt);
      if (name == "Alt+E") sendKey('E', Modifier::kAlt);
      if (name == "Exit clicked") clickAt(centreOf(item(IDCANCEL)));
      if (name == "close box clicked") clickAt(closeBoxOf(window_));
      if (name == "Tab to Exit, Space") {
        for (int i = 0; i < 8 && focusOf(window_) != item(IDCANCEL); ++i) {
          HWND before = focusOf(window_);
          sendKey(VK_TAB);
          waitUntil([&] { return focusOf(window_) != before; }, 2000);
        }
        sendKey(VK_SPACE);
      }
      expectExit(0);
      process_.reset();
    }
  }
}

// After the open Enter splits, and after the split it exits, wherever the
// focus was before the open and however the open was started: real keys
// and clicks only.
TEST_F(PelkWindowTest, EnterGoesOnWithTheWorkWhereverTheFocusWas) {
  const char* const ways[] = {"box clicked, Enter", "box clicked, Alt+O", "Alt+O"};
  int number = 0;
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    std::string name = way;
    start("enter-" + std::to_string(++number));
    ASSERT_TRUE(bringToFront(window_));
    // A person's pause before the first click or key: under a UTF-8 locale
    // Wine takes the X focus events of a new window some moments later, and
    // input sent before them is lost.
    Sleep(1000);
    if (name.find("box clicked") == 0) {
      clickAt(centreOf(item(ui::IDC_SAVE_SKIP)));
      ASSERT_TRUE(waitUntil([&] { return !isChecked(item(ui::IDC_SAVE_SKIP)); }));
      ASSERT_TRUE(focusSettlesOn(ui::IDC_SAVE_SKIP));
      Sleep(1000);  // the same pause after the click
    }
    if (name.find("Alt+O") != std::string::npos) {
      sendKey('O', Modifier::kAlt);
    } else {
      sendKey(VK_RETURN);
    }
    HWND dialog = process_->waitForWindow(kOpenDialogTitle);
    ASSERT_NE(dialog, nullptr) << "no file-open dialog";
    ASSERT_TRUE(typeFileName(dialog, folder_->file("example.raw")));
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 1));
    ASSERT_TRUE(focusSettlesOn(ui::IDC_SPLIT)) << "the focus is on " << focusOf(window_);
    EXPECT_EQ(LOWORD(SendMessageW(window_, DM_GETDEFID, 0, 0)), ui::IDC_SPLIT);

    ASSERT_TRUE(bringToFront(window_));
    sendKey(VK_RETURN);
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 9)) << "Enter did not split";
    ASSERT_TRUE(focusSettlesOn(IDCANCEL)) << "the focus is on " << focusOf(window_);
    EXPECT_EQ(LOWORD(SendMessageW(window_, DM_GETDEFID, 0, 0)), IDCANCEL);
    sendKey(VK_RETURN);
    expectExit(0);
    process_.reset();
  }
}

// pelk.exe FILE, and FILE dropped onto the window, then Enter, Enter: the
// split of the file chosen in the file dialog; Enter then ends pelk.
TEST_F(PelkWindowTest, HandedFileSplitsAsTheFileDialogsChoice) {
  for (bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "command line");
    if (dropped) {
      start("handed-drop");
      dropFiles(window_, {folder_->file("example.raw")});
    } else {
      start("handed-argument", L"\"%FOLDER%example.raw\"");
    }
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 1)) << "nothing opened";
    EXPECT_EQ(statusLines(), std::vector<std::wstring>{L"Open file OK!"});
    EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_OPEN_RAW)));
    ASSERT_NO_FATAL_FAILURE(splitOpenedExampleWithEnter());
    std::vector<std::wstring> expectedLines;
    for (const char* line : testing::kWorkedExampleStatus)
      expectedLines.push_back(widen(line));
    EXPECT_EQ(statusLines(), expectedLines);
    EXPECT_EQ(folder_->read("Pelk.log"), testing::kWorkedExampleLog);
    for (const auto& [name, content] : testing::kWorkedExampleOutputs) {
      EXPECT_EQ(folder_->read(name), content) << name;
    }
    ASSERT_TRUE(focusSettlesOn(IDCANCEL));
    sendKey(VK_RETURN);
    expectExit(0);
    process_.reset();
  }
}

// Two files, an option, a missing file, a folder, a drop once a file is
// open: a box that says why, nothing opened, and the window as it was.
TEST_F(PelkWindowTest, HandedFilesRefusedLeaveTheWindowAsItWas) {
  struct Case {
    const char* name;
    const wchar_t* arguments;
    bool openFirst;  // through the file dialog
    int drops;       // files dropped
    const wchar_t* why;
  };
  const Case cases[] = {
      {"two files", L"example.raw example.raw", false, 0, L"handed 2 files"},
      {"an option", L"--no-log", false, 0, L"no options"},
      {"an option, then a file", L"--no-log example.raw", false, 0,
       L"takes no options, and it was handed \"--no-log\". The check boxes"},
      {"a missing file", L"nosuch.raw", false, 0,
       L"Pelk cannot open \"nosuch.raw\": no such file. Choose the raw file with Open RAW."},
      {"a folder", L".", false, 0, L"Pelk cannot open \".\": not a regular file."},
      {"two files dropped", L"", false, 2, L"handed 2 files"},
      {"a drop with a file open", L"", true, 1, L"open already"},
  };
  int number = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    start("refused-" + std::to_string(++number), test.arguments);
    if (test.openFirst) {
      ASSERT_TRUE(openRawFile(*process_, window_, folder_->file("example.raw")));
      ASSERT_TRUE(focusSettlesOn(ui::IDC_SPLIT));
    }
    if (test.drops > 0) {
      dropFiles(window_, std::vector<std::wstring>(test.drops, folder_->file("example.raw")));
    }
    std::vector<std::wstring> linesBefore = statusLines();
    HWND box = process_->waitForWindow(L"Pelk");
    ASSERT_NE(box, nullptr) << "no box said why";
    EXPECT_EQ(GetWindow(box, GW_OWNER), window_);
    std::vector<std::wstring> texts = staticTexts(box);
    EXPECT_TRUE(std::any_of(
        texts.begin(), texts.end(),
        [&](const std::wstring& text) { return text.find(test.why) != std::wstring::npos; }))
        << "the box says: " << narrow(texts.empty() ? L"" : texts.back());
    press(GetDlgItem(box, IDOK));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(box); }));

    EXPECT_EQ(statusLines(), linesBefore);
    EXPECT_EQ(IsWindowEnabled(item(ui::IDC_OPEN_RAW)) != 0, !test.openFirst);
    EXPECT_EQ(IsWindowEnabled(item(ui::IDC_SPLIT)) != 0, test.openFirst);
    ASSERT_TRUE(focusSettlesOn(test.openFirst ? ui::IDC_SPLIT : ui::IDC_OPEN_RAW));
    EXPECT_EQ(folder_->fileNames(), std::vector<std::string>{"example.raw"});
    ASSERT_TRUE(bringToFront(window_));
    sendKey(VK_ESCAPE);
    expectExit(0);
    process_.reset();
  }
}

TEST_F(PelkWindowTest, EnterOpensTheFileDialogAndCancelLeavesTheWindowReady) {
  start("cancel");
  ASSERT_TRUE(bringToFront(window_));
  sendKey(VK_RETURN);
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
  ASSERT_TRUE(focusSettlesOn(ui::IDC_OPEN_RAW));
  ASSERT_TRUE(bringToFront(window_));
  sendKey(VK_ESCAPE);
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

// A folder tree below a work folder, made and removed by the W calls in
// the \\?\ form, which reach any depth.
class FolderTree {
 public:
  // `folders`: the names from the top down, separated by backslashes.
  FolderTree(const WorkFolder& work, const std::string& folders) {
    top_ = work.path() + widen(folders.substr(0, folders.find('\\')));
    std::wstring made = work.path();
    made.pop_back();
    std::size_t begin = 0;
    for (;;) {
      std::size_t end = folders.find('\\', begin);
      made += L"\\" + widen(folders.substr(begin, end - begin));
      CreateDirectoryW((L"\\\\?\\" + made).c_str(), nullptr);
      if (end == std::string::npos) break;
      begin = end + 1;
    }
    path_ = made + L"\\";
  }
  ~FolderTree() { testing::removeTree(L"\\\\?\\" + top_); }

  const std::wstring& path() const { return path_; }  // with a final backslash

  void write(const std::wstring& name, const std::string& bytes) const {
    HANDLE handle = CreateFileW((L"\\\\?\\" + path_ + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
  }

  // The file's bytes, or "<missing>".
  std::string read(const std::wstring& name) const {
    HANDLE handle = CreateFileW((L"\\\\?\\" + path_ + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(handle);
    bytes.resize(got);
    return bytes;
  }

 private:
  std::wstring top_;
  std::wstring path_;
};

// Raw files where users keep them, under any letters. Each path is typed
// into the file dialog key by key, as a user types it. (Wine's file dialog
// returns no path past MAX_PATH: deep folders are split by pelk-split.exe in
// the e2e tests.)
TEST_F(PelkWindowTest, SplitsARawFileUnderAnyLettersAndAnyDepth) {
  struct Case {
    std::string folders;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"\xc3\xa9t\xc3\xa9", "survey.raw"},                                         // été
      {"\xd0\x9f\xd1\x80\xd0\xbe\xd1\x84\xd0\xb8\xd0\xbb\xd1\x8c", "survey.raw"},  // Профиль
      {"\xe6\xb8\xac\xe7\xb7\x9a\xe8\xb3\x87\xe6\x96\x99", "survey.raw"},          // 測線資料
      {"survey \xf0\x9f\x8c\x8b", "survey.raw"},                                   // an emoji
      {" field  data", "survey 1.raw"},                                            // blanks
      {"lines", "\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x8f.raw"},                   // линия.raw
  };
  start("any-letters");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders);
    FolderTree tree(*folder_, c.folders);
    const std::wstring file = widen(c.file);
    tree.write(file, testing::kWorkedExampleRaw);

    process_ = std::make_unique<Process>(exeFolder() + L"pelk.exe", folder_->path());
    window_ = process_->waitForWindow(mainCaption());
    ASSERT_NE(window_, nullptr) << "no main window";
    press(item(ui::IDC_SAVE_SKIP));  // as the worked example's outputs were split
    ASSERT_TRUE(waitUntil([&] { return !isChecked(item(ui::IDC_SAVE_SKIP)); }));
    openWithKeys(tree.path() + file);
    EXPECT_EQ(statusLines(), std::vector<std::wstring>{L"Open file OK!"});
    press(item(ui::IDC_SPLIT));
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 9));

    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    expectExit(0);
    EXPECT_EQ(tree.read(L"Pelk.log"), testing::kWorkedExampleLog);
    for (const auto& [name, content] : testing::kWorkedExampleOutputs) {
      EXPECT_EQ(tree.read(widen(name)), content) << name;
    }
  }
}

// The fatal box shows the path as the user sees it, letter for letter.
TEST_F(PelkWindowTest, TheFatalBoxShowsAPathInAnyLetters) {
  start("any-letters-box");
  FolderTree tree(
      *folder_,
      "\xd0\x9f\xd1\x80\xd0\xbe\xd1\x84\xd0\xb8\xd0\xbb\xd1\x8c \xe6\xb8\xac\xe7\xb7\x9a");
  tree.write(L"example.raw", testing::kWorkedExampleRaw);
  tree.write(L"Pelk.log", "old\r\n");
  ReadOnlyFile readOnly(tree.path() + L"Pelk.log");
  openWithKeys(tree.path() + L"example.raw");
  press(item(ui::IDC_SPLIT));

  HWND box = process_->waitForWindow(kFatalCaption);
  ASSERT_NE(box, nullptr) << "no fatal error box";
  std::wstring expected =
      L"pelk: severe (47): write to READONLY file, unit 12, file " + tree.path() + L"Pelk.log";
  std::vector<std::wstring> texts = staticTexts(box);
  EXPECT_TRUE(std::any_of(
      texts.begin(), texts.end(),
      [&](const std::wstring& text) { return text.compare(0, expected.size(), expected) == 0; }))
      << "the box says: " << narrow(texts.empty() ? L"" : texts.back());
  press(GetDlgItem(box, IDOK));
  expectExit(47);
}

// A raw file under Cyrillic letters handed on the command line, as Explorer's
// "Open with" hands it: opened and split as the file dialog's choice is.
TEST_F(PelkWindowTest, HandedFileUnderAnyLettersSplits) {
  folder_ = std::make_unique<WorkFolder>("handed-any-letters");
  FolderTree tree(*folder_, "\xd0\x9f\xd1\x80\xd0\xbe\xd1\x84\xd0\xb8\xd0\xbb\xd1\x8c");  // Профиль
  const std::wstring file = widen("\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x8f.raw");  // линия.raw
  tree.write(file, testing::kWorkedExampleRaw);
  process_ = std::make_unique<Process>(exeFolder() + L"pelk.exe", folder_->path(),
                                       L"\"" + tree.path() + file + L"\"");
  window_ = process_->waitForWindow(mainCaption());
  ASSERT_NE(window_, nullptr) << "no main window";
  ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 1)) << "nothing opened";
  EXPECT_EQ(statusLines(), std::vector<std::wstring>{L"Open file OK!"});
  ASSERT_NO_FATAL_FAILURE(splitOpenedExampleWithEnter());
  ASSERT_TRUE(focusSettlesOn(IDCANCEL));
  sendKey(VK_RETURN);
  expectExit(0);
  EXPECT_EQ(tree.read(L"Pelk.log"), testing::kWorkedExampleLog);
  for (const auto& [name, content] : testing::kWorkedExampleOutputs) {
    EXPECT_EQ(tree.read(widen(name)), content) << name;
  }
}

// Real failures: the box says the severe line, what happened in plain
// words and that Pelk has stopped; pelk ends with the error's number.
TEST_F(PelkWindowTest, FatalBoxSaysWhatHappenedAndEndsWithTheErrorNumber) {
  struct Case {
    const char* name;
    const wchar_t* severe;  // up to the file's path
    const char* file;       // null: the severe line names no file of the folder
    const wchar_t* plainWords;
    DWORD number;
    std::string damage;  // what the fourth block's first line becomes
  };
  const Case cases[] = {
      {"read-only Pelk.log", L"pelk: severe (47): write to READONLY file, unit 12, file ",
       "Pelk.log", L"Pelk.log is read-only", 47, ""},
      {"a folder in the way",
       L"pelk: severe (9): permission to access file denied, unit 100, file ", "CR100.raw",
       L"A folder named CR100.raw stands where Pelk must write an output file.", 9, ""},
      {"a damaged block number",
       L"pelk: severe (59): list-directed I/O syntax error, unit -5, file Internal "
       L"List-Directed Read",
       nullptr,
       L"A block at line 17 (byte 107) of damaged.raw does not begin with its block number: "
       L"\"4$7\". Mend that line in a text editor and split again.",
       59, "4$7"},
      {"a value too long", L"pelk: severe (59): list-directed I/O syntax error, unit 10, file ",
       "damaged.raw",
       L"A value at line 17 (byte 107) of damaged.raw cannot be read (a quote never closed, or a "
       L"value over 2049 characters long): \"4444444444444444444444444444444444444444...\". Mend "
       L"that line in a text editor and split again.",
       59, std::string(2100, '4')},
  };
  int number = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    start("fatal-" + std::to_string(++number));
    std::unique_ptr<ReadOnlyFile> readOnly;
    std::string raw = "example.raw";
    if (number == 1) {
      folder_->write("Pelk.log", "old\r\n");
      readOnly = std::make_unique<ReadOnlyFile>(folder_->file("Pelk.log"));
    } else if (number == 2) {
      ASSERT_TRUE(CreateDirectoryW(folder_->file("CR100.raw").c_str(), nullptr));
    } else {
      // The worked example damaged at the first line of its fourth block.
      std::string damaged = testing::kWorkedExampleRaw;
      damaged.replace(damaged.find("\r\n4\r\n"), 5, "\r\n" + test.damage + "\r\n");
      raw = "damaged.raw";
      folder_->write(raw, damaged);
    }
    openAndSplit(raw);

    HWND box = process_->waitForWindow(kFatalCaption);
    ASSERT_NE(box, nullptr) << "no fatal error box";
    std::wstring expected = std::wstring(test.severe) +
                            (test.file ? folder_->file(test.file) : L"") + L"\n\n" +
                            test.plainWords;
    std::vector<std::wstring> texts = staticTexts(box);
    auto says = std::find_if(texts.begin(), texts.end(), [&](const std::wstring& text) {
      return text.compare(0, expected.size(), expected) == 0;
    });
    ASSERT_NE(says, texts.end()) << "the box says: " << narrow(texts.empty() ? L"" : texts.back());
    std::wstring stopped = L"\n\nPelk has stopped.";
    EXPECT_EQ(says->substr(says->size() - std::min(says->size(), stopped.size())), stopped);
    press(GetDlgItem(box, IDOK));
    expectExit(test.number);
    if (readOnly) {
      EXPECT_EQ(folder_->read("Pelk.log"), "old\r\n");
    }
    process_.reset();
    readOnly.reset();
    RemoveDirectoryW(folder_->file("CR100.raw").c_str());
  }
}

// A split of some seconds: the window keeps painting (a window laid over
// the status list and taken away leaves no trace), it never counts as
// hung, "Split!!" shows disabled, and Enter, Esc, Alt+E and a click on
// "Exit" given meanwhile are dropped: after the split the window is there,
// its status list showing the summary, and the next Esc ends pelk. The
// split must outlast the five seconds after which Windows takes a window
// that answers nothing for hung: where the machine splits the file sooner,
// the same is done again with a file three times as long.
TEST_F(PelkWindowTest, LongSplitKeepsTheWindowPaintedAndDropsItsInput) {
  DWORD lasted = 0;
  for (int blocks = 150000; lasted <= 5500 && blocks <= 150000 * 9; blocks *= 3) {
    SCOPED_TRACE(blocks);
    ASSERT_NO_FATAL_FAILURE(splitLongFile(blocks, &lasted));
  }
  EXPECT_GT(lasted, 5500u) << "too short a split to tell a hung window";
}

// During the split of a 150 MB file the caption, read from outside, shows
// a rising share of the file read; afterwards it is the start caption.
TEST_F(PelkWindowTest, CaptionShowsTheShareOfTheFileRead) {
  start("caption");
  ASSERT_NO_FATAL_FAILURE(writeLargeSurvey("long.raw", 100000));
  ASSERT_NO_FATAL_FAILURE(openWithKeys("long.raw"));
  ASSERT_TRUE(focusSettlesOn(ui::IDC_SPLIT));
  const std::wstring startCaption = caption(window_);
  ASSERT_EQ(startCaption, mainCaption());
  const std::size_t kLinesAtEnd = 2 + testing::kLargeSurveyOutputs + 4;

  sendKey(VK_RETURN);
  std::vector<std::wstring> captions;  // each different one once
  bool ended = waitUntil(
      [&] {
        std::wstring now = caption(window_);
        if (captions.empty() || captions.back() != now) captions.push_back(now);
        DWORD_PTR lines = 0;
        SendMessageTimeoutW(item(ui::IDC_STATUS_LIST), LB_GETCOUNT, 0, 0, SMTO_NORMAL, 100, &lines);
        return lines == kLinesAtEnd && now == startCaption;
      },
      120000);
  ASSERT_TRUE(ended) << "the split did not end with the start caption";
  std::wstring shown;
  int lastPercent = -1;
  int percents = 0;
  for (const std::wstring& text : captions) {
    shown += text + L" | ";
    if (text == startCaption) continue;
    std::size_t end = text.find(L"% - ");
    ASSERT_NE(end, std::wstring::npos) << narrow(text);
    EXPECT_EQ(text.substr(end + 4), startCaption);
    int percent = std::stoi(text.substr(0, end));
    EXPECT_GT(percent, lastPercent) << narrow(shown);
    EXPECT_LE(percent, 100);
    lastPercent = percent;
    ++percents;
  }
  std::printf("captions: %s\n", narrow(shown).c_str());
  EXPECT_GE(percents, 3) << narrow(shown);
  EXPECT_EQ(caption(window_), startCaption);
  sendKey(VK_ESCAPE);
  expectExit(0);
}

// A raw file on a write-protected card, handed over as `pelk.exe FILE`:
// before anything is opened a box says why, then the folder dialog asks for
// a folder for the outputs. Esc there leaves the window Ready, with a line
// that says so and nothing written; a folder's path typed into the dialog,
// with or without a final backslash, or a new folder made there, takes
// exactly the files a split beside the raw file writes. Real keys and
// clicks only.
TEST_F(PelkWindowTest, WriteProtectedFolderAsksForAFolderForTheOutputs) {
  const std::wstring why =
      L"The folder of day3.raw is write-protected (a locked card?). Choose a folder for the "
      L"outputs.";
  const std::wstring question = L"Choose a folder for the outputs";
  WorkFolder card("card");
  WorkFolder out("outputs");
  card.write("day3.raw", testing::kWorkedExampleRaw);
  ProtectedFolder locked(card.path());
  const std::wstring argument = L"\"" + card.file("day3.raw") + L"\"";
  // The box that says why, dismissed with Enter; the folder dialog after it.
  auto folderDialogAfterBox = [&]() -> HWND {
    HWND box = process_->waitForWindow(L"Pelk");
    if (!box) return nullptr;
    std::vector<std::wstring> texts = staticTexts(box);
    EXPECT_NE(std::find(texts.begin(), texts.end(), why), texts.end())
        << "the box says: " << narrow(texts.empty() ? L"" : texts.back());
    EXPECT_EQ(GetWindow(box, GW_OWNER), window_);
    if (!bringToFront(box)) return nullptr;
    sendKey(VK_RETURN);
    return process_->waitForWindow(question);
  };

  start("card-cancelled", argument);
  HWND dialog = folderDialogAfterBox();
  ASSERT_NE(dialog, nullptr) << "no folder question after the box";
  ASSERT_TRUE(bringToFront(dialog));
  sendKey(VK_ESCAPE);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); })) << "Esc left the question open";
  ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 1));
  EXPECT_EQ(statusLines(), std::vector<std::wstring>{L"No folder was chosen: nothing was opened."});
  EXPECT_TRUE(IsWindowEnabled(item(ui::IDC_OPEN_RAW)));
  EXPECT_FALSE(IsWindowEnabled(item(ui::IDC_SPLIT)));
  ASSERT_TRUE(bringToFront(window_));
  sendKey(VK_ESCAPE);
  expectExit(0);
  EXPECT_EQ(card.fileNames(), std::vector<std::string>{"day3.raw"});
  EXPECT_TRUE(out.fileNames().empty());
  EXPECT_EQ(folder_->fileNames(), std::vector<std::string>{"example.raw"});

  struct Way {
    const char* name;
    std::wstring typed;
    bool newFolder;  // the dialog's "Make a new folder" button, not Enter
    std::wstring outputs;
  };
  const std::wstring made = out.path() + L"rx3 outputs";
  struct Remove {
    std::wstring tree;
    ~Remove() { testing::removeTree(tree); }
  } removeMade{made};
  const Way ways[] = {
      {"a path typed without a final backslash", out.path().substr(0, out.path().size() - 1), false,
       out.path()},
      {"a path typed with a final backslash", out.path(), false, out.path()},
      {"a new folder made in the dialog", made, true, made + L"\\"},
  };
  int number = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    for (const std::string& name : out.fileNames())
      DeleteFileW(out.file(name).c_str());
    start("card-chosen-" + std::to_string(++number), argument);
    dialog = folderDialogAfterBox();
    ASSERT_NE(dialog, nullptr) << "no folder question after the box";
    if (way.newFolder) {
      ASSERT_TRUE(bringToFront(dialog));
      typeText(way.typed);
      HWND button = findButton(dialog, L"&Make a new folder");
      ASSERT_NE(button, nullptr) << "no button for a new folder";
      clickAt(centreOf(button));
      ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); })) << "the button left it open";
    } else {
      ASSERT_TRUE(typeFileName(dialog, way.typed));
    }
    ASSERT_TRUE(waitForLines(item(ui::IDC_STATUS_LIST), 1));
    ASSERT_TRUE(bringToFront(window_));
    splitOpenedExampleWithEnter();
    EXPECT_EQ(readFile(way.outputs + L"Pelk.log"), testing::kWorkedExampleLog);
    for (const auto& [name, content] : testing::kWorkedExampleOutputs) {
      EXPECT_EQ(readFile(way.outputs + widen(name)), content) << name;
    }
    EXPECT_EQ(card.fileNames(), std::vector<std::string>{"day3.raw"});
    sendKey(VK_ESCAPE);
    expectExit(0);
    process_.reset();
  }
}

// A program with a window has no console: the usage comes in a box, and
// no window follows it.
TEST(PelkUsageTest, HelpOptionsShowTheUsageInABoxAndNoWindow) {
  WorkFolder folder("usage");
  for (const wchar_t* option : {L"/?", L"-h", L"--help example.raw"}) {
    SCOPED_TRACE(narrow(option));
    Process process(exeFolder() + L"pelk.exe", folder.path(), option);
    HWND box = process.waitForWindow(L"Pelk");
    ASSERT_NE(box, nullptr) << "no box with the usage";
    std::vector<std::wstring> texts = staticTexts(box);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::wstring& text) {
                              // A paragraph is one line: the box breaks it.
                              return text.rfind(L"Usage: pelk [FILE]\n", 0) == 0 &&
                                     text.find(L"one file per method and survey line") !=
                                         text.npos &&
                                     text.find(L"pelk-split") != text.npos;
                            }))
        << "the box says: " << narrow(texts.empty() ? L"" : texts.back());
    EXPECT_FALSE(process.hasWindow(mainCaption()));
    press(GetDlgItem(box, IDOK));
    DWORD code = 1;
    ASSERT_TRUE(process.waitForExit(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(process.hasWindow(mainCaption()));
  }
  EXPECT_TRUE(folder.fileNames().empty());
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
