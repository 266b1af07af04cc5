// pelk.exe: the window of Pelk.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "application.h"
#include "main_dialog_win32.h"
#include "shell_win32.h"
#include "system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showMode) {
  pelk::prepareProcess();
  // With the manifest's Common-Controls 6, controls are themed.
  InitCommonControls();
  pelk::ui::Win32Dialog dialog(instance);
  pelk::ui::Win32Shell shell;
  pelk::ui::Application application(dialog, shell, pelk::platformSystem());
  // The C runtime's split of the command line, as a console program gets it.
  return application.run(showMode, pelk::commandLineArguments(__argc, __argv));
}
