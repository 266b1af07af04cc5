#include "qt_shell.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "file_dialogs.h"
#include "qt_text.h"

namespace pelk::ui::qt {

namespace {

// Qt reads a filter's patterns from the parentheses at the end of its name.
QString nameFilter(const OpenFileRequest& request) {
  QString name = QString::fromUtf8(request.filterName);
  QString pattern = QString::fromUtf8(request.filterPattern);
  QString suffix = QStringLiteral(" (%1)").arg(pattern);
  return name.endsWith(suffix) ? name : name + suffix;
}

}  // namespace

bool QtShell::chooseOpenFile(WindowHandle owner, const OpenFileRequest& request,
                             std::string* path) {
  QString chosen;
  if (!askForFile(static_cast<QWidget*>(owner), QString::fromUtf8(request.title),
                  nameFilter(request), toQString(request.initialName), &chosen)) {
    return false;
  }
  *path = toFileName(chosen);
  return true;
}

bool QtShell::chooseFolder(WindowHandle owner, const std::string& title, std::string* folder) {
  QString chosen;
  if (!askForFolder(static_cast<QWidget*>(owner), toQString(title), &chosen)) return false;
  *folder = toFileName(chosen);
  return true;
}

void QtShell::showFatalError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kFatalCaption), toQString(text),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtShell::showInitError() {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kInitErrorCaption),
                  QString::fromUtf8(kInitErrorText), QMessageBox::Ok);
  box.exec();
}

void QtShell::showRefusal(WindowHandle owner, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kRefusalCaption), toQString(text),
                  QMessageBox::Ok, static_cast<QWidget*>(owner));
  box.exec();
}

void QtShell::openUrl(WindowHandle /*owner*/, const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromUtf8(url)));  // no browser: nothing happens
}

void QtShell::endProcess(int status) {
  // Every line already reached its file; nothing else needs tearing down.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace pelk::ui::qt
