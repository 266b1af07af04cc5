// The dialog layer's record of the main window's controls, free of any
// toolkit: what each control shows and does, before the window exists and
// while it lives. Each toolkit's dialog applies it to its real controls and
// routes clicks through it, so that both behave alike.
#pragma once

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

enum class ClickResult { kDone, kCloseDialog };

class ControlTable {
 public:
  // Fills the table from template `templateId`; false when there is none.
  bool load(int templateId);
  void clear() { controls_.clear(); }

  // In template order: creation and Tab order.
  const std::vector<ControlState>& controls() const { return controls_; }
  // The control with `id`, or null.
  ControlState* find(int id);
  // The handler run when control `id` is clicked; false for an unknown id.
  bool setHandler(int id, ControlHandler handler);

  // Appends `text` to the status list as shown and returns the shown line.
  std::string appendStatusLine(const std::string& text);

  // A click on control `id`, after an auto check box has flipped its own
  // mark: runs the control's handler. A push button without a handler asks
  // for the dialog to be closed; a disabled or unknown control does nothing.
  ClickResult click(int id);

 private:
  std::vector<ControlState> controls_;
};

}  // namespace pelk::ui
