// The desktop pieces on Qt, each shown for real and driven while its modal
// loop runs: the file-open dialog and the two message boxes.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <functional>

#include "application.h"
#include "fatal_error.h"
#include "qt_main_dialog.h"
#include "qt_shell.h"
#include "support/large_survey.h"
#include "support/worked_example.h"
#include "system.h"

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

// The real desktop, but the file dialog answers `answer` and the end of
// the process is only recorded.
class AnsweringShell : public QtShell {
 public:
  explicit AnsweringShell(std::string answer) : answer_(std::move(answer)) {}
  bool chooseOpenFile(pelk::ui::WindowHandle, const OpenFileRequest&, std::string* path) override {
    *path = answer_;
    return true;
  }
  void endProcess(int status) override { endStatus = status; }
  int endStatus = -1;

 private:
  std::string answer_;
};

bool run(const QString& program, const QStringList& arguments) {
  return QProcess::execute(program, arguments) == 0;
}

}  // namespace

class QtShellTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { savedFolder_ = QDir::currentPath(); }
  void fileDialogRefusesMissingFileAndTakesAnyExistingOne();
  void fileDialogCancelled();
  void folderDialogTakesTheTypedPath();
  void folderDialogMakesANewFolder();
  void folderDialogCancelled();
  void fatalErrorBox();
  void fatalBoxSaysWhatHappened_data();
  void fatalBoxSaysWhatHappened();
  void refusalBox();
  void initErrorBox();

 private:
  QString savedFolder_;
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

namespace {

const std::string kFolderTitle = "Choose a folder for the outputs";

// Asks for a folder through the real dialog, driven by `drive` once it is
// shown in `start`, as it would show a folder it remembers. Empty when no
// folder was chosen.
QString askForFolder(const QString& start, std::function<void(QFileDialog*)> drive) {
  whenShown<QFileDialog>([start, drive](QFileDialog* dialog) {
    // Once the dialog has listed the folder, as a user waits to see it: a
    // folder made while the listing is under way goes from the list again.
    auto* model = dialog->findChild<QFileSystemModel*>();
    QSignalSpy listed(model, &QFileSystemModel::directoryLoaded);
    dialog->setDirectory(start);
    bool shown = QTest::qWaitFor(
        [&] {
          return std::any_of(listed.begin(), listed.end(), [&](const QList<QVariant>& loaded) {
            return QDir(loaded.front().toString()) == QDir(start);
          });
        },
        5000);
    if (!shown) return;
    drive(dialog);
    if (dialog->isVisible()) dialog->reject();  // not taken: fail below instead of hanging
  });
  QWidget owner;
  owner.show();
  QtShell shell;
  std::string folder;
  if (!shell.chooseFolder(&owner, kFolderTitle, &folder)) return QString();
  return QString::fromStdString(folder);
}

// Types `text` key by key as a keyboard does, to whatever window has the
// focus (the list of completions once it shows), then Enter.
void typeAndEnter(QFileDialog* dialog, const QString& text) {
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) return;
  for (QChar character : text) {
    QTest::keyClick(QGuiApplication::focusWindow(), character.toLatin1());
    QTest::qWait(5);  // the dialog lists folders as they are typed
  }
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
}

}  // namespace

// A path typed and confirmed with Enter is the answer, whatever the dialog
// shows and had selected while the path was typed: with or without a final
// slash, relative to the folder shown, or a folder not there yet (which the
// window makes); blanks alone are no name. One dialog after another, as a
// user meets it.
void QtShellTest::folderDialogTakesTheTypedPath() {
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QDir folder(temporary.path());
  for (const char* name : {"out", "out2", "card"})
    QVERIFY(folder.mkdir(name));
  QString title;
  bool qtsOwn = false;  // the dialog with "Create New Folder"
  const QString typed = folder.filePath("out");
  QCOMPARE(askForFolder(folder.path(),
                        [&](QFileDialog* dialog) {
                          title = dialog->windowTitle();
                          qtsOwn = dialog->testOption(QFileDialog::DontUseNativeDialog) &&
                                   dialog->findChild<QAbstractButton*>("newFolderButton");
                          typeAndEnter(dialog, typed);
                        }),
           typed);
  QCOMPARE(title, QString::fromStdString(kFolderTitle));
  QVERIFY(qtsOwn);
  const struct {
    QString start;
    QString typed;
    QString chosen;
  } uses[] = {
      {folder.path(), typed, typed},
      {folder.filePath("card"), folder.filePath("out2") + "/", folder.filePath("out2")},
      {folder.filePath("out2"), typed, typed},
      {folder.path(), "out2", folder.filePath("out2")},
      {folder.filePath("card"), folder.filePath("new"), folder.filePath("new")},
      {folder.filePath("out2"), "   ", folder.filePath("out2")},  // blanks: the folder shown
  };
  for (const auto& use : uses) {
    QCOMPARE(askForFolder(use.start, [&](QFileDialog* dialog) { typeAndEnter(dialog, use.typed); }),
             use.chosen);
  }
  QVERIFY(!folder.exists("new"));
}

