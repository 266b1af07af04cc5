// The application: start-up, the handlers of the main window and the option
// flags, above the dialog layer and free of any toolkit.
#pragma once

#include <string>
#include <vector>

#include "main_dialog.h"
#include "options.h"
#include "shell.h"
#include "split_run.h"
#include "system.h"

namespace pelk::ui {

extern const char kHomePageUrl[];  // the home page with "?from=Pelk"
constexpr std::size_t kMaxRawPathLength = 511;

// Where a file handed in from outside comes from.
enum class HandedBy { kCommandLine, kDrop };

class Application {
 public:
  Application(MainDialog& dialog, Shell& shell, System& system);

  // The entry point's steps: start(), the file named by `arguments` (the
  // program's arguments without its name), then the message loop. Returns
  // the process exit code: 0 after an orderly end and after the start-up
  // error box.
  int run(int showMode, const std::vector<std::string>& arguments = {});

  // The steps before the message loop: opens the discard sink, builds the
  // window, registers the handlers, shows the window and sets its icons.
  // False when the process must end instead, with `*exitCode`. Tests use it
  // to drive the shown window without entering the loop.
  bool start(int showMode, int* exitCode);

  // Handlers, public so that tests can reach them as the dialog would.
  void onDialogEvent(DialogEvent event);
  void onOpenRaw();
  void onRawFileOpened();
  // Files handed in from outside: one regular file while Ready is opened
  // exactly as if chosen in the file dialog; anything else (an option, two
  // files, a missing file, a folder, a device, a pipe) is refused with a box
  // that says why, and the window stays as it was. No files: nothing
  // happens.
  void openHandedFiles(const std::vector<std::string>& paths, HandedBy by);
  void splitRun();
  void toggleSaveSync() { options_.saveSyncBlocks = !options_.saveSyncBlocks; }
  void toggleSaveSkip() { options_.saveSkipBlocks = !options_.saveSkipBlocks; }
  void toggleSaveLog() { options_.saveLogFile = !options_.saveLogFile; }
  void onHomePage();

  const OptionFlags& options() const { return options_; }
  const std::string& rawFileName() const { return rawFileName_; }
  Engine& engine() { return engine_; }

 private:
  // Runs a handler; a fatal file error shows its box, closes every unit and
  // ends the process with the error's number.
  void guarded(void (Application::*handler)());
  void fatal(const FatalError& error);
  // The start-up error box; the process then ends with 0.
  bool initError(int* exitCode);
  ControlHandler handler(void (Application::*member)());
  // Opens `path` unless the user cancels the folder question.
  void openRaw(const std::string& path);
  // Whether the outputs have a folder: the raw file's, or, where that one
  // takes no new file, one the user chooses (options_.outputFolder), after a
  // box that says why. False, with a status line that says so, when the
  // user chooses none.
  bool chooseOutputFolder(const std::string& rawFile);
  // Why the outputs cannot go into the chosen `folder`, or "" when they
  // can; a folder that is not there yet is made first.
  std::string whyNoOutputsIn(const std::string& folder);
  // Why handed `paths` are not opened, or "" when they are.
  std::string refusalOf(const std::vector<std::string>& paths, HandedBy by);
  // Why `path` is no raw file, in the words pelk-split uses.
  static std::string cannotOpen(const std::string& path, OpenError problem);

  MainDialog& dialog_;
  Shell& shell_;
  System& system_;
  OptionFlags options_;
  Engine engine_;
  std::string rawFileName_;
  bool rawFileOpened_ = false;
};

}  // namespace pelk::ui
