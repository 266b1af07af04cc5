// The main window on Qt 6 Widgets, built from the dialog template.
//
// Every control is a child widget whose object name is the control's name
// in the template and whose dynamic property "controlId" is its id; tests
// find controls by either. Clicks go through the control table, so the
// handlers see what they would see under any other toolkit.
#pragma once

#include <memory>

#include "control_table.h"
#include "main_dialog.h"

class QEventLoop;
class QWidget;

namespace pelk::ui::qt {

class DialogWindow;

class QtMainDialog : public MainDialog {
 public:
  // Linux desktops hand a program no show mode; the entry point passes this.
  static constexpr int kShowNormal = 1;

  QtMainDialog();
  ~QtMainDialog() override;

  bool init(int templateId) override;
  bool showModeless(int showMode) override;
  bool setControlEnabled(int controlId, bool enabled) override;
  void setBusy(bool busy) override;
  void setWindowIcons() override;
  int runMessageLoop() override;
  void quit(int exitCode) override;
  void release() override;
  WindowHandle mainWindow() const override;

  void appendStatusLine(const std::string& text) override;
  void repaintMainWindow() override;

  // The real control of `controlId`, or null when there is no window.
  QWidget* control(int controlId) const;

 protected:
  void paintPending() override;
  void dropPendingInput() override;
  void showLastStatusLine() override;
  void showProgress(int percent, const std::string& caption) override;

 private:
  void createWindow();
  QWidget* createControl(const ControlState& state);
  void onClicked(int controlId);
  void makeDefault(int controlId);
  void destroyWindow();

  std::unique_ptr<DialogWindow> window_;
  bool destroyed_ = false;  // the window stays allocated until release()
  QEventLoop* loop_ = nullptr;
  bool quitPosted_ = false;
  int exitCode_ = 0;
};

}  // namespace pelk::ui::qt
