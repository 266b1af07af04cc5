#include "application.h"

#include "dialog_template.h"
#include "version.h"

namespace pelk::ui {

const char kHomePageUrl[] = PELK_HOME_PAGE;
const char kFatalCaption[] = "Pelk run-time error";
const char kFatalPrefix[] = "pelk";
const char kInitErrorText[] = "Error initializing application Pelk";
const char kInitErrorCaption[] = "Error";

namespace {

const char kOpenTitle[] = "Select one *.raw file";
const char kOpenFilterName[] = "GDP32 RAW data file (*.raw)";
const char kOpenFilterPattern[] = "*.raw";

}  // namespace

std::string fatalBoxText(const FatalError& error) {
  return std::string(kFatalPrefix) + ": " + error.severeText() + "\n\nPelk has stopped.";
}

Application::Application(MainDialog& dialog, Shell& shell, System& system)
    : dialog_(dialog), shell_(shell), engine_(system, dialog, options_) {}

ControlHandler Application::handler(void (Application::*member)()) {
  return [this, member] { guarded(member); };
}

int Application::run(int showMode) {
  try {
    engine_.openDiscardSink();
  } catch (const FatalError& error) {
    fatal(error);
    return error.number();
  }
  if (!dialog_.init(IDD_MAIN)) {
    shell_.showInitError();
    return 0;
  }
  dialog_.setDialogHandler([this](DialogEvent event) { onDialogEvent(event); });
  dialog_.setControlHandler(IDC_OPEN_RAW, handler(&Application::onOpenRaw));
  dialog_.setControlHandler(IDC_SAVE_LOG, handler(&Application::toggleSaveLog));
  dialog_.setControlHandler(IDC_SAVE_SKIP, handler(&Application::toggleSaveSkip));
  dialog_.setControlHandler(IDC_SAVE_SYNC, handler(&Application::toggleSaveSync));
  dialog_.setControlHandler(IDC_HOMEPAGE, handler(&Application::onHomePage));
  if (!dialog_.showModeless(showMode)) {
    shell_.showInitError();
    return 0;
  }
  dialog_.setWindowIcons();
  int exitCode = dialog_.runMessageLoop();
  dialog_.release();
  return exitCode;
}

void Application::onDialogEvent(DialogEvent event) {
  if (event == DialogEvent::kDestroyed) dialog_.quit(0);
}

void Application::onOpenRaw() {
  OpenFileRequest request{kOpenTitle, kOpenFilterName, kOpenFilterPattern, rawFileName_,
                          kMaxRawPathLength};
  std::string path;
  if (!shell_.chooseOpenFile(dialog_.mainWindow(), request, &path) || path.empty() ||
      path.size() > kMaxRawPathLength) {
    rawFileName_.clear();  // a failed choice must not seed the next one
    return;
  }
  rawFileName_ = path;
  engine_.openRawFile(rawFileName_);
  onRawFileOpened();
}

void Application::onRawFileOpened() {
  dialog_.setControlEnabled(IDC_SPLIT, true);
  dialog_.setControlEnabled(IDC_OPEN_RAW, false);
  dialog_.setControlHandler(IDC_SPLIT, handler(&Application::splitRun));
}

void Application::splitRun() {
  engine_.splitRun();
  dialog_.setControlEnabled(IDC_SPLIT, false);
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

void Application::fatal(const FatalError& error) {
  shell_.showFatalError(error);
  engine_.files().closeAll();
  shell_.endProcess(error.number());
}

}  // namespace pelk::ui
