#include "application.h"

#include "command_line.h"
#include "dialog_template.h"
#include "fatal_causes.h"
#include "system_causes.h"
#include "version.h"

namespace pelk::ui {

const char kHomePageUrl[] = PELK_HOME_PAGE;
const char kFatalCaption[] = "Pelk run-time error";
const char kFatalPrefix[] = "pelk";
const char kInitErrorText[] = "Error initializing application Pelk";
const char kInitErrorCaption[] = "Error";
const char kRefusalCaption[] = "Pelk";

namespace {

const char kOpenTitle[] = "Select one *.raw file";
const char kOpenFilterName[] = "GDP32 RAW data file (*.raw)";
const char kOpenFilterPattern[] = "*.raw";
const char kNothingOpened[] = "\n\nNothing was opened.";
const char kFolderTitle[] = "Choose a folder for the outputs";
const char kChooseFolder[] = " Choose a folder for the outputs.";
const char kNoFolderChosen[] = "No folder was chosen: nothing was opened.";

// What a folder says when it exists but takes no new file.
bool refusesNewFiles(OpenError error) {
  return error == OpenError::kAccessDenied || error == OpenError::kReadOnlyFile ||
         error == OpenError::kWriteProtected;
}

}  // namespace

std::string fatalBoxText(const FatalError& error, const std::string& wayOut,
                         const std::string& remains) {
  std::string text =
      std::string(kFatalPrefix) + ": " + error.severeText() + "\n\n" + plainWords(error);
  if (!wayOut.empty()) text += " " + wayOut;
  for (const std::string& paragraph : {systemSaid(error), remains}) {
    if (!paragraph.empty()) text += "\n\n" + paragraph;
  }
  return text + "\n\nPelk has stopped.";
}

Application::Application(MainDialog& dialog, Shell& shell, System& system)
    : dialog_(dialog), shell_(shell), system_(system), engine_(system, dialog, options_) {}

ControlHandler Application::handler(void (Application::*member)()) {
  return [this, member] { guarded(member); };
}

int Application::run(int showMode, const std::vector<std::string>& arguments) {
  int exitCode = 0;
  if (!start(showMode, &exitCode)) return exitCode;
  openHandedFiles(arguments, HandedBy::kCommandLine);
  exitCode = dialog_.runMessageLoop();
  dialog_.release();
  return exitCode;
}

bool Application::start(int showMode, int* exitCode) {
  try {
    engine_.openDiscardSink();
  } catch (const FatalError& error) {
    fatal(error);
    *exitCode = error.number();
    return false;
  }
  if (!dialog_.init(IDD_MAIN)) return initError(exitCode);
  dialog_.setDialogHandler([this](DialogEvent event) { onDialogEvent(event); });
  dialog_.setDropHandler(
      [this](const std::vector<std::string>& paths) { openHandedFiles(paths, HandedBy::kDrop); });
  dialog_.setControlHandler(IDC_OPEN_RAW, handler(&Application::onOpenRaw));
  dialog_.setControlHandler(IDC_SAVE_LOG, handler(&Application::toggleSaveLog));
  dialog_.setControlHandler(IDC_SAVE_SKIP, handler(&Application::toggleSaveSkip));
  dialog_.setControlHandler(IDC_SAVE_SYNC, handler(&Application::toggleSaveSync));
  dialog_.setControlHandler(IDC_HOMEPAGE, handler(&Application::onHomePage));
  if (!dialog_.showModeless(showMode)) return initError(exitCode);
  dialog_.setWindowIcons();
  return true;
}

bool Application::initError(int* exitCode) {
  shell_.showInitError();
  *exitCode = 0;
  return false;
}

void Application::onDialogEvent(DialogEvent event) {
  if (event == DialogEvent::kDestroyed) dialog_.quit(0);
}

void Application::onOpenRaw() {
  OpenFileRequest request{kOpenTitle, kOpenFilterName, kOpenFilterPattern, rawFileName_,
                          kMaxRawPathLength};
  std::string path;
  if (!shell_.chooseOpenFile(dialog_.mainWindow(), request, &path) || path.empty() ||
      textWidth(path) > kMaxRawPathLength) {
    rawFileName_.clear();  // a failed choice must not seed the next one
    return;
  }
  // The dialog shows pipes and devices beside files, and files that may
  // not be read. A file that went away since it was chosen is left to the
  // open, which says so.
  OpenError problem = system_.probeRegularFile(path);
  if (isNotAFile(problem) || problem == OpenError::kAccessDenied) {
    rawFileName_.clear();
    shell_.showRefusal(dialog_.mainWindow(), cannotOpen(path, problem));
    return;
  }
  openRaw(path);
}

void Application::openRaw(const std::string& path) {
  rawFileName_ = path;
  if (!chooseOutputFolder(path)) return;
  engine_.openRawFile(rawFileName_);
  onRawFileOpened();
}

bool Application::chooseOutputFolder(const std::string& rawFile) {
  options_.outputFolder.clear();
  std::string folder = system_.folderPart(rawFile);
  // Asked before anything is opened, so that a cancel leaves the window as
  // it was. A folder gone or out of reach is no question: the open says so.
  if (!refusesNewFiles(system_.probeNewFile(folder))) return true;
  std::string why =
      "The folder of " + rawFile.substr(folder.size()) + " is write-protected (a locked card?).";
  std::string chosen;
  while (!why.empty()) {
    shell_.showRefusal(dialog_.mainWindow(), why + kChooseFolder);
    chosen.clear();
    if (!shell_.chooseFolder(dialog_.mainWindow(), kFolderTitle, &chosen) || chosen.empty()) {
      dialog_.appendStatusLine(kNoFolderChosen);
      return false;
    }
    why = whyNoOutputsIn(chosen);
  }
  options_.outputFolder = chosen;
  return true;
}

std::string Application::whyNoOutputsIn(const std::string& folder) {
  OpenError problem = system_.probeFolder(folder);
  // A name typed for a folder that is not there yet asks for a new one.
  if (problem == OpenError::kPathNotFound) {
    problem = system_.makeFolder(folder);
    if (problem == OpenError::kNone) return "";
    return "Pelk cannot make the folder " + folder + ": " + folderProblem(problem) + ".";
  }
  if (problem != OpenError::kNone) {
    return "Pelk cannot put the outputs into " + folder + ": " + folderProblem(problem) + ".";
  }
  if (refusesNewFiles(system_.probeNewFile(folder))) {
    return "The folder " + folder + " is write-protected too.";
  }
  return "";
}

void Application::openHandedFiles(const std::vector<std::string>& paths, HandedBy by) {
  if (paths.empty()) return;
  std::string refusal = refusalOf(paths, by);
  if (!refusal.empty()) {
    shell_.showRefusal(dialog_.mainWindow(), refusal);
    return;
  }
  try {
    openRaw(paths.front());
  } catch (const FatalError& error) {
    fatal(error);
  }
}

std::string Application::refusalOf(const std::vector<std::string>& paths, HandedBy by) {
  if (rawFileOpened_) {
    return "A raw file is open already, and Pelk splits one raw file per start. To split \"" +
           paths.front() + "\", start Pelk again with it." + kNothingOpened;
  }
  // Only a name typed on the command line looks like an option; a dropped
  // file always comes with its whole path. An option is named before the
  // files are counted: it is what the user meant to change.
  if (by == HandedBy::kCommandLine) {
    for (const std::string& argument : paths) {
      if (!argument.empty() && argument.front() == '-') {
        return "Pelk's window takes no options, and it was handed \"" + argument +
               "\". The check boxes in the window choose what a split keeps. For options, "
               "split on the command line with pelk-split (pelk-split --help lists them)." +
               kNothingOpened;
      }
    }
  }
  if (paths.size() > 1) {
    return "Pelk opens one raw file per start, and it was handed " + std::to_string(paths.size()) +
           " files. Hand it one file, or choose one with Open RAW." + kNothingOpened;
  }
  const std::string& path = paths.front();
  if (path.empty() || textWidth(path) > kMaxRawPathLength) {
    return "Pelk opens a raw file by a path of 1 to " + std::to_string(kMaxRawPathLength) +
           " characters, and this one has " + std::to_string(textWidth(path)) + "." +
           kNothingOpened;
  }
  // Looked at before it is opened: nothing was opened, so a name typed
  // wrong, a folder or a pipe is no fatal error, and a pipe is never waited
  // on.
  OpenError problem = system_.probeRegularFile(path);
  if (problem != OpenError::kNone) return cannotOpen(path, problem);
  return "";
}

std::string Application::cannotOpen(const std::string& path, OpenError problem) {
  return "Pelk cannot open \"" + path + "\": " + rawFileProblem(problem) +
         ". Choose the raw file with Open RAW." + kNothingOpened;
}

void Application::onRawFileOpened() {
  rawFileOpened_ = true;
  dialog_.setControlEnabled(IDC_SPLIT, true);
  dialog_.setControlEnabled(IDC_OPEN_RAW, false);
  dialog_.setControlHandler(IDC_SPLIT, handler(&Application::splitRun));
}

void Application::splitRun() {
  // A pressed "Split!!" is spent: it shows disabled for the whole split,
  // under the wait cursor, and stays so after it.
  dialog_.setControlEnabled(IDC_SPLIT, false);
  BusyCursor busy(dialog_);
  ProgressCaption progress(dialog_);
  // Ends first: the usual caption says that the window takes input again.
  SplitHold hold(dialog_);
  dialog_.repaintMainWindow();
  engine_.splitRun();
}

void Application::onHomePage() {
  shell_.openUrl(dialog_.mainWindow(), kHomePageUrl);
}

void Application::guarded(void (Application::*member)()) {
  try {
    (this->*member)();
  } catch (const FatalError& error) {
    fatal(error);
  }
}

// The box names the command that gets past the failure, where one does,
// for the raw file and the folder its outputs went to.
void Application::fatal(const FatalError& error) {
  std::string options = commandLineOptionsPast(error);
  std::string wayOut;
  if (!options.empty() && !rawFileName_.empty()) {
    wayOut = windowWayOut(
        error, pelkSplitCommand(platformShell(), options, options_.outputFolder, rawFileName_));
  }
  shell_.showFatalError(fatalBoxText(error, wayOut, remainsWords(engine_.remains())));
  engine_.closeFiles();
  shell_.endProcess(error.number());
}

}  // namespace pelk::ui