// "Create New Folder", a name for it, Enter: then "Choose" takes it.
void QtShellTest::folderDialogMakesANewFolder() {
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QDir folder(temporary.path());
  QString chosen = askForFolder(folder.path(), [](QFileDialog* dialog) {
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) return;
    auto* make = dialog->findChild<QAbstractButton*>("newFolderButton");
    if (!make) return;
    QTest::mouseClick(make, Qt::LeftButton);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "rx3 outputs");
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    // The new name reaches the folder once the event loop has run.
    if (!QTest::qWaitFor([&] { return QDir(dialog->directory()).exists("rx3 outputs"); }, 5000))
      return;
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (buttons) QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
  });
  QCOMPARE(chosen, folder.filePath("rx3 outputs"));
  QVERIFY(QFileInfo(chosen).isDir());
}

void QtShellTest::folderDialogCancelled() {
  QCOMPARE(askForFolder(QDir::tempPath(),
                        [](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }),
           QString());
}

void QtShellTest::fatalErrorBox() {
  QtShell shell;
  pelk::FatalError error(pelk::Cause::kOpenedReadOnlyMarked, pelk::Subject::kLog, 12,
                         "/survey/Pelk.log");
  BoxSeen seen = seeBox([&] { shell.showFatalError(pelk::ui::fatalBoxText(error)); });
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QVERIFY(seen.title.endsWith("run-time error"));
  QVERIFY2(seen.text.startsWith("pelk: severe (47): write to READONLY file, unit 12, file "
                                "/survey/Pelk.log\n"),
           qPrintable(seen.text));
  QCOMPARE(seen.buttons, QMessageBox::Ok);
  QVERIFY(!seen.hasParent);
}

void QtShellTest::fatalBoxSaysWhatHappened_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("plainWords");
  QTest::addColumn<QString>("severeEnd");  // how the severe line ends, where it matters
  QTest::addColumn<QString>("systemSaid");
  QTest::addColumn<QString>("remains");  // a pattern of what the split left, "" when nothing
  const QString damagedRemains =
      "^Pelk.log, CR100.raw and SYNC#.raw are new and hold only the blocks before line 17.$";
  QTest::newRow("a folder in the way")
      << "folder" << 9 << "A folder named CR100.raw stands where Pelk must write an output file."
      << ""
      << ""
      << "";
  QTest::newRow("Pelk.log immutable")
      << "immutable" << 47 << "Pelk.log is read-only"
      << ""
      << "The system said: EPERM, Operation not permitted."
      << "^Every file there from an earlier split was kept as it was; this split had begun to "
         "replace 1 of them. CR100.raw is new and holds only the blocks before line 1.$";
  QTest::newRow("a full disk")
      << "full" << 38 << "The disk is full."
      << ""
      << "The system said: ENOSPC, No space left on device."
      << "^Pelk.log, CRL100.raw and SYNC#.raw are new and hold only the blocks before line "
         "[0-9,]+.$";
  QTest::newRow("a damaged block number")
      << "number" << 59
      << "A block at line 17 (byte 107) of survey.raw does not begin with its block number: "
         "\"4$7\". Mend that line in a text editor and split again."
      << "list-directed I/O syntax error, unit -5, file Internal List-Directed Read"
      << "" << damagedRemains;
  QTest::newRow("a value too long")
      << "long" << 59
      << "A value at line 17 (byte 107) of survey.raw cannot be read (a quote never closed, or a "
         "value over 2049 characters long): \"" +
             QString(40, '4') + "...\". Mend that line in a text editor and split again."
      << "/survey.raw"
      << "" << damagedRemains;
}

