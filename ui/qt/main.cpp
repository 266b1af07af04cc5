// pelk: the window on Linux desktops.
//
// QApplication takes the toolkit's own command-line options out of the
// arguments; what is left names the raw file to open, if any.
#include <QApplication>
#include <cstdio>

#include "application.h"
#include "qt_main_dialog.h"
#include "qt_shell.h"
#include "system.h"
#include "window_usage.h"

int main(int argc, char** argv) {
  pelk::prepareProcess();
  // Before the toolkit starts: the usage needs no display.
  if (pelk::ui::asksForUsage(pelk::commandLineArguments(argc, argv))) {
    pelk::writeStandardText(stdout, pelk::ui::usageText());
    return 0;
  }
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("pelk"));
  pelk::ui::qt::QtMainDialog dialog;
  pelk::ui::qt::QtShell shell;
  pelk::ui::Application application(dialog, shell, pelk::platformSystem());
  return application.run(pelk::ui::qt::QtMainDialog::kShowNormal,
                         pelk::commandLineArguments(argc, argv));
}
