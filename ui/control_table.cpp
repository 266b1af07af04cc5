/*
 * Keeps the toolkit-free state of the main dialog's controls. load() copies each template control
 * into a ControlState, and click() and run() pass every handler through one queue so that none
 * runs inside another. setEnabled() works out where the focus and the default button go when a
 * control is disabled, using lastEnabled_ and defaultButton_, which persist between calls. clear()
 * resets all of it, including the close action and any queued actions.
 */
#include "control_table.h"

#include "main_dialog.h"

namespace pelk::ui {

bool ControlTable::load(int templateId) {
  // Only the main dialog's template is known; any other id returns false and leaves the table as
  // it was.
  if (templateId != kMainDialog.id) return false;
  controls_.clear();
  defaultButton_ = kNoControl;
  for (const ControlTemplate& control : kMainDialog.controls) {
    bool isCheckBox = control.kind == ControlKind::kAutoCheckBox;
    // checked starts true for each auto check box and false for every other control; lines and
    // handler start empty.
    controls_.push_back({&control, (control.style & kStyleDisabled) == 0, isCheckBox, {}, {}});
    // If several controls were default push buttons, the last one in template order would win; the
    // main template has only Open RAW.
    if (control.kind == ControlKind::kDefaultPushButton) defaultButton_ = control.id;
  }
  return true;
}

void ControlTable::clear() {
  controls_.clear();
  close_ = nullptr;
  lastEnabled_ = kNoControl;
  defaultButton_ = kNoControl;
  waiting_.clear();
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

FocusMove ControlTable::setEnabled(int id, bool enabled, int focusedId) {
  ControlState* state = find(id);
  if (!state) return {};
  state->enabled = enabled;
  // Only enabling records the next step. After an open, Split!! is enabled first, so disabling
  // Open RAW, the default button, then makes Split!! the default and gives it the focus.
  if (enabled) {
    lastEnabled_ = id;
    return {};
  }
  if (id == defaultButton_) {
    defaultButton_ = nextStep();
    return {defaultButton_, defaultButton_};
  }
  if (focusedId != id) return {};
  return {nextStep(), kNoControl};
}

int ControlTable::nextStep() {
  ControlState* next = find(lastEnabled_);
  // When the last enabled control has since been disabled (Split!! after a split), the cancel
  // button is the next step; kNoControl when it is disabled too.
  if (next && next->enabled) return lastEnabled_;
  ControlState* cancel = find(IDCANCEL_ID);
  return cancel && cancel->enabled ? IDCANCEL_ID : kNoControl;
}

std::string ControlTable::appendStatusLine(const std::string& text) {
  std::string line = shownStatusLine(text);
  if (ControlState* list = find(IDC_STATUS_LIST)) list->lines.push_back(line);
  return line;
}

void ControlTable::click(int id) {
  run([this, id] { runClick(id); });
}

void ControlTable::run(std::function<void()> action) {
  waiting_.push_back(std::move(action));
  // A call made while an action runs only queues its action; the outer loop runs it after the
  // current one returns.
  if (handlerRunning_) return;
  handlerRunning_ = true;
  try {
    while (!waiting_.empty()) {
      std::function<void()> next = std::move(waiting_.front());
      waiting_.pop_front();
      next();
    }
  } catch (...) {
    waiting_.clear();
    handlerRunning_ = false;
    throw;
  }
  handlerRunning_ = false;
}

void ControlTable::runClick(int id) {
  ControlState* state = find(id);
  if (!state || !state->enabled) return;
  if (state->control->kind == ControlKind::kAutoCheckBox) state->checked = !state->checked;
  if (state->handler) {
    // Calls a copy, so the callable stays alive even if it calls setHandler on its own control
    // while running.
    ControlHandler handler = state->handler;  // the handler may replace itself
    handler();
    return;
  }
  bool isPushButton = state->control->kind == ControlKind::kPushButton ||
                      state->control->kind == ControlKind::kDefaultPushButton;
  // Only a push button without a handler closes the dialog; a check box or list box without one
  // just keeps its flipped mark.
  if (isPushButton && close_) close_();
}

}  // namespace pelk::ui
