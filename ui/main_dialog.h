// The dialog layer: the main window as the application sees it.
//
// One implementation per toolkit (ui/qt, ui/win32). The layer turns user
// input into handler calls: a click on an enabled push button runs its
// handler, and a push button without a handler closes the dialog; a click
// on an auto check box flips its mark, then runs its handler; Esc, the close
// box and Alt+F4 act as "&Exit" (IDCANCEL). Destroying the window reports
// kDestroyed to the dialog's own handler.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "control_table.h"
#include "line_buffer.h"
#include "status_list.h"

namespace pelk::ui {

enum class DialogEvent { kCreated, kDestroyed };

using DialogHandler = std::function<void(DialogEvent)>;
// Gets the paths of the files dropped onto the window, in the file
// system's own encoding.
using DropHandler = std::function<void(const std::vector<std::string>& paths)>;

// What the status list shows of a line: the text without its trailing
// blanks, at most its first 255 characters.
constexpr std::size_t kMaxStatusLineLength = 255;
inline std::string shownStatusLine(std::string_view text) {
  return std::string(trimmed(trimmed(text).substr(0, kMaxStatusLineLength)));
}

// A toolkit's window handle (HWND, QWidget*), opaque here.
using WindowHandle = void*;

class MainDialog : public StatusList {
 public:
  // Loads the template and fills the control table; false when it cannot.
  virtual bool init(int templateId) = 0;
  // The handler run when the control is clicked.
  bool setControlHandler(int controlId, ControlHandler handler);
  // The dialog's own handler (registered by the id IDD_MAIN on Windows).
  bool setDialogHandler(DialogHandler handler);
  // The handler of files dropped onto the window. It runs as a click's
  // handler does: never inside another handler, and so never during a split.
  bool setDropHandler(DropHandler handler);
  // Creates the window with its controls' captions, states and lines,
  // reports kCreated, then shows it.
  virtual bool showModeless(int showMode) = 0;
  // Enables or disables a control. Disabling the control that has the focus
  // first hands the focus on, so that the keyboard keeps working.
  virtual bool setControlEnabled(int controlId, bool enabled) = 0;
  // The wait cursor over the window while `busy`, the usual one after.
  virtual void setBusy(bool busy) = 0;
  // Sets icon resource 1 as the window's big and small icon.
  virtual void setWindowIcons() = 0;
  // Runs the message loop until quit() and returns its exit code.
  virtual int runMessageLoop() = 0;
  // Ends the message loop with `exitCode` (PostQuitMessage).
  virtual void quit(int exitCode) = 0;
  virtual void release() = 0;
  virtual WindowHandle mainWindow() const = 0;

  // While a split runs, about ten times a second: the window paints what
  // waits to be painted (a window moved away, a button just disabled) and
  // so also stays a responding window to the desktop; the caption shows how
  // much of the raw file has been read, changed at most four times a
  // second. Input stays queued, to be dropped when the split ends.
  void splitProgress(const SplitProgress& progress) final;
  // The split has ended: the caption is the usual one again.
  void endProgress();
  // The split has ended, however it ended: with its summary, with a refusal
  // or with a fatal error whose box comes next. The keys and clicks given
  // while it held the window are dropped, not run on whatever has the focus
  // now, and the status list shows its last line, where the outcome stands.
  // While the split appends, the list stays where the user left it.
  void endSplit();

 protected:
  // Tells the dialog's own handler of `event`.
  void reportDialogEvent(DialogEvent event);
  // Hands files dropped onto the window to the drop handler, as a click's
  // handler is run.
  void filesDropped(const std::vector<std::string>& paths);
  // Forgets the controls and every handler.
  void clearControls();

  // What each control shows and does; the toolkit applies it to its window.
  // A check box's `checked` is its mark as the handler last saw it.
  ControlTable table_;

  // Handles the window's pending paint work and no user input.
  virtual void paintPending() = 0;
  // Drops the user's input that waits for the window: keys, mouse buttons,
  // moves and wheels, touches, the close box.
  virtual void dropPendingInput() = 0;
  // Scrolls the status list, where needed, until its last line shows.
  virtual void showLastStatusLine() = 0;
  // Sets the window's caption to `caption` and, where the desktop shows
  // progress on the window's taskbar button, shows `percent` there; a
  // percent below 0 takes the progress away.
  virtual void showProgress(int percent, const std::string& caption) = 0;

 private:
  void showPercent(int percent, std::chrono::steady_clock::time_point now);

  DialogHandler dialogHandler_;
  DropHandler dropHandler_;

  std::chrono::steady_clock::time_point nextPaint_{};
  std::chrono::steady_clock::time_point nextCaption_{};
  int shownPercent_ = -1;  // none shown
};

// The caption during a split: "37% - " before the usual caption.
std::string progressCaption(int percent);
// How much of the raw file a split has read, 0 to 100, rounded down.
int percentRead(const SplitProgress& progress);

// The split's progress in the caption for as long as it lives; the usual
// caption after.
class ProgressCaption {
 public:
  explicit ProgressCaption(MainDialog& dialog) : dialog_(dialog) {}
  ~ProgressCaption() { dialog_.endProgress(); }
  ProgressCaption(const ProgressCaption&) = delete;
  ProgressCaption& operator=(const ProgressCaption&) = delete;

 private:
  MainDialog& dialog_;
};

// The window held by a split for as long as it lives; when it goes, however
// the split ends, the split's end (MainDialog::endSplit).
class SplitHold {
 public:
  explicit SplitHold(MainDialog& dialog) : dialog_(dialog) {}
  ~SplitHold() { dialog_.endSplit(); }
  SplitHold(const SplitHold&) = delete;
  SplitHold& operator=(const SplitHold&) = delete;

 private:
  MainDialog& dialog_;
};

// The wait cursor over `dialog` for as long as it lives.
class BusyCursor {
 public:
  explicit BusyCursor(MainDialog& dialog) : dialog_(dialog) { dialog_.setBusy(true); }
  ~BusyCursor() { dialog_.setBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  MainDialog& dialog_;
};

}  // namespace pelk::ui
