// The desktop pieces on Qt, each shown for real and driven while its modal
// loop runs: the file-open dialog and the two message boxes.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

#include "fatal_error.h"
#include "qt_shell.h"

using pelk::ui::OpenFileRequest;
using pelk::ui::qt::QtShell;

namespace {

const OpenFileRequest kRequest{"Select one *.raw file", "GDP32 RAW data file (*.raw)", "*.raw", "",
                               511};

// The modal widget of type T once it is shown, or null after a while.
template <class T>
T* waitForModal() {
  T* found = nullptr;
  bool shown = QTest::qWaitFor(
      [&] {
        found = qobject_cast<T*>(QApplication::activeModalWidget());
        return found && found->isVisible();
      },
      5000);
  return shown ? found : nullptr;
}

// Runs `drive` on the next modal T from inside the modal loop that the
// caller is about to enter. `drive` must close it.
template <class T>
void whenShown(std::function<void(T*)> drive) {
  QTimer::singleShot(0, [drive] {
    if (T* modal = waitForModal<T>()) drive(modal);
  });
}

// Types `name` into the file name box and presses Return. With
// `expectWarning`, the warning the dialog answers with is dismissed and its
// text returned.
QString typeName(QFileDialog* dialog, const QString& name, bool expectWarning) {
  // The offscreen platform gives a window no focus back once a box over it
  // has closed; a desktop would.
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) return "dialog not active";
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  edit->setCompleter(nullptr);  // its popup, shown at some moment, would take the Return key
  edit->clear();
  QTest::keyClicks(edit, name);
  QString warning;
  if (expectWarning) {
    // Armed right before Return: the warning's own loop runs it.
    whenShown<QMessageBox>([&warning](QMessageBox* box) {
      warning = box->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
  }
  QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
  return warning;
}

struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool hasParent = true;
};

// Shows a box through `show`, reads it and dismisses it with Enter.
BoxSeen seeBox(const std::function<void()>& show) {
  BoxSeen seen;
  whenShown<QMessageBox>([&seen](QMessageBox* box) {
    seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
            box->parentWidget() != nullptr};
    QTest::keyClick(box, Qt::Key_Return);
  });
  show();
  return seen;
}

}  // namespace

class QtShellTest : public QObject {
  Q_OBJECT

 private slots:
  void fileDialogRefusesMissingFileAndTakesAnyExistingOne();
  void fileDialogCancelled();
  void fatalErrorBox();
  void initErrorBox();
};

void QtShellTest::fileDialogRefusesMissingFileAndTakesAnyExistingOne() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QFile notRaw(folder.filePath("line7.txt"));  // another extension is taken all the same
  QVERIFY(notRaw.open(QIODevice::WriteOnly));
  notRaw.close();

  QWidget owner;
  owner.show();
  QString title;
  QStringList filters;
  QString suffix;
  QString warning;
  bool stayedOpen = false;
  whenShown<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    dialog->setDirectory(folder.path());
    warning = typeName(dialog, "missing.raw", true);
    stayedOpen = dialog->isVisible();
    typeName(dialog, "line7.txt", false);
    if (dialog->isVisible()) dialog->reject();  // not taken: fail below instead of hanging
  });
  QtShell shell;
  std::string path;
  QVERIFY(shell.chooseOpenFile(&owner, kRequest, &path));

  QCOMPARE(title, QString("Select one *.raw file"));
  QCOMPARE(filters, QStringList{"GDP32 RAW data file (*.raw)"});
  QCOMPARE(suffix, QString());
  QVERIFY2(warning.contains("File not found"), qPrintable(warning));
  QVERIFY(stayedOpen);
  QCOMPARE(QString::fromStdString(path), folder.filePath("line7.txt"));
}

void QtShellTest::fileDialogCancelled() {
  whenShown<QFileDialog>([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  QtShell shell;
  std::string path = "untouched";
  QVERIFY(!shell.chooseOpenFile(nullptr, kRequest, &path));
  QCOMPARE(path, std::string("untouched"));
}

void QtShellTest::fatalErrorBox() {
  QtShell shell;
  pelk::FatalError error(47, 12, "/survey/Pelk.log");
  BoxSeen seen = seeBox([&] { shell.showFatalError(error); });
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QVERIFY(seen.title.endsWith("run-time error"));
  QVERIFY2(seen.text.startsWith("pelk: severe (47): write to READONLY file, unit 12, file "
                                "/survey/Pelk.log\n"),
           qPrintable(seen.text));
  QCOMPARE(seen.buttons, QMessageBox::Ok);
  QVERIFY(!seen.hasParent);
}

void QtShellTest::initErrorBox() {
  QtShell shell;
  BoxSeen seen = seeBox([&] { shell.showInitError(); });
  QCOMPARE(seen.title, QString("Error"));
  QCOMPARE(seen.text, QString("Error initializing application Pelk"));
  QCOMPARE(seen.icon, QMessageBox::NoIcon);
  QCOMPARE(seen.buttons, QMessageBox::Ok);
}

QTEST_MAIN(QtShellTest)
#include "qt_shell_test.moc"
