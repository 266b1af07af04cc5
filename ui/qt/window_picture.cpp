// pelk-window-picture: the window as pelk shows it after a split, saved as
// a PNG picture for the documentation.
//
//   pelk-window-picture RAW_FILE PICTURE.png
//
// Builds the real window, answers the file dialog with RAW_FILE, presses
// "Open RAW" and "Split!!" and saves what the window then shows. The split
// writes its files beside RAW_FILE, as pelk does.
#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "application.h"
#include "dialog_template.h"
#include "qt_main_dialog.h"
#include "qt_shell.h"
#include "system.h"

namespace {

using pelk::ui::OpenFileRequest;
using pelk::ui::WindowHandle;

class AnsweringShell : public pelk::ui::qt::QtShell {
 public:
  explicit AnsweringShell(std::string path) : path_(std::move(path)) {}

  bool chooseOpenFile(WindowHandle, const OpenFileRequest&, std::string* path) override {
    *path = path_;
    return true;
  }

 private:
  std::string path_;
};

void press(pelk::ui::qt::QtMainDialog& dialog, int controlId) {
  if (auto* button = qobject_cast<QAbstractButton*>(dialog.control(controlId))) button->click();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fputs("Usage: pelk-window-picture RAW_FILE PICTURE.png\n", stderr);
    return 2;
  }
  pelk::ui::qt::QtMainDialog dialog;
  AnsweringShell shell(argv[1]);
  pelk::ui::Application application(dialog, shell, pelk::platformSystem());
  int exitCode = 0;
  if (!application.start(pelk::ui::qt::QtMainDialog::kShowNormal, &exitCode)) return 1;
  press(dialog, pelk::ui::IDC_OPEN_RAW);
  press(dialog, pelk::ui::IDC_SPLIT);
  QCoreApplication::processEvents();
  QPixmap picture = static_cast<QWidget*>(dialog.mainWindow())->grab();
  if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "pelk-window-picture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
