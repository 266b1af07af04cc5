// The dialog layer on Win32: the main window is a modeless dialog built from
// its resource template; its message loop runs here.
#pragma once

#include <windows.h>

#include <shellapi.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "control_table.h"
#include "dialog_template.h"
#include "main_dialog.h"
#include "system.h"

namespace pelk::ui {

class Win32Dialog : public MainDialog {
 public:
  // `system` names the outputs in status lines as it names their files.
  Win32Dialog(HINSTANCE instance, System& system) : instance_(instance), system_(system) {}

  bool init(int templateId) override;
  bool showModeless(int showMode) override;
  bool setControlEnabled(int controlId, bool enabled) override;
  void setBusy(bool busy) override;
  void setWindowIcons() override;
  int runMessageLoop() override;
  void quit(int exitCode) override;
  void release() override;
  WindowHandle mainWindow() const override { return window_; }

  void appendStatusLine(const std::string& text) override;
  void repaintMainWindow() override;

 protected:
  void paintPending() override;
  void dropPendingInput() override;
  void showLastStatusLine() override;
  void showProgress(int percent, const std::string& caption) override;

 private:
  static constexpr int kMaxPaintMessages = 64;

  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void onCreated(HWND window);
  void onDestroyed();
  void onClicked(int controlId);
  void applyControlStates();
  void moveKeyboard(const FocusMove& move);
  void onDropFiles(HDROP drop);
  void showTaskbarProgress(int percent);
  std::wstring shownText(const std::string& statusLine) const;

  HINSTANCE instance_;
  System& system_;
  int templateId_ = 0;
  HWND window_ = nullptr;
  bool busy_ = false;
  ITaskbarList3* taskbar_ = nullptr;  // the taskbar button's progress, where offered
  bool taskbarTried_ = false;
};

}  // namespace pelk::ui
