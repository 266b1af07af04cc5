#include "main_dialog_win32.h"

namespace pelk::ui {

bool Win32Dialog::init(int templateId) {
  HRSRC resource = FindResourceA(instance_, MAKEINTRESOURCEA(templateId), RT_DIALOG);
  if (!resource || !LoadResource(instance_, resource)) return false;
  templateId_ = templateId;
  controls_.clear();
  for (const ControlTemplate& layout : kMainDialog.controls) {
    controls_.push_back({&layout, (layout.style & kStyleDisabled) == 0,
                         layout.kind == ControlKind::kAutoCheckBox, nullptr});
  }
  return true;
}

Win32Dialog::Control* Win32Dialog::find(int controlId) {
  for (Control& control : controls_) {
    if (control.layout->id == controlId) return &control;
  }
  return nullptr;
}

bool Win32Dialog::setControlHandler(int controlId, ControlHandler handler) {
  Control* control = find(controlId);
  if (!control) return false;
  control->handler = std::move(handler);
  return true;
}

bool Win32Dialog::setDialogHandler(DialogHandler handler) {
  dialogHandler_ = std::move(handler);
  return true;
}

bool Win32Dialog::showModeless(int showMode) {
  if (controls_.empty()) return false;
  HWND window = CreateDialogParamA(instance_, MAKEINTRESOURCEA(templateId_), nullptr, dialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!window) return false;
  ShowWindow(window, showMode);
  return true;
}

INT_PTR CALLBACK Win32Dialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<Win32Dialog*>(lParam)->onCreated(window);
    return TRUE;  // the first tab stop, "&Open RAW", gets the focus
  }
  auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (!dialog) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) dialog->onClicked(LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      dialog->onDestroyed();
      return TRUE;
  }
  return FALSE;
}

void Win32Dialog::onCreated(HWND window) {
  window_ = window;
  applyControlStates();
  if (dialogHandler_) dialogHandler_(DialogEvent::kCreated);
}

void Win32Dialog::applyControlStates() {
  for (const Control& control : controls_) {
    HWND item = GetDlgItem(window_, control.layout->id);
    if (control.layout->caption) SetWindowTextA(item, control.layout->caption);
    EnableWindow(item, control.enabled);
    if (control.layout->kind == ControlKind::kAutoCheckBox) {
      SendMessageA(item, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (control.layout->kind == ControlKind::kListBox) {
      for (const std::string& line : lines_) {
        SendMessageA(item, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
    }
  }
}

void Win32Dialog::onDestroyed() {
  window_ = nullptr;
  if (dialogHandler_) dialogHandler_(DialogEvent::kDestroyed);
}

void Win32Dialog::onClicked(int controlId) {
  Control* control = find(controlId);
  if (!control || !window_) return;
  HWND item = GetDlgItem(window_, controlId);
  switch (control->layout->kind) {
    case ControlKind::kListBox:
      return;
    case ControlKind::kAutoCheckBox: {
      // The keyboard's OK command carries id 1, the id of "Save sync", but
      // leaves its mark alone: only a flipped mark is the box's own click.
      bool checked = SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (checked == control->checked) return;
      control->checked = checked;
      break;
    }
    case ControlKind::kDefaultPushButton:
    case ControlKind::kPushButton:
      // Wine delivers BM_CLICK even to a disabled button.
      if (!IsWindowEnabled(item)) return;
      if (!control->handler) {
        DestroyWindow(window_);
        return;
      }
      break;
  }
  // A copy: the handler may replace handlers while it runs.
  ControlHandler handler = control->handler;
  if (handler) handler();
}

bool Win32Dialog::setControlEnabled(int controlId, bool enabled) {
  Control* control = find(controlId);
  if (!control) return false;
  control->enabled = enabled;
  if (window_) EnableWindow(GetDlgItem(window_, controlId), enabled);
  return true;
}

void Win32Dialog::appendStatusLine(const std::string& text) {
  lines_.push_back(shownStatusLine(text));
  if (!window_) return;
  SendDlgItemMessageA(window_, IDC_STATUS_LIST, LB_ADDSTRING, 0,
                      reinterpret_cast<LPARAM>(lines_.back().c_str()));
}

void Win32Dialog::repaintMainWindow() {
  if (window_) UpdateWindow(window_);
}

void Win32Dialog::setWindowIcons() {
  HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(kMainIconId));
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

int Win32Dialog::runMessageLoop() {
  MSG message;
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 0;
    if (window_ && IsDialogMessageA(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

void Win32Dialog::quit(int exitCode) {
  PostQuitMessage(exitCode);
}

void Win32Dialog::release() {
  controls_.clear();
  lines_.clear();
  dialogHandler_ = nullptr;
}

}  // namespace pelk::ui
