// The dialog layer's record of the main window's controls, free of any
// toolkit: what each control shows and does, before the window exists and
// while it lives. Each toolkit's dialog applies it to its real controls and
// routes clicks and focus moves through it, so that both behave alike.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "main_dialog.h"

namespace pelk::ui {

struct ControlState {
  const ControlTemplate* control;  // id, kind, caption, position, style
  bool enabled;                    // from the template's disabled bit
  bool checked;                    // auto check boxes start checked
  std::vector<std::string> lines;  // list box only, as shown
  ControlHandler handler;          // none at start
};

// No control: a focus that stays where it is.
constexpr int kNoControl = 0;

class ControlTable {
 public:
  // Fills the table from template `templateId`; false when there is none.
  bool load(int templateId);
  void clear();

  // In template order: creation and Tab order.
  const std::vector<ControlState>& controls() const { return controls_; }
  // The control with `id`, or null.
  ControlState* find(int id);
  // The handler run when control `id` is clicked; false for an unknown id.
  bool setHandler(int id, ControlHandler handler);
  // What a click on a push button without a handler does: close the dialog.
  void setCloseAction(std::function<void()> close) { close_ = std::move(close); }

  // Enables or disables control `id` and returns the control that must take
  // the focus now, or kNoControl. A disabled control cannot keep the focus,
  // and a dialog whose focus is nowhere hears only Alt keys; so when
  // `focusedId` is the control being disabled, the focus goes where the
  // work goes on: to the control a handler enabled last ("Split!!" after
  // the open), or when that one is disabled too, to the cancel button
  // ("Exit" after the split). The caller moves the focus before it disables
  // the control, as a dialog's own focus move would.
  int setEnabled(int id, bool enabled, int focusedId);

  // Appends `text` to the status list as shown and returns the shown line.
  std::string appendStatusLine(const std::string& text);

  // A click on control `id`, after an auto check box has flipped its own
  // mark: runs the control's handler. A push button without a handler
  // closes the dialog; a disabled or unknown control does nothing. A click
  // that arrives while a handler runs (a toolkit's timer, a message sent
  // from elsewhere) waits until that handler has returned and then runs in
  // the order it came: handlers never run inside one another.
  void click(int id);

 private:
  void runClick(int id);

  std::vector<ControlState> controls_;
  std::function<void()> close_;
  int lastEnabled_ = kNoControl;
  bool handlerRunning_ = false;
  std::deque<int> waitingClicks_;
};

}  // namespace pelk::ui
