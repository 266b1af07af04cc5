#include "main_dialog_win32.h"

#include "utf16.h"

namespace pelk::ui {

// A status line names outputs by their keys' bytes, which become UTF-16 as
// the output files' names do.
std::wstring Win32Dialog::shownText(const std::string& statusLine) const {
  return win32::utf16(system_.fileNameOfKey(statusLine));
}

bool Win32Dialog::init(int templateId) {
  HRSRC resource = FindResourceA(instance_, MAKEINTRESOURCEA(templateId), RT_DIALOG);
  if (!resource || !LoadResource(instance_, resource)) return false;
  if (!table_.load(templateId)) return false;
  table_.setCloseAction([this] { DestroyWindow(window_); });
  templateId_ = templateId;
  return true;
}

bool Win32Dialog::showModeless(int showMode) {
  if (table_.controls().empty()) return false;
  HWND window = CreateDialogParamW(instance_, MAKEINTRESOURCEW(templateId_), nullptr, dialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!window) return false;
  ShowWindow(window, showMode);
  return true;
}

INT_PTR CALLBACK Win32Dialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    reinterpret_cast<Win32Dialog*>(lParam)->onCreated(window);
    return TRUE;  // the first tab stop, "&Open RAW", gets the focus
  }
  auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!dialog) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) dialog->onClicked(LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      dialog->onDestroyed();
      return TRUE;
    case WM_DROPFILES:
      dialog->onDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_SETCURSOR:
      // Only while busy: otherwise each control shows its own cursor.
      if (!dialog->busy_) return FALSE;
      SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
      return TRUE;
  }
  return FALSE;
}

void Win32Dialog::onCreated(HWND window) {
  window_ = window;
  applyControlStates();
  DragAcceptFiles(window_, TRUE);
  reportDialogEvent(DialogEvent::kCreated);
}

void Win32Dialog::applyControlStates() {
  for (const ControlState& control : table_.controls()) {
    HWND item = GetDlgItem(window_, control.control->id);
    if (control.control->caption)
      SetWindowTextW(item, win32::utf16(control.control->caption).c_str());
    // A list box shows no text of its own; screen readers name it by it.
    if (control.control->id == IDC_STATUS_LIST)
      SetWindowTextW(item, win32::utf16(kStatusListName).c_str());
    EnableWindow(item, control.enabled);
    if (control.control->kind == ControlKind::kAutoCheckBox) {
      SendMessageW(item, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    for (const std::string& line : control.lines) {
      SendMessageW(item, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shownText(line).c_str()));
    }
  }
}

void Win32Dialog::onDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
    paths.push_back(win32::utf8(name));
  }
  DragFinish(drop);
  filesDropped(paths);
}

void Win32Dialog::onDestroyed() {
  window_ = nullptr;
  reportDialogEvent(DialogEvent::kDestroyed);
}

void Win32Dialog::onClicked(int controlId) {
  ControlState* control = table_.find(controlId);
  if (!control || !window_) return;
  HWND item = GetDlgItem(window_, controlId);
  switch (control->control->kind) {
    case ControlKind::kListBox:
      return;
    case ControlKind::kAutoCheckBox:
      // The keyboard's OK command carries id 1, the id of "Save sync", but
      // leaves its mark alone: only a flipped mark is the box's own click.
      if ((SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED) == control->checked) return;
      break;
    case ControlKind::kDefaultPushButton:
    case ControlKind::kPushButton:
      // Wine delivers BM_CLICK even to a disabled button.
      if (!IsWindowEnabled(item)) return;
      break;
  }
  table_.click(controlId);
}

bool Win32Dialog::setControlEnabled(int controlId, bool enabled) {
  if (!table_.find(controlId)) return false;
  HWND focused = window_ ? GetFocus() : nullptr;
  int focusedId = focused && IsChild(window_, focused) ? GetDlgCtrlID(focused) : kNoControl;
  FocusMove move = table_.setEnabled(controlId, enabled, focusedId);
  if (!window_) return true;
  moveKeyboard(move);
  EnableWindow(GetDlgItem(window_, controlId), enabled);
  return true;
}