// Real failures on the real system, and the box that the window shows for
// each, read from the widget: the severe line, the plain words under it,
// and that Pelk has stopped. Enter opens the file and Enter splits.
void QtShellTest::fatalBoxSaysWhatHappened() {
  QFETCH(QString, fault);
  QFETCH(int, number);
  QFETCH(QString, plainWords);
  QFETCH(QString, severeEnd);
  QFETCH(QString, systemSaid);
  QFETCH(QString, remains);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.path();
  std::string raw = pelk::testing::kWorkedExampleRaw;
  // Whatever the test did to the system is undone however it ends; the
  // folder must not be current then, or it could not be unmounted.
  struct Undo {
    QString folder;
    std::function<void()> action = [] {};
    ~Undo() {
      QDir::setCurrent(folder);
      action();
    }
  } undo{savedFolder_};
  if (fault == "folder") QVERIFY(QDir(path).mkdir("CR100.raw"));
  if (fault == "immutable") {
    QFile log(path + "/Pelk.log");
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    // Root writes read-only files; an immutable one it cannot write either.
    if (!run("chattr", {"+i", log.fileName()})) QSKIP("chattr +i is not possible here");
    undo.action = [name = log.fileName()] { run("chattr", {"-i", name}); };
  }
  if (fault == "full") {
    if (!run("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", path}))
      QSKIP("no tmpfs can be mounted here");
    undo.action = [path] { run("umount", {path}); };
    raw = pelk::testing::largeSurveyBlocks(1, 100);  // 150 kB: no room for its copy
  }
  // The raw file damaged at the first line of its fourth block, line 17.
  const std::string fourth = "\r\n4\r\nCR      x";
  if (fault == "number") raw.replace(raw.find(fourth), fourth.size(), "\r\n4$7\r\nCR      x");
  if (fault == "long") {
    raw.replace(raw.find(fourth), fourth.size(), "\r\n" + std::string(2100, '4') + "\r\nCR      x");
  }
  QFile rawFile(path + "/survey.raw");
  QVERIFY(rawFile.open(QIODevice::WriteOnly));
  rawFile.write(raw.data(), qint64(raw.size()));
  rawFile.close();

  pelk::ui::qt::QtMainDialog dialog;
  AnsweringShell shell(rawFile.fileName().toStdString());
  pelk::ui::Application app(dialog, shell, pelk::platformSystem());
  int exitCode = 0;
  QVERIFY(app.start(pelk::ui::qt::QtMainDialog::kShowNormal, &exitCode));
  auto* window = static_cast<QWidget*>(dialog.mainWindow());
  window->activateWindow();  // as a window manager would
  QVERIFY(QTest::qWaitForWindowActive(window));
  // Looked for again and again: the split's pauses for painting run
  // timers too, and a wait inside one of them would hold the split up.
  BoxSeen seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), false};
    QTest::keyClick(box, Qt::Key_Return);
  });
  poll.start(20);
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);

  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.title, QString("Pelk run-time error"));
  QStringList paragraphs = seen.text.split("\n\n");
  // What the split left stands above the end, what the system said, where
  // it refused, under the plain words.
  if (!remains.isEmpty()) {
    QVERIFY(paragraphs.size() > 3);
    const QString left = paragraphs.takeAt(paragraphs.size() - 2);
    QVERIFY2(QRegularExpression(remains).match(left).hasMatch(), qPrintable(left));
  }
  if (!systemSaid.isEmpty()) {
    QCOMPARE(paragraphs.size(), 4);
    QCOMPARE(paragraphs.takeAt(2), systemSaid);
  }
  QCOMPARE(paragraphs.size(), 3);
  // A damaged number names the command that splits past it, for this raw
  // file, quoted as the shell reads it.
  if (fault == "number") {
    QVERIFY2(paragraphs[1].endsWith(" Or split it on the command line, which splits a block with a "
                                    "damaged number like any other and goes on: pelk-split "
                                    "--keep-going '" +
                                    rawFile.fileName() + "'"),
             qPrintable(paragraphs[1]));
  }
  QVERIFY2(paragraphs[0].startsWith(QString("pelk: severe (%1): ").arg(number)),
           qPrintable(seen.text));
  QVERIFY2(paragraphs[0].endsWith(severeEnd), qPrintable(seen.text));
  QVERIFY2(paragraphs[1].startsWith(plainWords), qPrintable(seen.text));
  QCOMPARE(paragraphs[2], QString("Pelk has stopped."));
  QCOMPARE(shell.endStatus, number);
}

void QtShellTest::refusalBox() {
  QWidget owner;
  owner.show();
  QtShell shell;
  BoxSeen seen = seeBox([&] { shell.showRefusal(&owner, "Why.\n\nNothing was opened."); });
  QCOMPARE(seen.title, QString("Pelk"));
  QCOMPARE(seen.text, QString("Why.\n\nNothing was opened."));
  QCOMPARE(seen.icon, QMessageBox::Warning);
  QCOMPARE(seen.buttons, QMessageBox::Ok);
  QVERIFY(seen.hasParent);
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
