// What the application needs of the desktop beside its own window: the
// file-open dialog, message boxes, the browser and the end of the process.
// Tests replace it so that they never block on a real dialog.
#pragma once

#include <cstddef>
#include <string>

#include "fatal_error.h"
#include "main_dialog.h"

namespace pelk::ui {

struct OpenFileRequest {
  std::string title;          // "Select one *.raw file"
  std::string filterName;     // "GDP32 RAW data file (*.raw)"
  std::string filterPattern;  // "*.raw"
  std::string initialName;    // the name chosen last time, or ""
  std::size_t maxPathLength;  // longer paths make the choice fail
  // Always: only one existing file can be confirmed, no extension is added.
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Shows the modal file-open dialog. True with `*path` set when the user
  // confirmed a file; false on cancel or failure.
  virtual bool chooseOpenFile(WindowHandle owner, const OpenFileRequest& request,
                              std::string* path) = 0;

  // Shows the toolkit's modal folder dialog with `title` as its caption.
  // True with `*folder` set to an absolute path when the user chose a
  // folder: a folder's path typed and confirmed with Enter, with or without
  // a final separator, is the answer, whatever the dialog shows. A new
  // folder can be asked for in the dialog; its path comes back, and the
  // caller makes the folder. False on cancel or failure.
  virtual bool chooseFolder(WindowHandle owner, const std::string& title, std::string* folder) = 0;

  // The fatal error box with `text` (fatalBoxText()): stop icon, caption
  // ending in "run-time error". Returns when dismissed.
  virtual void showFatalError(const std::string& text) = 0;

  // "Error initializing application Pelk", caption "Error", OK only.
  virtual void showInitError() = 0;

  // Why the window does not go on as asked (a file handed in from outside
  // that is not opened, a folder that takes no outputs): a warning box
  // owned by the window, caption "Pelk", OK only. Returns when dismissed.
  virtual void showRefusal(WindowHandle owner, const std::string& text) = 0;

  // Opens `url` with the desktop's default program, maximised; failures
  // are silent.
  virtual void openUrl(WindowHandle owner, const std::string& url) = 0;

  // Ends the process at once with `status`.
  virtual void endProcess(int status) = 0;
};

// Texts shared by the fatal error boxes of every toolkit.
extern const char kFatalCaption[];  // "Pelk run-time error"
extern const char kFatalPrefix[];   // "pelk"
// "pelk: severe (N): <message>", then what it means in plain words (and
// `wayOut`, the command line's way past it), what the system said, what
// the split left (`remains`) and that Pelk has stopped, a paragraph each.
std::string fatalBoxText(const FatalError& error, const std::string& wayOut = "",
                         const std::string& remains = "");

// The caption of the box that refuses a file handed in from outside.
extern const char kRefusalCaption[];  // "Pelk"

// The start-up error box of every toolkit.
extern const char kInitErrorText[];     // "Error initializing application Pelk"
extern const char kInitErrorCaption[];  // "Error"

}  // namespace pelk::ui
