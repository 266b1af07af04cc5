// The Win32 dialog layer inside the test process, for what cannot be
// brought about or seen from outside: the keyboard's OK command, long
// lines, the icons.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "main_dialog_win32.h"

namespace pelk::ui {
namespace {

class DialogLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog_.init(IDD_MAIN));
    dialog_.setDialogHandler([this](DialogEvent event) { events_.push_back(event); });
  }
  void TearDown() override {
    if (window()) DestroyWindow(window());
  }

  void show() { ASSERT_TRUE(dialog_.showModeless(SW_SHOWNORMAL)); }
  HWND window() const { return static_cast<HWND>(dialog_.mainWindow()); }
  HWND item(int id) const { return GetDlgItem(window(), id); }
  void click(int id) { SendMessageA(item(id), BM_CLICK, 0, 0); }
  bool checked(int id) const { return SendMessageA(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  std::vector<std::string> statusLines() const {
    std::vector<std::string> lines;
    HWND list = item(IDC_STATUS_LIST);
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
      std::string line(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
      lines.push_back(line);
    }
    return lines;
  }

  Win32Dialog dialog_{GetModuleHandleA(nullptr), platformSystem()};
  std::vector<DialogEvent> events_;
};

TEST_F(DialogLayerTest, StatusLinesLoseTrailingBlanksAndStopAt255Characters) {
  dialog_.appendStatusLine("  before the window  ");
  show();
  dialog_.appendStatusLine(std::string(300, 'x'));
  dialog_.appendStatusLine("");
  EXPECT_EQ(statusLines(),
            (std::vector<std::string>{"  before the window", std::string(255, 'x'), ""}));
}

// What a screen reader hears of the list, through the hook it sets.
std::vector<std::pair<HWND, LONG>> createdChildren;
void CALLBACK onObjectCreated(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                              DWORD) {
  if (object == OBJID_CLIENT) createdChildren.emplace_back(window, child);
}

TEST_F(DialogLayerTest, StatusListIsNamedAndTellsEachLineItGets) {
  show();
  HWND list = item(IDC_STATUS_LIST);
  wchar_t name[16] = {};
  GetWindowTextW(list, name, 16);
  EXPECT_STREQ(name, L"Status");

  createdChildren.clear();
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, onObjectCreated,
                      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  for (const char* line : {"Open file OK!", "============", "Found 3 block(s)."})
    dialog_.appendStatusLine(line);
  // Out-of-context events come as messages of this thread.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&message);
  UnhookWinEvent(hook);
  std::vector<std::pair<HWND, LONG>> lines;
  for (const auto& event : createdChildren)
    if (event.first == list) lines.push_back(event);
  EXPECT_EQ(lines, (std::vector<std::pair<HWND, LONG>>{{list, 1}, {list, 2}, {list, 3}}));
}

TEST_F(DialogLayerTest, KeyboardOkCommandLeavesSaveSyncAndItsHandlerAlone) {
  int toggles = 0;
  dialog_.setControlHandler(IDC_SAVE_SYNC, [&] { ++toggles; });
  show();
  // What the dialog manager sends for Enter when no default button takes it.
  SendMessageA(window(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(item(IDOK)));
  EXPECT_EQ(toggles, 0);
  EXPECT_TRUE(checked(IDC_SAVE_SYNC));

  click(IDC_SAVE_SYNC);
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(checked(IDC_SAVE_SYNC));
  click(IDC_SAVE_SYNC);
  EXPECT_EQ(toggles, 2);
  EXPECT_TRUE(checked(IDC_SAVE_SYNC));
}

TEST_F(DialogLayerTest, DisabledButtonRunsNoHandlerAndEnabledOneDoes) {
  int splits = 0;
  dialog_.setControlHandler(IDC_SPLIT, [&] { ++splits; });
  show();
  click(IDC_SPLIT);
  EXPECT_EQ(splits, 0);
  dialog_.setControlEnabled(IDC_SPLIT, true);
  click(IDC_SPLIT);
  EXPECT_EQ(splits, 1);
}

TEST_F(DialogLayerTest, ButtonWithoutHandlerDestroysTheWindowAndReportsIt) {
  show();
  EXPECT_EQ(events_, std::vector<DialogEvent>{DialogEvent::kCreated});
  click(IDCANCEL);
  EXPECT_EQ(events_, (std::vector<DialogEvent>{DialogEvent::kCreated, DialogEvent::kDestroyed}));
  EXPECT_EQ(dialog_.mainWindow(), nullptr);
}

// Checked here: another process cannot tell one cursor handle from another.
TEST_F(DialogLayerTest, BusyShowsTheWaitCursorOverEveryControl) {
  show();
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  dialog_.setBusy(true);
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(nullptr);
  // What the mouse moving over the list brings, once the split lets it.
  SendMessageA(item(IDC_STATUS_LIST), WM_SETCURSOR, reinterpret_cast<WPARAM>(item(IDC_STATUS_LIST)),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), wait);
  dialog_.setBusy(false);
  EXPECT_NE(GetCursor(), wait);
  SendMessageA(item(IDC_STATUS_LIST), WM_SETCURSOR, reinterpret_cast<WPARAM>(item(IDC_STATUS_LIST)),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), wait);
}

