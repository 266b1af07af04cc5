// pelk.exe: the window of Pelk.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "application.h"
#include "main_dialog_win32.h"
#include "shell_win32.h"
#include "system.h"
#include "utf16.h"
#include "window_usage.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showMode) {
  pelk::prepareProcess();
  // With the manifest's Common-Controls 6, controls are themed.
  InitCommonControls();
  // The C runtime's split of the command line, as a console program gets it.
  std::vector<std::string> arguments = pelk::commandLineArguments(__argc, __argv);
  // A program with a window has no console to print to: the usage comes in
  // a box of its own, and no window follows.
  if (pelk::ui::asksForUsage(arguments)) {
    MessageBoxW(nullptr, pelk::win32::utf16(pelk::ui::usageBoxText()).c_str(),
                pelk::win32::utf16(pelk::ui::kUsageCaption).c_str(), MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  pelk::System& system = pelk::platformSystem();
  pelk::ui::Win32Dialog dialog(instance, system);
  pelk::ui::Win32Shell shell;
  pelk::ui::Application application(dialog, shell, system);
  return application.run(showMode, arguments);
}