void Win32Dialog::moveKeyboard(const FocusMove& move) {
  // The dialog's own default first: Enter on a check box presses it. The
  // focus then moves as the dialog moves it itself, and a push button that
  // gets it shows as the one Enter presses.
  if (move.defaultButton != kNoControl) {
    SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(move.defaultButton), 0);
  }
  if (move.focus != kNoControl) {
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window_, move.focus)),
                 TRUE);
  }
}

void Win32Dialog::setBusy(bool busy) {
  busy_ = busy;
  SetCursor(LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void Win32Dialog::paintPending() {
  // Only paint messages: keys, clicks and the close box stay queued until
  // the split ends, which drops them. Messages sent from elsewhere are
  // delivered inside PeekMessage anyway; a click among them waits in the
  // control table. A window that keeps its update region would repaint
  // forever: a bound.
  MSG message;
  for (UINT type : {WM_NCPAINT, WM_PAINT}) {
    for (int count = 0; count < kMaxPaintMessages; ++count) {
      if (!PeekMessageW(&message, nullptr, type, type, PM_REMOVE)) break;
      DispatchMessageW(&message);
    }
  }
}

void Win32Dialog::dropPendingInput() {
  // Everything a keyboard, a mouse, a pen or a finger puts into the queue,
  // the frame's close box included: the message loop would otherwise hand
  // it to whatever has the focus now. Messages sent from elsewhere wait for
  // the message loop (PM_QS_INPUT): a program that saw an answer knows that
  // its input after it is taken.
  static constexpr UINT kInput[][2] = {{WM_KEYFIRST, WM_KEYLAST},
                                       {WM_MOUSEFIRST, WM_MOUSELAST},
                                       {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
                                       {WM_TOUCH, WM_POINTERHWHEEL}};
  MSG message;
  for (const auto& range : kInput) {
    while (PeekMessageW(&message, nullptr, range[0], range[1], PM_REMOVE | PM_QS_INPUT)) {
    }
  }
}

void Win32Dialog::showLastStatusLine() {
  if (!window_) return;
  HWND list = GetDlgItem(window_, IDC_STATUS_LIST);
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // The list scrolls as far as it goes towards the line asked to be on top.
  if (count > 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
}

void Win32Dialog::showProgress(int percent, const std::string& caption) {
  if (!window_) return;
  SetWindowTextW(window_, win32::utf16(caption).c_str());
  showTaskbarProgress(percent);
}

void Win32Dialog::showTaskbarProgress(int percent) {
  // Where the shell offers no progress on the taskbar button (an old
  // Windows, Wine), the caption alone shows it.
  if (!taskbarTried_) {
    taskbarTried_ = true;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // or already done: either way
    void* created = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, &created))) {
      taskbar_ = static_cast<ITaskbarList3*>(created);
      if (FAILED(taskbar_->HrInit())) {
        taskbar_->Release();
        taskbar_ = nullptr;
      }
    }
  }
  if (!taskbar_) return;
  if (percent < 0) {
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    return;
  }
  taskbar_->SetProgressState(window_, TBPF_NORMAL);
  taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(percent), 100);
}

void Win32Dialog::appendStatusLine(const std::string& text) {
  std::string line = table_.appendStatusLine(text);
  if (!window_) return;
  HWND list = GetDlgItem(window_, IDC_STATUS_LIST);
  LRESULT index =
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shownText(line).c_str()));
  // The new line is a new child of the list (child ids count from 1): a
  // screen reader reads it as it appears.
  if (index >= 0)
    NotifyWinEvent(EVENT_OBJECT_CREATE, list, OBJID_CLIENT, static_cast<LONG>(index + 1));
}

void Win32Dialog::repaintMainWindow() {
  if (window_) UpdateWindow(window_);
}

void Win32Dialog::setWindowIcons() {
  HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(kMainIconId));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

int Win32Dialog::runMessageLoop() {
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 0;
    if (window_ && IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void Win32Dialog::quit(int exitCode) {
  PostQuitMessage(exitCode);
}

void Win32Dialog::release() {
  if (taskbar_) taskbar_->Release();
  taskbar_ = nullptr;
  taskbarTried_ = false;
  clearControls();
}

}  // namespace pelk::ui