// scripts/test-windows.sh runs this at 96, 144 and 192 DPI: the manifest
// makes the process DPI aware, the dialog font and with it the template
// grow with the DPI, and every caption still fits its control.
TEST_F(DialogLayerTest, TemplateScalesWithTheFontAndClipsNoCaption) {
  show();
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  std::printf("%d DPI\n", dpi);
  // The DPI the script set: a process that is not DPI aware would see 96.
  if (const char* expected = std::getenv("PELK_TEST_DPI")) {
    EXPECT_EQ(dpi, std::atoi(expected));
  }
  auto font = reinterpret_cast<HFONT>(SendMessageA(window(), WM_GETFONT, 0, 0));
  LOGFONTA logFont{};
  ASSERT_TRUE(GetObjectA(font, sizeof(logFont), &logFont));
  EXPECT_EQ(logFont.lfHeight, -MulDiv(kMainDialog.fontPointSize, dpi, 72));

  HDC dc = GetDC(window());
  HGDIOBJ previous = SelectObject(dc, font);
  for (const ControlTemplate& control : kMainDialog.controls) {
    SCOPED_TRACE(control.name);
    RECT units{0, 0, control.width, control.height};  // a size, rounded as one
    MapDialogRect(window(), &units);
    RECT shown;
    GetWindowRect(item(control.id), &shown);
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&shown), 2);
    EXPECT_EQ(shown.right - shown.left, units.right - units.left);
    EXPECT_EQ(shown.bottom - shown.top, units.bottom - units.top);
    if (!control.caption) continue;
    std::string text = control.caption;
    text.erase(text.find('&'), 1);
    SIZE size;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int mark = control.kind == ControlKind::kAutoCheckBox ? GetSystemMetrics(SM_CXMENUCHECK) : 0;
    EXPECT_LE(mark + size.cx + 4, shown.right - shown.left) << text << " is clipped";
    EXPECT_LE(size.cy, shown.bottom - shown.top) << text << " is clipped";
  }
  SelectObject(dc, previous);
  ReleaseDC(window(), dc);
}

// Checked here: Wine answers WM_GETICON from another process with 0.
TEST_F(DialogLayerTest, IconOneIsTheBigAndTheSmallIcon) {
  show();
  dialog_.setWindowIcons();
  auto big = SendMessageA(window(), WM_GETICON, ICON_BIG, 0);
  EXPECT_NE(big, 0);
  EXPECT_EQ(SendMessageA(window(), WM_GETICON, ICON_SMALL, 0), big);
}

}  // namespace
}  // namespace pelk::ui
