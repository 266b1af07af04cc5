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

namespace pelk::ui {

using ControlHandler = std::function<void()>;

struct ControlState {
  const ControlTemplate* control;  // id, kind, caption, position, style
  bool enabled;                    // from the template's disabled bit
  bool checked;                    // auto check boxes start checked
  std::vector<std::string> lines;  // list box only, as shown
  ControlHandler handler;          // none at start
};

// No control: a focus that stays where it is.
constexpr int kNoControl = 0;

// What a change of a control's state asks of the window's keyboard: the
// control that takes the focus now, and the push button that Enter presses
// from now on; kNoControl where nothing changes.
struct FocusMove {
  int focus = kNoControl;
  int defaultButton = kNoControl;
};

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

  // Enables or disables control `id` and tells where the keyboard goes on.
  // The next step of the work is the control a handler enabled last
  // ("Split!!" after the open), or when that one is disabled too, the
  // cancel button ("Exit" after the split). Disabling the default button
  // makes that next step the default button and gives it the focus,
  // wherever the focus was: Enter then goes on with the work even after
  // the user toggled a check box. Disabling another control that has the
  // focus (`focusedId`) hands only the focus on, since a dialog whose focus
  // is nowhere hears only Alt keys. The caller moves the focus and the
  // default before it disables the control, as a dialog's own move would.
  FocusMove setEnabled(int id, bool enabled, int focusedId);
  // The push button that Enter presses when the focus is on no push button.
  int defaultButton() const { return defaultButton_; }

  // Appends `text` to the status list as shown and returns the shown line.
  std::string appendStatusLine(const std::string& text);

  // A click on control `id`, after an auto check box has flipped its own
  // mark: runs the control's handler. A push button without a handler
  // closes the dialog; a disabled or unknown control does nothing. A click
  // that arrives while a handler runs (a toolkit's timer, a message sent
  // from elsewhere) waits until that handler has returned and then runs in
  // the order it came: handlers never run inside one another.
  void click(int id);
  // Runs `action` as a click runs its handler: at once, or when it arrives
  // while a handler runs, after that handler, in the order it came.
  void run(std::function<void()> action);

 private:
  void runClick(int id);
  int nextStep();

  std::vector<ControlState> controls_;
  std::function<void()> close_;
  int lastEnabled_ = kNoControl;
  int defaultButton_ = kNoControl;
  bool handlerRunning_ = false;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace pelk::ui
