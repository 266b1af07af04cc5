#include "control_table.h"

namespace pelk::ui {

bool ControlTable::load(int templateId) {
  if (templateId != kMainDialog.id) return false;
  controls_.clear();
  for (const ControlTemplate& control : kMainDialog.controls) {
    bool isCheckBox = control.kind == ControlKind::kAutoCheckBox;
    controls_.push_back({&control, (control.style & kStyleDisabled) == 0, isCheckBox, {}, {}});
  }
  return true;
}

ControlState* ControlTable::find(int id) {
  for (ControlState& state : controls_) {
    if (state.control->id == id) return &state;
  }
  return nullptr;
}

bool ControlTable::setHandler(int id, ControlHandler handler) {
  ControlState* state = find(id);
  if (!state) return false;
  state->handler = std::move(handler);
  return true;
}

std::string ControlTable::appendStatusLine(const std::string& text) {
  std::string line = shownStatusLine(text);
  if (ControlState* list = find(IDC_STATUS_LIST)) list->lines.push_back(line);
  return line;
}

ClickResult ControlTable::click(int id) {
  ControlState* state = find(id);
  if (!state || !state->enabled) return ClickResult::kDone;
  if (state->control->kind == ControlKind::kAutoCheckBox) state->checked = !state->checked;
  if (state->handler) {
    ControlHandler handler = state->handler;  // the handler may replace itself
    handler();
    return ClickResult::kDone;
  }
  bool isPushButton = state->control->kind == ControlKind::kPushButton ||
                      state->control->kind == ControlKind::kDefaultPushButton;
  return isPushButton ? ClickResult::kCloseDialog : ClickResult::kDone;
}

}  // namespace pelk::ui
