// The main window driven as a user drives it: real mouse and key events on
// the offscreen platform, the file dialog and the boxes replaced by
// FakeShell. Controls are found by their object names and ids.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <deque>
#include <optional>

#include <sys/stat.h>

#include "application.h"
#include "command_line.h"
#include "dialog_template.h"
#include "dialog_units.h"
#include "qt_main_dialog.h"
#include "support/fake_shell.h"
#include "support/fake_system.h"
#include "support/large_survey.h"
#include "support/raw_blocks.h"
#include "support/worked_example.h"
#include "version.h"
#include "window_usage.h"

using pelk::testing::FakeShell;
using pelk::testing::FakeSystem;
using pelk::ui::Application;
using pelk::ui::HandedBy;
using pelk::ui::kMainDialog;
using pelk::ui::qt::QtMainDialog;
using OptionalPath = std::optional<std::string>;
using Answers = std::deque<OptionalPath>;
using Texts = std::vector<std::string>;

namespace {

// One program run: the application, its window shown and active.
struct Run {
  // The application is built in the member initialiser from `dialog` and `shell`. `started` ends
  // true only if start succeeds, a main window exists and that window becomes active, so each test
  // checks `started` before touching a control.
  explicit Run(pelk::System& system) : app(dialog, shell, system) {
    int exitCode = -1;
    // The window is shown in its normal state. Any exit code that start reports goes into the
    // local only and is not looked at afterwards.
    started = app.start(QtMainDialog::kShowNormal, &exitCode);
    shown = static_cast<QWidget*>(dialog.mainWindow());
    // The && short-circuits: the wait for activation runs only after a good start with a window.
    // Keys sent through the focus window would go nowhere before activation.
    started = started && shown && QTest::qWaitForWindowActive(shown);
  }

  // The window as shown at start; it stays readable after it has been
  // closed, until the dialog is released.
  QWidget* window() const { return shown; }
  // Looks a control up among all the window's descendants by its object name, which is the
  // template's control name such as "IDC_SPLIT". The result is null when no child has that name or
  // it is of another type.
  template <class T>
  T* find(const char* name) const {
    return window()->findChild<T*>(QString::fromLatin1(name));
  }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  QCheckBox* box(const char* name) const { return find<QCheckBox>(name); }
  // The status list is found by its template name like any other control. The helpers below all
  // read it again through this lookup.
  QListWidget* list() const { return find<QListWidget>("IDC_STATUS_LIST"); }

  // Reads the texts as the list shows them, top row first, so comparisons see the status lines
  // after any trimming or cutting the dialog applied.
  QStringList lines() const {
    QStringList texts;
    for (int row = 0; row < list()->count(); ++row)
      texts << list()->item(row)->text();
    return texts;
  }
  // QTest clicks at the widget's centre with the left button, so the click goes through the same
  // mouse press and release path a user's click takes.
  void click(const char* name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }
  // A real key press to whatever window has the focus, as the keyboard
  // sends it; nothing once the window is gone.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sending to QGuiApplication::focusWindow() rather than to a widget lets Qt route the key as a
    // keyboard would: to the focused control, the default button or a mnemonic. Without the
    // mainWindow() check, a key sent after Exit would reach whatever window is left.
    if (dialog.mainWindow()) QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
  }
  // "(none)" keeps QCOMPARE output readable when nothing has the focus, instead of dereferencing a
  // null widget.
  QString focused() const {
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString("(none)");
  }
  // The split runs under the wait cursor, and only then.
  bool busy() const {
    // WA_SetCursor is set only when a cursor was set on the window itself. Both tests together
    // tell a wait cursor put up on purpose apart from the default shape the window would report
    // anyway.
    return window()->testAttribute(Qt::WA_SetCursor) &&
           window()->cursor().shape() == Qt::WaitCursor;
  }
  // Maps a check box's name to the option it drives. Any name other than the first two reads
  // saveLogFile, so only the three box names give a meaningful answer.
  bool flag(const char* boxName) const {
    const pelk::OptionFlags& options = app.options();
    if (qstrcmp(boxName, "IDC_SAVE_SYNC") == 0) return options.saveSyncBlocks;
    if (qstrcmp(boxName, "IDC_SAVE_SKIP") == 0) return options.saveSkipBlocks;
    return options.saveLogFile;
  }

  // These members are declared in this order on purpose: `dialog` and `shell` are constructed
  // before `app`, whose constructor is handed both, and they are destroyed after it.
  QtMainDialog dialog;
  FakeShell shell;
  Application app;
  bool started = false;
  // Set once in the constructor. It keeps pointing at the window after Exit, because the QWidget
  // lives as long as `dialog` does.
  QWidget* shown = nullptr;
};

using pelk::testing::kWorkedExampleRaw;

// "<missing>" makes an absent file fail its comparison with readable text. An empty QByteArray
// would instead match an empty expected content.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Remembers which status lines the list painted while a condition held.
class PaintRecorder : public QStyledItemDelegate {
 public:
  // The delegate is handed the condition, so it stays independent of Run. Only paints that happen
  // while the condition holds are recorded.
  PaintRecorder(std::function<bool()> condition, QObject* parent)
      : QStyledItemDelegate(parent), condition_(std::move(condition)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The QSet keeps each text once however often the row is painted. The condition is asked on
    // every paint, so a line painted only after the split ended is not recorded.
    if (condition_()) painted << index.data().toString();
    // Painting is passed on unchanged, so installing the recorder does not alter what the list
    // shows.
    QStyledItemDelegate::paint(painter, option, index);
  }

  // mutable because QStyledItemDelegate::paint is const, while the recorder has to add to the set
  // from inside it.
  mutable QSet<QString> painted;

 private:
  std::function<bool()> condition_;
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Some tests open files by path on the real file system. Saving the process's folder here and
  // restoring it in cleanup keeps one test's change of folder from reaching the next.
  void init() { savedFolder_ = QDir::currentPath(); }
  void cleanup() { QDir::setCurrent(savedFolder_); }

  // QtTest runs these private slots in declaration order, and it feeds each slot from the slot
  // named like it with the "_data" suffix, one run per row.
  void startUpState();
  void tabFollowsTemplateOrder();
  void otherTemplateIdIsRefused();
  void cancelledChoiceChangesNothing_data();
  void cancelledChoiceChangesNothing();
  void writeProtectedFolderAsksForOutputs_data();
  void writeProtectedFolderAsksForOutputs();
  void statusListIsNamed();
  void workedExampleSplitThroughWindow();
  void checkBoxClicks_data();
  void checkBoxClicks();
  void enterPressesTheFocusedButtonNeverTheSyncBox();
  void enterGoesOnWithTheWork_data();
  void enterGoesOnWithTheWork();
  void altLettersPressTheirControls();
  void handedFileOpensAsIfChosen_data();
  void handedFileOpensAsIfChosen();
  void handedFilesRefused_data();
  void handedFilesRefused();
  void handedNonFilesRefusedOnTheRealSystem();
  void dialogRefusesAPipeAndAFileGoneIsFatal();
  void unreadableFileRefusedAndOneTurnedUnreadableIsFatal();
  void usageIsAskedForByTheHelpOptionsOnly_data();
  void usageIsAskedForByTheHelpOptionsOnly();
  void homePageOpensTheAddress();
  void endings_data();
  void endings();
  void readOnlyLogIsFatal();
  void statusListShowsLinesAsAppended();
  void statusListNeitherScrollsNorReactsToSelection();
  void splitEndShowsTheLastLine_data();
  void splitEndShowsTheLastLine();
  void longSplitPaintsUnderTheWaitCursorAndRunsNoClick();
  void statusListFrameIsWhole();
  void altUnderlinesShowWithASongFont();
  void damagedRawFileNamesTheCommandThatGoesOn_data();
  void damagedRawFileNamesTheCommandThatGoesOn();

 private:
  // Written by init and read by cleanup only.
  QString savedFolder_;
};

// The shell kind is carried as int because QTest columns need a metatype, and it is cast back in
// the test. The expected strings show the quoting rules: a POSIX single quote becomes '\'' inside
// the quoted path, and cmd doubles a backslash before a closing double quote.
void MainWindowTest::damagedRawFileNamesTheCommandThatGoesOn_data() {
  QTest::addColumn<int>("shell");
  QTest::addColumn<QString>("outputFolder");
  QTest::addColumn<QString>("command");
  QTest::newRow("POSIX shell") << int(pelk::CommandShell::kPosix) << ""
                               << "pelk-split --keep-going '/media/card/день 3/rx'\\''3.raw'";
  QTest::newRow("POSIX shell, a chosen folder")
      << int(pelk::CommandShell::kPosix) << "/home/ana/day 3"
      << "pelk-split --keep-going -o '/home/ana/day 3' '/media/card/день 3/rx'\\''3.raw'";
  QTest::newRow("cmd") << int(pelk::CommandShell::kCmd) << ""
                       << "pelk-split --keep-going \"E:\\день 3\\rx3.raw\"";
  // "D:\out 1\" must come out as "D:\out 1\\" in quotes. Otherwise cmd would read the final
  // backslash and quote as an escaped quote that runs on into the raw path.
  QTest::newRow("cmd, a chosen folder ending in a backslash")
      << int(pelk::CommandShell::kCmd) << "D:\\out 1\\"
      << "pelk-split --keep-going -o \"D:\\out 1\\\\\" \"E:\\день 3\\rx3.raw\"";
}

// The way past a damaged block number on the command line, for the raw
// file's whole path, quoted as the platform's shell reads it back.
void MainWindowTest::damagedRawFileNamesTheCommandThatGoesOn() {
  QFETCH(int, shell);
  QFETCH(QString, outputFolder);
  QFETCH(QString, command);
  const auto kind = static_cast<pelk::CommandShell>(shell);
  // Each shell gets a path in its platform's form. Both paths hold a non-ASCII folder name, and
  // the POSIX one also holds an apostrophe that must survive the single quoting.
  const std::string raw =
      kind == pelk::CommandShell::kCmd ? "E:\\день 3\\rx3.raw" : "/media/card/день 3/rx'3.raw";
  // The whole command is compared as one string, so the option, the -o folder and the raw path
  // must all appear in that order and with exactly that quoting.
  QCOMPARE(QString::fromStdString(
               pelk::ui::pelkSplitCommand(kind, "--keep-going", outputFolder.toStdString(), raw)),
           command);
}

void MainWindowTest::startUpState() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  QWidget* window = run.window();

  // The title is a literal joined at compile time with the PELK_SHORT_NAME macro, so the build's
  // short name is part of what is checked.
  QCOMPARE(window->windowTitle(), QString("Pelk v1.03 Beta - " PELK_SHORT_NAME));
  // The expected pixel size is worked out from dialog units in the window's own font. A font
  // change therefore changes the expected size along with the real one.
  pelk::ui::qt::DialogUnits units(window->font());
  QCOMPARE(window->size(), units.size(332, 150));
  // Equal minimum and maximum sizes mean the window cannot be resized. The absent maximize hint
  // agrees with that, while minimize and close stay available.
  QCOMPARE(window->minimumSize(), window->maximumSize());
  QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
  // The frame is placed before its size is known: a pixel or two off.
  QPoint offCentre =
      window->frameGeometry().center() - window->screen()->availableGeometry().center();
  // A Manhattan distance of at most 4 pixels allows for the frame being placed before its size is
  // known, and rejects anything further off.
  QVERIFY2(offCentre.manhattanLength() <= 4, "window not centred");
  // The window icon must offer at least these three square sizes. Other sizes may be present too.
  const QList<QSize> iconSizes = window->windowIcon().availableSizes();
  for (int size : {24, 48, 256})
    QVERIFY(iconSizes.contains(QSize(size, size)));

  // Every control of the template, created in its order, where it says.
  QList<QWidget*> created = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  QCOMPARE(created.size(), int(kMainDialog.controls.size()));
  for (std::size_t i = 0; i < kMainDialog.controls.size(); ++i) {
    const pelk::ui::ControlTemplate& control = kMainDialog.controls[i];
    QWidget* widget = created[int(i)];
    QCOMPARE(widget->objectName(), QString(control.name));
    QCOMPARE(widget->property("controlId").toInt(), control.id);
    // dialog.control(id) must hand back the very widget found by name, so lookups by id and by
    // name agree.
    QCOMPARE(run.dialog.control(control.id), widget);
    QCOMPARE(widget->geometry(), units.rect(control.x, control.y, control.width, control.height));
    // QAbstractButton covers both push buttons and check boxes. Only these have their caption
    // compared, so the status list's contents are not checked here.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QCOMPARE(button->text(), QString(control.caption));
    }
  }

  // At start "Open RAW" is both the default button and the focused widget, so Enter and Space both
  // open the file dialog. "Split!!" stays disabled until a raw file is open.
  QVERIFY(run.button("IDC_OPEN_RAW")->isDefault());
  QCOMPARE(QApplication::focusWidget(), run.button("IDC_OPEN_RAW"));
  QVERIFY(!run.button("IDC_SPLIT")->isEnabled());
  for (const char* name : {"IDC_OPEN_RAW", "IDCANCEL", "IDC_HOMEPAGE"}) {
    QVERIFY(run.button(name)->isEnabled());
  }
  // All three boxes start checked, and the application's options agree with the boxes from the
  // first moment.
  for (const char* name : {"IDC_SAVE_SYNC", "IDC_SAVE_SKIP", "IDC_SAVE_LOG"}) {
    QVERIFY(run.box(name)->isEnabled());
    QVERIFY(run.box(name)->isChecked());
    QVERIFY(run.flag(name));
  }
  QCOMPARE(run.list()->count(), 0);
  // Nothing is asked of the shell at start: no dialog, no box, no URL.
  QVERIFY(run.shell.events.empty());
}

void MainWindowTest::tabFollowsTemplateOrder() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  // "Split" is disabled and the status list is no tab stop.
  const QStringList expected = {"IDCANCEL",     "IDC_SAVE_SYNC", "IDC_SAVE_SKIP",
                                "IDC_SAVE_LOG", "IDC_HOMEPAGE",  "IDC_OPEN_RAW"};
  // Six Tabs from "Open RAW" visit the six other tab stops and come back to "Open RAW", so the
  // cycle is closed and contains nothing else.
  QStringList visited;
  for (int i = 0; i < expected.size(); ++i) {
    run.key(Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited, expected);
}

// With an id other than the main dialog's, init fails, and showing the window afterwards fails as
// well, leaving no main window.
void MainWindowTest::otherTemplateIdIsRefused() {
  QtMainDialog dialog;
  QVERIFY(!dialog.init(102));
  QVERIFY(!dialog.showModeless(QtMainDialog::kShowNormal));
  QVERIFY(!dialog.mainWindow());
}

// Three answers that must all count as no choice: a cancelled dialog, an empty path, and a path of
// 512 characters, one more than the 511 the request allows.
void MainWindowTest::cancelledChoiceChangesNothing_data() {
  QTest::addColumn<OptionalPath>("answer");
  QTest::newRow("cancel") << OptionalPath();
  QTest::newRow("empty path") << OptionalPath("");
  QTest::newRow("path of 512 characters") << OptionalPath("/" + std::string(511, 'a'));
}

void MainWindowTest::cancelledChoiceChangesNothing() {
  QFETCH(OptionalPath, answer);
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  // A single answer is queued. The loop presses twice to show that a choice that came to nothing
  // leaves "Open RAW" ready to be pressed again.
  run.shell.answers = {answer};

  for (int press = 1; press <= 2; ++press) {
    run.click("IDC_OPEN_RAW");
    QCOMPARE(int(run.shell.requests.size()), press);
    const pelk::ui::OpenFileRequest& request = run.shell.requests.back();
    QCOMPARE(request.title, std::string("Select one *.raw file"));
    QCOMPARE(request.filterName, std::string("GDP32 RAW data file (*.raw)"));
    QCOMPARE(request.filterPattern, std::string("*.raw"));
    QCOMPARE(request.initialName, std::string());
    // The request itself limits the path to 511 characters. This is the limit the 512-character
    // row goes past.
    QCOMPARE(request.maxPathLength, std::size_t(511));
    // The dialog's owner is the main window, so the file dialog sits over it and is modal to it.
    QCOMPARE(run.shell.owners.back(), run.dialog.mainWindow());
    QCOMPARE(run.list()->count(), 0);
    QVERIFY(run.button("IDC_OPEN_RAW")->isEnabled());
    QVERIFY(!run.button("IDC_SPLIT")->isEnabled());
    // The engine keeps the raw unit closed, so nothing was opened behind the unchanged controls.
    QVERIFY(!run.app.engine().isOpen(pelk::kRawUnit));
  }
}

// One row per way the folder question can go. `answers` are what the folder dialogs return in
// turn, and `boxes` are the texts expected in the refusal boxes, one before each folder dialog.
void MainWindowTest::writeProtectedFolderAsksForOutputs_data() {
  QTest::addColumn<QStringList>("protectedFolders");
  QTest::addColumn<Answers>("answers");
  QTest::addColumn<Texts>("boxes");      // each before a folder dialog
  QTest::addColumn<QString>("outputs");  // empty: nothing opened
  // The leading space lets this suffix follow a sentence that ends with a full stop.
  const std::string choose = " Choose a folder for the outputs.";
  const std::string first =
      "The folder of day3.raw is write-protected (a locked card?). Choose a folder for the "
      "outputs.";
  const std::string again = "The folder /ro is write-protected too." + choose;
  // A writable card asks nothing, and the outputs land beside the raw file in /card.
  QTest::newRow("writable: no question") << QStringList() << Answers() << Texts() << "/card";
  QTest::newRow("cancelled") << QStringList{"/card"} << Answers{std::nullopt} << Texts{first} << "";
  QTest::newRow("chosen") << QStringList{"/card"} << Answers{"/out"} << Texts{first} << "/out";
  QTest::newRow("protected chosen, then another")
      << QStringList{"/card", "/ro"} << Answers{"/ro", "/out"} << Texts{first, again} << "/out";
  QTest::newRow("protected chosen, then cancelled")
      << QStringList{"/card", "/ro"} << Answers{"/ro", std::nullopt} << Texts{first, again} << "";
  // /out/day3 is never added to the fake system, so this row expects the folder to be made and
  // used.
  QTest::newRow("a folder not there yet: made")
      << QStringList{"/card"} << Answers{"/out/day3"} << Texts{first} << "/out/day3";
  // /gone does not exist, so /gone/day3 cannot be made. /card is protected, so /card/day3 is
  // denied. Only the third answer, /out, is taken, after a box for each failure.
  QTest::newRow("one that cannot be made, then another")
      << QStringList{"/card"} << Answers{"/gone/day3", "/card/day3", "/out"}
      << Texts{first, "Pelk cannot make the folder /gone/day3: no such folder." + choose,
               "Pelk cannot make the folder /card/day3: permission denied." + choose}
      << "/out";
  // Choosing the raw file itself is refused as "not a folder", and the question is asked again.
  QTest::newRow("a file chosen, then a folder")
      << QStringList{"/card"} << Answers{"/card/day3.raw", "/out"}
      << Texts{first, "Pelk cannot put the outputs into /card/day3.raw: not a folder." + choose}
      << "/out";
}

// The question comes before anything is opened, from every way of handing
// in a raw file: a box says why, then the folder dialog asks. The split
// then writes exactly what it writes beside the raw file; no folder chosen
// leaves the window Ready with a line that says so.
void MainWindowTest::writeProtectedFolderAsksForOutputs() {
  QFETCH(QStringList, protectedFolders);
  QFETCH(Answers, answers);
  QFETCH(Texts, boxes);
  QFETCH(QString, outputs);
  // Both ways of handing a file are run with a fresh fake system each time, so the two must behave
  // alike from a clean start.
  for (HandedBy by : {HandedBy::kCommandLine, HandedBy::kDrop}) {
    FakeSystem system;
    system.addFile("/card/day3.raw", kWorkedExampleRaw);
    system.addFolder("/out");
    system.addFolder("/ro");
    for (const QString& folder : protectedFolders)
      system.protectFolder(folder.toStdString());
    Run run(system);
    QVERIFY(run.started);
    // The folder dialog answers are taken in turn, one for each folder question.
    run.shell.folderAnswers = answers;
    run.app.openHandedFiles({"/card/day3.raw"}, by);
    QCOMPARE(run.shell.refusals, boxes);
    // Every refusal box is followed by a folder dialog with the same title, so the number of
    // titles equals the number of boxes.
    QCOMPARE(run.shell.folderTitles,
             Texts(boxes.size(), std::string("Choose a folder for the outputs")));
    Texts events;
    // The expected event order alternates a box and a dialog. A dialog shown before its box would
    // fail the comparison.
    for (std::size_t i = 0; i < boxes.size(); ++i)
      events.insert(events.end(), {"refusal box", "choose folder"});
    QCOMPARE(run.shell.events, events);
    for (pelk::ui::WindowHandle owner : run.shell.owners)
      QCOMPARE(owner, run.dialog.mainWindow());
    // When no folder is chosen, nothing is created: the fake system holds only the raw file and
    // the null device, with no new folder, output or log.
    if (outputs.isEmpty()) {
      QCOMPARE(run.lines(), QStringList{"No folder was chosen: nothing was opened."});
      QVERIFY(run.button("IDC_OPEN_RAW")->isEnabled());
      QVERIFY(!run.button("IDC_SPLIT")->isEnabled());
      QVERIFY(!run.app.engine().isOpen(pelk::kRawUnit));
      QCOMPARE(system.filePaths(), (std::vector<std::string>{"/card/day3.raw", "/dev/null"}));
      continue;
    }
    // Unchecking the skip box discards the block with the skip mark, which gives the worked
    // example's expected outputs.
    run.click("IDC_SAVE_SKIP");  // the worked example's options
    run.click("IDC_SPLIT");
    // An unset end status means the program did not end with a fatal error during the split.
    QVERIFY(!run.shell.endStatus);
    const std::string folder = outputs.toStdString() + "/";
    for (const auto& [name, content] : pelk::testing::kWorkedExampleOutputs) {
      QCOMPARE(system.contentOf(folder + name), std::string(content));
    }
    // The log is written into the chosen folder with the outputs, not beside the raw file.
    QCOMPARE(system.contentOf(folder + "Pelk.log"), std::string(pelk::testing::kWorkedExampleLog));
    // Beside them only the raw file and the null device.
    QCOMPARE(system.filePaths().size(), std::size(pelk::testing::kWorkedExampleOutputs) + 3);
  }
}

void MainWindowTest::statusListIsNamed() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  // The accessible name is what a screen reader announces for the list.
  QCOMPARE(run.list()->accessibleName(), QString("Status"));
}

// This test runs on the real file system, in a temporary folder that QTemporaryDir removes at the
// end.
void MainWindowTest::workedExampleSplitThroughWindow() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString rawPath = folder.filePath("survey.raw");
  QFile raw(rawPath);
  QVERIFY(raw.open(QIODevice::WriteOnly));
  raw.write(kWorkedExampleRaw);
  raw.close();

  // pelk::platformSystem() is the real system, so the outputs below are read back with QFile
  // rather than through a fake.
  Run run(pelk::platformSystem());
  QVERIFY(run.started);
  // The recorder is parented to the list, so the list owns it. Its condition is run.busy(), so
  // only paints made under the wait cursor, during the split, are recorded.
  auto* recorder = new PaintRecorder([&run] { return run.busy(); }, run.list());
  run.list()->setItemDelegate(recorder);

  run.click("IDC_SAVE_SKIP");  // keep the sync block, discard the skipped one, keep the log
  run.shell.answers = {rawPath.toStdString()};
  const QDir startFolder = QDir::current();
  run.click("IDC_OPEN_RAW");
  QCOMPARE(run.lines(), QStringList{"Open file OK!"});
  QCOMPARE(QDir::current(), startFolder);  // the outputs find their folder without it
  // After a successful open, "Open RAW" is disabled and "Split!!" is enabled. One raw file is
  // split per start.
  QVERIFY(!run.button("IDC_OPEN_RAW")->isEnabled());
  QVERIFY(run.button("IDC_SPLIT")->isEnabled());

  run.click("IDC_SPLIT");
  QStringList expectedLines;
  for (const char* line : pelk::testing::kWorkedExampleStatus)
    expectedLines << line;
  // The whole status list is compared line by line with the worked example's, the open line
  // included.
  QCOMPARE(run.lines(), expectedLines);

  // Each new output file's line was on screen before the split ended.
  for (const char* line : {"split block(s) to file:CR100.raw", "split block(s) to file:SYNC#.raw",
                           "split block(s) to file:CR200.raw"}) {
    // A line recorded by the recorder was painted while the wait cursor was up. That proves the
    // list repainted in the middle of the split and did not wait for its end.
    QVERIFY2(recorder->painted.contains(line), line);
  }

  for (const auto& [name, content] : pelk::testing::kWorkedExampleOutputs) {
    QCOMPARE(readAll(folder.filePath(name)), QByteArray(content));
  }
  QCOMPARE(readAll(folder.filePath("Pelk.log")), QByteArray(pelk::testing::kWorkedExampleLog));
  // Five files are left: the raw file, three outputs and Pelk.log. The discarded block went into
  // no file in this folder.
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 5);
  // The raw file is read back byte for byte, so the split must leave it untouched.
  QCOMPARE(readAll(rawPath), QByteArray(kWorkedExampleRaw));

  // Split done: only the options, "HomePage" and "Exit" are left.
  QVERIFY(!run.button("IDC_OPEN_RAW")->isEnabled());
  QVERIFY(!run.button("IDC_SPLIT")->isEnabled());
  for (const char* name :
       {"IDC_SAVE_SYNC", "IDC_SAVE_SKIP", "IDC_SAVE_LOG", "IDC_HOMEPAGE", "IDCANCEL"}) {
    QVERIFY2(run.find<QWidget>(name)->isEnabled(), name);
  }
  // A click on the disabled "Split!!" does nothing: the lines stay the same and the window stays
  // open.
  run.click("IDC_SPLIT");
  QCOMPARE(run.lines(), expectedLines);
  QVERIFY(run.dialog.mainWindow());
}

// The expected state shows that a double click toggles a box twice, the same as two single clicks.
void MainWindowTest::checkBoxClicks_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("clicks");  // 3: a double click
  QTest::addColumn<bool>("checked");
  for (const char* box : {"IDC_SAVE_SYNC", "IDC_SAVE_SKIP", "IDC_SAVE_LOG"}) {
    QTest::addRow("%s once", box) << QString(box) << 1 << false;
    QTest::addRow("%s twice", box) << QString(box) << 2 << true;
    QTest::addRow("%s double click", box) << QString(box) << 3 << true;
  }
}

void MainWindowTest::checkBoxClicks() {
  QFETCH(QString, box);
  QFETCH(int, clicks);
  QFETCH(bool, checked);
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  const QByteArray name = box.toLatin1();
  QCheckBox* target = run.box(name);

  // Anywhere on the control counts, as in the template's rectangle.
  QPoint farRight(target->width() - 2, target->height() / 2);
  if (clicks == 3) {
    // QTest's double click delivers a press, a release and then a double-click event, which
    // together must toggle the box twice, back to checked.
    QTest::mouseDClick(target, Qt::LeftButton, {}, farRight);
  } else {
    for (int i = 0; i < clicks; ++i) {
      QTest::mouseClick(target, Qt::LeftButton, {}, farRight);
      // Box and option are compared after each single click, so the option has to follow every
      // toggle as it happens, not only the final one.
      QCOMPARE(target->isChecked(), run.flag(name));
    }
  }
  QCOMPARE(target->isChecked(), checked);
  QCOMPARE(run.flag(name), checked);
  for (const char* other : {"IDC_SAVE_SYNC", "IDC_SAVE_SKIP", "IDC_SAVE_LOG"}) {
    // `name` is a QByteArray, so != compares its content with the C string. Each of the other two
    // boxes must stay checked, and so must its option.
    if (name != other) QVERIFY(run.flag(other) && run.box(other)->isChecked());
  }
}

// The sync box shares its id with the OK command that Enter issues.
void MainWindowTest::enterPressesTheFocusedButtonNeverTheSyncBox() {
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  Run run(system);
  QVERIFY(run.started);
  QCheckBox* sync = run.box("IDC_SAVE_SYNC");
  // The check covers both the box and the option, so a change of either one fails it.
  auto syncUnchanged = [&] { return sync->isChecked() && run.app.options().saveSyncBlocks; };

  run.key(Qt::Key_Return);  // at start: "Open RAW", cancelled
  // One request means Enter went to "Open RAW", the default button, and left the sync box alone.
  QCOMPARE(run.shell.requests.size(), std::size_t(1));
  QVERIFY(syncUnchanged());

  sync->setFocus();
  run.key(Qt::Key_Enter);  // the default button still, the focus stays on the box
  QCOMPARE(run.shell.requests.size(), std::size_t(2));
  QVERIFY(syncUnchanged());
  run.key(Qt::Key_Space);  // the box itself takes Space
  QVERIFY(!sync->isChecked() && !run.app.options().saveSyncBlocks);
  // The second Space checks the box again, so syncUnchanged() holds again by the end of the test.
  run.key(Qt::Key_Space);

  run.shell.answers = {"/survey/line.raw"};
  // The focus is put back on "Open RAW" before the Enter that opens the file.
  run.button("IDC_OPEN_RAW")->setFocus();
  run.key(Qt::Key_Return);  // opens the file; the focus goes on to "Split!!"
  QCOMPARE(run.lines(), QStringList{"Open file OK!"});
  QCOMPARE(run.focused(), QString("IDC_SPLIT"));
  run.key(Qt::Key_Enter);  // splits; the focus goes on to "Exit"
  // Nine lines: "Open file OK!" followed by the split's report.
  QCOMPARE(run.lines().size(), 9);
  QCOMPARE(run.focused(), QString("IDCANCEL"));
  // Three requests: the two cancelled at the start and the one that opened the file. The Enter on
  // "Split!!" asked for no file.
  QCOMPARE(run.shell.requests.size(), std::size_t(3));
  QVERIFY(syncUnchanged());
  // Enter after the split only moves the focus to Exit. It does not press Exit, so the window
  // stays.
  QVERIFY(run.dialog.mainWindow());
}

void MainWindowTest::enterGoesOnWithTheWork_data() {
  QTest::addColumn<QString>("before");  // what the user did before the open
  QTest::addColumn<bool>("altO");       // the open by Alt+O, not by Enter
  QTest::newRow("box toggled, Enter") << QString("IDC_SAVE_SKIP") << false;
  QTest::newRow("sync box toggled, Enter") << QString("IDC_SAVE_SYNC") << false;
  QTest::newRow("Alt+O") << QString() << true;
  QTest::newRow("box toggled, Alt+O") << QString("IDC_SAVE_LOG") << true;
}

// After the open Enter splits, and after the split it exits, wherever the
// focus was and however the open was started.
void MainWindowTest::enterGoesOnWithTheWork() {
  QFETCH(QString, before);
  QFETCH(bool, altO);
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  Run run(system);
  QVERIFY(run.started);
  if (!before.isEmpty()) {
    // The click moves the focus onto the box, so the Enter that follows must reach the default
    // button past a focused check box.
    run.click(qPrintable(before));  // a click takes the focus to the box
    QCOMPARE(run.focused(), before);
  }

  run.shell.answers = {"/survey/line.raw"};
  if (altO) {
    // Alt+O is the mnemonic of "Open RAW". It has to give the same focus and default-button state
    // afterwards as Enter does.
    run.key(Qt::Key_O, Qt::AltModifier);
  } else {
    run.key(Qt::Key_Return);
  }
  // QTRY_COMPARE keeps processing events until the lines match or the wait times out, so a
  // mnemonic handled through a later event still counts.
  QTRY_COMPARE(run.lines(), QStringList{"Open file OK!"});
  QCOMPARE(run.focused(), QString("IDC_SPLIT"));
  // The default button moves from "Open RAW" to "Split!!", and later to Exit. Enter always presses
  // whichever is the default, so it follows the work.
  QVERIFY(run.button("IDC_SPLIT")->isDefault());
  QVERIFY(!run.button("IDC_OPEN_RAW")->isDefault());

  run.key(Qt::Key_Return);
  QVERIFY(run.lines().last().startsWith("discarded"));  // the split's last line
  QCOMPARE(run.focused(), QString("IDCANCEL"));
  QVERIFY(run.button("IDCANCEL")->isDefault());

  // The third Enter presses Exit and the window is gone. Over the whole run the file dialog was
  // shown only once.
  run.key(Qt::Key_Return);
  QVERIFY(!run.dialog.mainWindow());
  QCOMPARE(run.shell.requests.size(), std::size_t(1));
}

namespace {

// Drops `paths` onto the window as the desktop delivers a drop: the
// window's own drag and drop events.
void dropFiles(QWidget* window, const QStringList& paths) {
  // The QMimeData lives on the stack, and both events refer to it, so it must outlive both sends.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths)
    urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  QPoint at = window->rect().center();
  // Both events are sent at the window's centre in the order a drop gives them: drag enter first,
  // then the drop.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  QCoreApplication::processEvents();  // the drop is handled after the event
}

}  // namespace

// The same expectations hold for both ways of handing in a file, so any difference between a drop
// and the command line fails.
void MainWindowTest::handedFileOpensAsIfChosen_data() {
  QTest::addColumn<bool>("dropped");
  QTest::newRow("command line") << false;
  QTest::newRow("drop") << true;
}

// Enter, Enter after the file came in: the split of the dialog's file.
void MainWindowTest::handedFileOpensAsIfChosen() {
  QFETCH(bool, dropped);
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  Run run(system);
  QVERIFY(run.started);
  if (dropped) {
    dropFiles(run.window(), {"/survey/line.raw"});
  } else {
    // The file goes in as a command-line argument, with no file dialog involved.
    run.app.openHandedFiles({"/survey/line.raw"}, pelk::ui::HandedBy::kCommandLine);
  }
  QCOMPARE(run.lines(), QStringList{"Open file OK!"});
  QCOMPARE(system.currentDirectory(), std::string("/"));  // the process's stays as it was
  QVERIFY(!run.button("IDC_OPEN_RAW")->isEnabled());
  QVERIFY(run.button("IDC_SPLIT")->isEnabled());
  QCOMPARE(run.focused(), QString("IDC_SPLIT"));
  // No file dialog was shown: the handed file was opened directly.
  QVERIFY(run.shell.requests.empty());

  // The click leaves the focus on the box. The Enter that follows must still press the default
  // "Split!!".
  run.click("IDC_SAVE_SKIP");  // the worked example's options
  run.key(Qt::Key_Return);
  QStringList expected;
  for (const char* line : pelk::testing::kWorkedExampleStatus)
    expected << line;
  QCOMPARE(run.lines(), expected);
  QCOMPARE(system.contentOf("/survey/Pelk.log"), std::string(pelk::testing::kWorkedExampleLog));
  for (const auto& output : pelk::testing::kWorkedExampleOutputs)
    QCOMPARE(system.contentOf("/survey/" + std::string(output[0])), std::string(output[1]));
  // After the split, Enter presses Exit and the window closes.
  run.key(Qt::Key_Return);
  QVERIFY(!run.dialog.mainWindow());
  QVERIFY(run.shell.refusals.empty());
}

namespace {

// Each refusal text below ends with this suffix, after a blank line.
const char kNothingOpened[] = "\n\nNothing was opened.";

// The option's text is quoted in the sentence as it was handed, such as "--no-log".
QString optionRefusal(const char* option) {
  return QString(
             "Pelk's window takes no options, and it was handed \"%1\". The check boxes in "
             "the window choose what a split keeps. For options, split on the command line "
             "with pelk-split (pelk-split --help lists them).")
             .arg(option) +
         kNothingOpened;
}

// In the words pelk-split uses for a FILE it refuses.
QString cannotOpen(const QString& path, const QString& problem) {
  // Both the quoted path and the reason stand in the text. For example, cannotOpen("nosuch.raw",
  // "no such file") names the path and then "no such file".
  return QString("Pelk cannot open \"%1\": %2. Choose the raw file with Open RAW.")
             .arg(path, problem) +
         kNothingOpened;
}

}  // namespace

// `opensFirst` is the number of Enters pressed before the hand-in: 0 stays Ready, 1 opens the
// queued file, 2 then splits it.
void MainWindowTest::handedFilesRefused_data() {
  QTest::addColumn<int>("opensFirst");         // 0 Ready, 1 a file open, 2 split
  QTest::addColumn<QStringList>("arguments");  // the command line's
  QTest::addColumn<QStringList>("dropped");
  QTest::addColumn<QString>("refusal");
  const QString line = "/survey/line.raw";
  const QStringList one{line};
  const QStringList two{line, line};
  // The count of files stands in the text. Two copies of one path still count as 2 files.
  const QString twoFiles = QString(
                               "Pelk opens one raw file per start, and it was handed 2 files. "
                               "Hand it one file, or choose one with Open RAW.") +
                           kNothingOpened;
  // The text quotes the path that was dropped.
  const QString openAlready = QString(
                                  "A raw file is open already, and Pelk splits one raw file "
                                  "per start. To split \"/survey/line.raw\", start Pelk again "
                                  "with it.") +
                              kNothingOpened;
  QTest::newRow("two files") << 0 << two << QStringList() << twoFiles;
  QTest::newRow("an option") << 0 << QStringList{"--no-log"} << QStringList()
                             << optionRefusal("--no-log");
  // Whether an option stands before or after a file, the option is what is refused and named.
  QTest::newRow("an option, then a file")
      << 0 << QStringList{"--no-log", line} << QStringList() << optionRefusal("--no-log");
  QTest::newRow("a file, then an option")
      << 0 << QStringList{line, "-s"} << QStringList() << optionRefusal("-s");
  QTest::newRow("a missing file") << 0 << QStringList{"nosuch.raw"} << QStringList()
                                  << cannotOpen("nosuch.raw", "no such file");
  QTest::newRow("a folder") << 0 << QStringList{"/survey"} << QStringList()
                            << cannotOpen("/survey", "not a regular file");
  QTest::newRow("a pipe") << 0 << QStringList{"/survey/pipe.raw"} << QStringList()
                          << cannotOpen("/survey/pipe.raw", "not a regular file");
  QTest::newRow("an unreadable file") << 0 << QStringList{"/survey/locked.raw"} << QStringList()
                                      << cannotOpen("/survey/locked.raw", "permission denied");
  // "/" plus 511 'a' makes 512 characters, one past the 1-to-511 range the text states.
  QTest::newRow("a path of 512 characters")
      << 0 << QStringList{"/" + QString(511, 'a')} << QStringList()
      << QString(
             "Pelk opens a raw file by a path of 1 to 511 characters, and this one has "
             "512.") +
             kNothingOpened;
  QTest::newRow("two files dropped") << 0 << QStringList() << two << twoFiles;
  QTest::newRow("a missing file dropped") << 0 << QStringList() << QStringList{"/survey/gone.raw"}
                                          << cannotOpen("/survey/gone.raw", "no such file");
  QTest::newRow("a drop with a file open") << 1 << QStringList() << one << openAlready;
  QTest::newRow("a drop after the split") << 2 << QStringList() << one << openAlready;
}

// A refusal says why in a box, opens nothing and leaves the window as it
// was: the next Enter does what it would have done.
void MainWindowTest::handedFilesRefused() {
  QFETCH(int, opensFirst);
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, dropped);
  QFETCH(QString, refusal);
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  // addFile returns the fake entry, and setting inTheWay to kNotAFile makes it look like something
  // other than a regular file, as a pipe does.
  system.addFile("/survey/pipe.raw", "").inTheWay = pelk::OpenError::kNotAFile;
  system.addFile("/survey/locked.raw", kWorkedExampleRaw);
  // The locked file exists, but opening it fails with access denied. That is the "permission
  // denied" problem in its row.
  system.failOpen("/survey/locked.raw", pelk::OpenError::kAccessDenied);
  Run run(system);
  QVERIFY(run.started);
  run.shell.answers = {"/survey/line.raw"};
  // The queued answer is used on the first Enter, which opens line.raw through the dialog. A
  // second Enter then splits it.
  for (int i = 0; i < opensFirst; ++i)
    run.key(Qt::Key_Return);
  QStringList linesBefore = run.lines();
  QString focusBefore = run.focused();
  // The open count taken before the hand-in shows that a refusal makes no attempt to open
  // anything.
  const int opensBefore = system.openCount();

  std::vector<std::string> handed;
  for (const QString& argument : arguments)
    handed.push_back(argument.toStdString());
  // Drop rows pass an empty argument list here. Since exactly one box is expected, that empty call
  // must refuse nothing.
  run.app.openHandedFiles(handed, pelk::ui::HandedBy::kCommandLine);
  if (!dropped.isEmpty()) dropFiles(run.window(), dropped);

  QCOMPARE(run.shell.refusals.size(), std::size_t(1));
  QCOMPARE(QString::fromStdString(run.shell.refusals.front()), refusal);
  QCOMPARE(run.shell.owners.back(), run.dialog.mainWindow());
  QCOMPARE(system.openCount(), opensBefore);
  QVERIFY(run.shell.fatalTexts.empty());
  QCOMPARE(run.lines(), linesBefore);
  QCOMPARE(run.focused(), focusBefore);
  // A refusal changes no button. "Open RAW" is enabled only while Ready, and "Split!!" only while
  // a file is open.
  QCOMPARE(run.button("IDC_OPEN_RAW")->isEnabled(), opensFirst == 0);
  QCOMPARE(run.button("IDC_SPLIT")->isEnabled(), opensFirst == 1);
  if (opensFirst == 0) {
    // A cancelled answer is queued so that this Enter goes to "Open RAW" and makes the first file
    // request of the test.
    run.shell.answers = {std::nullopt};
    run.key(Qt::Key_Return);  // still "Open RAW"
    QCOMPARE(run.shell.requests.size(), std::size_t(1));
  }
}

// On the real file system: a pipe without a writer and a device are
// refused by their look alone, and the window stays Ready.
void MainWindowTest::handedNonFilesRefusedOnTheRealSystem() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString pipe = folder.filePath("pipe.raw");
  // mkfifo returns 0 on success. The FIFO has no writer, so an attempt to read it could block,
  // which is why it has to be refused on its look alone.
  QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
  const QString missing = folder.filePath("nosuch.raw");
  // Paths and problems are paired by index: a FIFO, a device, a missing file and a folder.
  const QStringList paths{pipe, "/dev/zero", missing, folder.path()};
  const QStringList problems{"not a regular file", "not a regular file", "no such file",
                             "not a regular file"};
  Run run(pelk::platformSystem());
  QVERIFY(run.started);
  for (int i = 0; i < paths.size(); ++i) {
    run.app.openHandedFiles({paths[i].toStdString()}, pelk::ui::HandedBy::kCommandLine);
    QCOMPARE(run.shell.refusals.size(), std::size_t(i + 1));
    QCOMPARE(QString::fromStdString(run.shell.refusals.back()), cannotOpen(paths[i], problems[i]));
  }
  QVERIFY(run.shell.fatalTexts.empty());
  QVERIFY(run.lines().isEmpty());
  QVERIFY(run.button("IDC_OPEN_RAW")->isEnabled());
  // The System filter lists the FIFO as well. A list holding only "pipe.raw" shows that no output
  // or log was created.
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
           QStringList{"pipe.raw"});
}

// The file dialog offers pipes and devices beside files: one chosen there
// is refused as a handed one is. A file that went away after it was chosen
// ends the run with the run-time error box, as it always has.
void MainWindowTest::dialogRefusesAPipeAndAFileGoneIsFatal() {
  FakeSystem system;
  system.addFile("/survey/pipe.raw", "").inTheWay = pelk::OpenError::kNotAFile;
  Run run(system);
  QVERIFY(run.started);
  run.shell.answers = {"/survey/pipe.raw"};
  run.key(Qt::Key_Return);
  // A pipe chosen in the file dialog gets the same refusal text that a handed pipe gets.
  QCOMPARE(
      run.shell.refusals,
      std::vector<std::string>{cannotOpen("/survey/pipe.raw", "not a regular file").toStdString()});
  QVERIFY(!run.shell.endStatus);
  QVERIFY(run.button("IDC_OPEN_RAW")->isEnabled());
  // The focus stays on "Open RAW", so the next Enter opens the file dialog again.
  QCOMPARE(run.focused(), QString("IDC_OPEN_RAW"));

  // gone.raw was never added to the fake system. A handed missing file is refused, but one chosen
  // in the dialog ends the run with a fatal box.
  run.shell.answers = {"/survey/gone.raw"};
  run.key(Qt::Key_Return);
  QCOMPARE(run.shell.fatalTexts.size(), std::size_t(1));
  QVERIFY2(
      run.shell.fatalTexts.front().find("The raw file is not there any more") != std::string::npos,
      run.shell.fatalTexts.front().c_str());
  // The fatal error's number becomes the end status.
  QCOMPARE(run.shell.endStatus, std::optional<int>(29));
}

// A file that cannot be read is refused when chosen, as when handed; one
// that turns unreadable after that look ends the run with the run-time error
// box and the error's number, chosen or handed.
void MainWindowTest::unreadableFileRefusedAndOneTurnedUnreadableIsFatal() {
  FakeSystem system;
  system.addFile("/survey/locked.raw", kWorkedExampleRaw);
  system.failOpen("/survey/locked.raw", pelk::OpenError::kAccessDenied);
  system.addFile("/survey/turned.raw", kWorkedExampleRaw);
  // The file passes the first look and fails only on the open that follows. This is how the
  // "turned unreadable" case is made.
  system.failOpenAfterProbe("/survey/turned.raw", pelk::OpenError::kAccessDenied);
  Run run(system);
  QVERIFY(run.started);
  run.shell.answers = {"/survey/locked.raw"};
  run.key(Qt::Key_Return);
  QCOMPARE(run.shell.refusals,
           std::vector<std::string>{
               cannotOpen("/survey/locked.raw", "permission denied").toStdString()});
  QVERIFY(!run.shell.endStatus);
  QCOMPARE(run.focused(), QString("IDC_OPEN_RAW"));

  run.shell.answers = {"/survey/turned.raw"};
  run.key(Qt::Key_Return);
  QCOMPARE(run.shell.fatalTexts.size(), std::size_t(1));
  const std::string chosenText = run.shell.fatalTexts.front();
  const std::optional<int> chosenStatus = run.shell.endStatus;
  // The chosen case's text and status are kept, to be compared with the handed case below.
  QCOMPARE(chosenStatus, std::optional<int>(9));

  // A second run on the same fake system hands the same file in. The fatal text and the end status
  // must match the chosen case exactly.
  Run handed(system);
  QVERIFY(handed.started);
  handed.app.openHandedFiles({"/survey/turned.raw"}, pelk::ui::HandedBy::kCommandLine);
  QCOMPARE(handed.shell.fatalTexts, std::vector<std::string>{chosenText});
  QCOMPARE(handed.shell.endStatus, chosenStatus);
  // No refusal box appears, because the first look at the file succeeded.
  QVERIFY(handed.shell.refusals.empty());
}

// What `pelk --help` and its like print instead of the window.
void MainWindowTest::usageIsAskedForByTheHelpOptionsOnly_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("asks");
  QTest::newRow("-h") << QStringList{"-h"} << true;
  QTest::newRow("--help") << QStringList{"--help"} << true;
  // A help option counts wherever it stands among the arguments.
  QTest::newRow("a file, then --help") << QStringList{"line.raw", "--help"} << true;
  // The expected value is whatever pelk::asksForHelp says for "/?", so this row follows that
  // function's answer on each platform.
  QTest::newRow("/? (a path here)") << QStringList{"/?"} << pelk::asksForHelp("/?");
  QTest::newRow("nothing") << QStringList() << false;
  QTest::newRow("a file") << QStringList{"line.raw"} << false;
  QTest::newRow("another option") << QStringList{"--no-log"} << false;
  // "-help", with a single dash, is not one of the help options.
  QTest::newRow("-help") << QStringList{"-help"} << false;
}

void MainWindowTest::usageIsAskedForByTheHelpOptionsOnly() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, asks);
  std::vector<std::string> handed;
  for (const QString& argument : arguments)
    handed.push_back(argument.toStdString());
  // asksForUsage looks at the whole argument list, and the usage text is checked on every row.
  QCOMPARE(pelk::ui::asksForUsage(handed), asks);
  const QString usage = QString::fromStdString(pelk::ui::usageText());
  QVERIFY(usage.startsWith("Usage: pelk [FILE]\n"));
  QVERIFY(usage.contains("pelk-split"));
  // Every line of the usage text must be shorter than 80 characters, so it fits an 80-column
  // terminal.
  for (const QString& line : usage.split('\n'))
    QVERIFY2(line.size() < 80, qPrintable(line));
}

void MainWindowTest::altLettersPressTheirControls() {
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  Run run(system);
  QVERIFY(run.started);

  // The mnemonic letters used here are Y, K and L for the three boxes, H for "HomePage", O for
  // "Open RAW", S for "Split!!" and E for Exit.
  run.key(Qt::Key_Y, Qt::AltModifier);
  QTRY_VERIFY(!run.app.options().saveSyncBlocks);
  QVERIFY(!run.box("IDC_SAVE_SYNC")->isChecked());
  run.key(Qt::Key_K, Qt::AltModifier);
  QTRY_VERIFY(!run.app.options().saveSkipBlocks);
  QVERIFY(!run.box("IDC_SAVE_SKIP")->isChecked());
  run.key(Qt::Key_L, Qt::AltModifier);
  QTRY_VERIFY(!run.app.options().saveLogFile);
  QVERIFY(!run.box("IDC_SAVE_LOG")->isChecked());

  run.key(Qt::Key_H, Qt::AltModifier);
  // A single Alt+H opens the home page exactly once.
  QTRY_COMPARE(run.shell.urls.size(), std::size_t(1));

  run.shell.answers = {"/survey/line.raw"};
  run.key(Qt::Key_O, Qt::AltModifier);
  QTRY_COMPARE(run.lines(), QStringList{"Open file OK!"});
  run.key(Qt::Key_S, Qt::AltModifier);
  // With all three boxes off, the sync block and the skip block are both discarded. One line fewer
  // than the worked example's nine is expected.
  QTRY_COMPARE(run.lines().size(), 8);  // no sync file this time
  // The two discarded blocks are block 3, the sync block, and block 4, the one with the skip mark.
  QCOMPARE(run.lines().last(), QString("discarded 2 block(s)."));
  // With the log box off, no Pelk.log is written.
  QVERIFY(!system.exists("/survey/Pelk.log"));

  run.key(Qt::Key_E, Qt::AltModifier);
  QTRY_VERIFY(!run.dialog.mainWindow());
  // After Exit, the message loop returns 0.
  QCOMPARE(run.dialog.runMessageLoop(), 0);
}

void MainWindowTest::homePageOpensTheAddress() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  run.click("IDC_HOMEPAGE");
  run.click("IDC_HOMEPAGE");
  // Each click opens the address once, so two clicks give the same URL twice.
  QCOMPARE(run.shell.urls, std::vector<std::string>(2, pelk::ui::kHomePageUrl));
  QCOMPARE(run.shell.owners.back(), run.dialog.mainWindow());
  QUrl url(QString::fromUtf8(run.shell.urls.front()));
  QVERIFY(url.isValid());
  // The address has the path "/" and carries the query "from=Pelk".
  QCOMPARE(url.path(), QString("/"));
  QCOMPARE(url.query(), QString("from=Pelk"));
  QVERIFY(run.dialog.mainWindow());
}

void MainWindowTest::endings_data() {
  QTest::addColumn<int>("enters");  // 0 Ready, 1 Raw file open, 2 Split done
  QTest::addColumn<QString>("way");
  const char* const states[] = {"Ready", "Raw file open", "Split done"};
  // Three states times five ways of leaving make fifteen rows.
  for (int enters = 0; enters < 3; ++enters) {
    for (const char* way : {"Exit clicked", "Esc", "close box", "Alt+E", "Tab to Exit, Space"})
      QTest::addRow("%s, %s", states[enters], way) << enters << QString(way);
  }
}

// Each state reached and left with the keyboard alone, through the whole
// program run, message loop included.
void MainWindowTest::endings() {
  QFETCH(int, enters);
  QFETCH(QString, way);
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  // The test builds its own objects instead of a Run, because app.run shows the window and drives
  // the message loop itself. The keys are sent from a timer that fires inside that loop.
  QtMainDialog dialog;
  FakeShell shell;
  shell.answers = {"/survey/line.raw"};
  Application app(dialog, shell, system);
  bool windowGoneInTime = false;
  QString failure;
  // A zero-interval timer fires once the loop is running, after the window has been shown.
  QTimer::singleShot(0, [&] {
    auto* window = static_cast<QWidget*>(dialog.mainWindow());
    // quit(99) ends the loop with a code other than 0, so the QCOMPARE against app.run's result
    // fails.
    if (!window || !QTest::qWaitForWindowActive(window)) return dialog.quit(99);
    auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
    };
    for (int i = 0; i < enters; ++i)
      key(Qt::Key_Return);  // "Open RAW", then "Split!!"
    // The state reached is checked: the dialog was asked once if Enter was pressed at all, and the
    // log exists only after the split.
    if (int(shell.requests.size()) != std::min(enters, 1) ||
        (enters == 2) != (system.exists("/survey/Pelk.log"))) {
      failure = "Enter did not reach the state";
    }
    if (way == "Exit clicked")
      QTest::mouseClick(window->findChild<QWidget*>("IDCANCEL"), Qt::LeftButton);
    if (way == "Esc") key(Qt::Key_Escape);
    if (way == "close box") window->windowHandle()->close();
    if (way == "Alt+E") key(Qt::Key_E, Qt::AltModifier);
    if (way == "Tab to Exit, Space") {
      // At most 8 Tabs. If the focus never reaches Exit, the loop still ends and Space goes to
      // whatever has the focus.
      for (int i = 0; i < 8 && QApplication::focusWidget()->objectName() != "IDCANCEL"; ++i)
        key(Qt::Key_Tab);
      key(Qt::Key_Space);
    }
    // qWaitFor processes events for up to 2000 ms. If the window is still there after that,
    // quit(98) ends the loop with a code that fails the comparison.
    windowGoneInTime = QTest::qWaitFor([&] { return !dialog.mainWindow(); }, 2000);
    if (!windowGoneInTime) dialog.quit(98);
  });
  // app.run must return 0 in every state and for every way of leaving.
  QCOMPARE(app.run(QtMainDialog::kShowNormal), 0);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  QVERIFY(windowGoneInTime);
  // No way of leaving, in any state, brings up the fatal box.
  QVERIFY(std::find(shell.events.begin(), shell.events.end(), "fatal box") == shell.events.end());
}

void MainWindowTest::readOnlyLogIsFatal() {
  FakeSystem system;
  system.addFile("/survey/line.raw", kWorkedExampleRaw);
  system.addFile("/survey/Pelk.log", "an old log\r\n").readOnly = true;
  Run run(system);
  QVERIFY(run.started);
  bool unitsOpenAtEnd = true;
  // onEnd runs when the program ends, so every listed unit is checked for being closed at that
  // moment, unit 100 included.
  run.shell.onEnd = [&] {
    const pelk::Engine& engine = run.app.engine();
    unitsOpenAtEnd = false;
    for (pelk::Unit unit : {pelk::kRawUnit, pelk::kDiscardUnit, pelk::kLogUnit, pelk::Unit(100)}) {
      unitsOpenAtEnd = unitsOpenAtEnd || engine.isOpen(unit);
    }
  };

  run.shell.answers = {"/survey/line.raw"};
  run.click("IDC_OPEN_RAW");
  run.click("IDC_SPLIT");

  // The events are exactly the file choice, the fatal box and the end, in that order, with nothing
  // between them.
  QCOMPARE(run.shell.events, (std::vector<std::string>{"choose", "fatal box", "end"}));
  // The first line of the fatal text names the error number, the unit and the path of the log.
  const std::string firstLine =
      "pelk: severe (47): write to READONLY file, unit 12, file /survey/Pelk.log\n";
  QCOMPARE(run.shell.fatalTexts.front().substr(0, firstLine.size()), firstLine);
  QCOMPARE(run.shell.endStatus, std::optional<int>(47));
  QVERIFY(!unitsOpenAtEnd);
  // The split stops after the first output's line, and no summary lines follow.
  QCOMPARE(run.lines(),
           (QStringList{"Open file OK!", "============", "split block(s) to file:CR100.raw"}));
  // The read-only log keeps its old content: nothing was appended to it.
  QCOMPARE(system.contentOf("/survey/Pelk.log"), std::string("an old log\r\n"));
}

void MainWindowTest::statusListShowsLinesAsAppended() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  const std::string a254(254, 'a');
  // These cases cover order kept, trailing blanks trimmed and leading ones kept, and text cut at
  // 255 characters. For example, 254 'a' followed by "  b" is cut to 254 'a' and one space, which
  // the trim then leaves as 254 'a'.
  const std::vector<std::pair<std::string, QString>> cases = {
      {"second", "second"},  // not sorted
      {"first", "first"},
      {"  leading stays, trailing goes   ", "  leading stays, trailing goes"},
      {"", ""},
      {"   ", ""},
      {std::string(300, 'x'), QString(255, 'x')},
      {a254 + "  b", QString::fromStdString(a254)},  // cut at 255, then trimmed
      {std::string(255, 'y'), QString(255, 'y')},
  };
  QStringList expected;
  for (const auto& [text, shown] : cases) {
    run.dialog.appendStatusLine(text);
    expected << shown;
  }
  QCOMPARE(run.lines(), expected);
}

void MainWindowTest::statusListNeitherScrollsNorReactsToSelection() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  QListWidget* list = run.list();
  for (int i = 0; i < 100; ++i)
    run.dialog.appendStatusLine("line " + std::to_string(i));
  QCoreApplication::processEvents();
  // 100 lines need a scroll bar, and appending them leaves it at the top, value 0.
  QVERIFY(list->verticalScrollBar()->maximum() > 0);
  QCOMPARE(list->verticalScrollBar()->value(), 0);

  QRect second = list->visualItemRect(list->item(1));
  // A click selects one line, but the double click that follows leaves the list at 100 lines and
  // asks nothing of the shell.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QCOMPARE(list->selectedItems().size(), 1);
  QCOMPARE(list->selectedItems().front()->text(), QString("line 1"));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QCOMPARE(list->count(), 100);
  QVERIFY(run.shell.events.empty());
  QVERIFY(run.dialog.mainWindow());
  QVERIFY(run.button("IDC_OPEN_RAW")->isEnabled());
}

namespace {

// A raw file of one head block for each line L01 to L`lines`: as many
// outputs.
std::string rawFileOfLines(int lines) {
  std::string raw;
  for (int line = 1; line <= lines; ++line) {
    std::string name = "L" + std::string(line < 10 ? "0" : "") + std::to_string(line) + "     ";
    raw += pelk::testing::headBlock(line, "CR", name);  // a line field of 8 characters
  }
  return raw;
}

// Whether `list` shows its line `row` whole.
bool shows(QListWidget* list, int row) {
  // A row counts as shown only when its whole rectangle lies inside the viewport. A row cut at the
  // edge does not count.
  return list->viewport()->rect().contains(list->visualItemRect(list->item(row)));
}

}  // namespace

void MainWindowTest::splitEndShowsTheLastLine_data() {
  QTest::addColumn<QString>("ending");
  QTest::addColumn<QString>("lastLine");
  // The 20 head blocks have no skip marks, so the summary ends with 0 discarded.
  QTest::newRow("summary") << "summary"
                           << "discarded 0 block(s).";
  // A file of one data block with no head block is refused at the split, with this line.
  QTest::newRow("refusal") << "refusal"
                           << "Require head block ,first!";
  QTest::newRow("fatal error") << "fatal"
                               << "split block(s) to file:CRL18.raw";
}

// However the split ends, the list then shows its last line, where the
// outcome stands: before the fatal box, too. While it appends, it stays
// where it is.
void MainWindowTest::splitEndShowsTheLastLine() {
  QFETCH(QString, ending);
  QFETCH(QString, lastLine);
  FakeSystem system;
  system.addFile("/survey/lines.raw",
                 ending == "refusal" ? pelk::testing::dataBlock(1) : rawFileOfLines(20));
  if (ending == "fatal") system.addFile("/survey/CRL18.raw", "").readOnly = true;
  Run run(system);
  QVERIFY(run.started);
  QListWidget* list = run.list();
  // The refusal adds few lines, so 30 extra lines make the list longer than it has room for, as in
  // the other rows.
  if (ending == "refusal") {
    for (int i = 0; i < 30; ++i)
      run.dialog.appendStatusLine("line " + std::to_string(i));
  }
  run.shell.answers = {"/survey/lines.raw"};
  run.key(Qt::Key_Return);
  QCOMPARE(run.lines().last(), QString("Open file OK!"));

  QList<int> scrolledWhileAppending;
  // The scroll value is taken at each inserted row. All of them must be 0, so the list stays at
  // the top while the split appends.
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted,
                   [&] { scrolledWhileAppending << list->verticalScrollBar()->value(); });
  bool lastShownAtEnd = false;
  bool firstShownAtEnd = true;
  // onEnd records whether the last line and the first line are shown. When the split ends fatally,
  // this happens before the program ends.
  run.shell.onEnd = [&] {
    lastShownAtEnd = shows(list, list->count() - 1);
    firstShownAtEnd = shows(list, 0);
  };
  run.key(Qt::Key_Return);
  // Only the fatal ending ends the program, so for the other two endings onEnd is called by hand
  // once the split has returned.
  if (ending != "fatal") run.shell.onEnd();

  QCOMPARE(run.lines().last(), lastLine);
  QCOMPARE(scrolledWhileAppending, QList<int>(scrolledWhileAppending.size(), 0));
  QVERIFY(lastShownAtEnd);
  QVERIFY(!firstShownAtEnd);  // more lines than the list has room for
  QCOMPARE(run.shell.endStatus.has_value(), ending == "fatal");
}

// A split that lasts: the window goes on painting what is damaged while
// the split runs, the wait cursor is up and "Split!!" shows disabled; a
// click that a timer delivers meanwhile runs only afterwards.
void MainWindowTest::longSplitPaintsUnderTheWaitCursorAndRunsNoClick() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString rawPath = folder.filePath("long.raw");
  QFile raw(rawPath);
  QVERIFY(raw.open(QIODevice::WriteOnly));
  const int kBlocks = 30000;  // 45 MB
  // The file is written 1000 blocks at a time, thirty chunks in all, so the text is never held in
  // memory at once. Passing `first` keeps the block numbers continuous across chunks.
  for (int first = 1; first <= kBlocks; first += 1000)
    raw.write(QByteArray::fromStdString(pelk::testing::largeSurveyBlocks(first, 1000)));
  raw.close();

  Run run(pelk::platformSystem());
  QVERIFY(run.started);
  run.shell.answers = {rawPath.toStdString()};
  run.key(Qt::Key_Return);
  QCOMPARE(run.lines(), QStringList{"Open file OK!"});

  struct Watch : QObject {
    std::function<void()> onPaint;
    // The filter only watches paint events on the list's viewport. Returning false lets each paint
    // go through as usual.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) onPaint();
      return false;
    }
  } watch;
  int paintsWhileBusy = 0;
  bool splitLookedEnabled = false;
  std::size_t urlsWhileBusy = 0;
  // Paints after the last output file's line: no repaintMainWindow then,
  // only the split's own pauses for painting.
  const QString startCaption = run.window()->windowTitle();
  QStringList captionsWhileBusy;  // each different one once
  watch.onPaint = [&] {
    // Only paints made under the wait cursor count, since those are the ones that happen during
    // the split.
    if (!run.busy()) return;
    QString caption = run.window()->windowTitle();
    // A caption is added only when it differs from the last one recorded, so each percentage
    // appears once.
    if (captionsWhileBusy.isEmpty() || captionsWhileBusy.last() != caption)
      captionsWhileBusy << caption;
    // 2 + 15 lines means "Open file OK!", the separator and one line for each output. Only paints
    // after all of these count.
    if (run.lines().size() < 2 + pelk::testing::kLargeSurveyOutputs) return;
    ++paintsWhileBusy;
    // Checking on every counted paint means "Split!!" must never look enabled at any point during
    // the split.
    splitLookedEnabled = splitLookedEnabled || run.button("IDC_SPLIT")->isEnabled();
    urlsWhileBusy = std::max(urlsWhileBusy, run.shell.urls.size());
  };
  run.list()->viewport()->installEventFilter(&watch);
  bool timerFiredWhileBusy = false;
  // The timer fires during the split, as the busy flag it records shows. The home page it clicks
  // for must open only after the split ends.
  QTimer::singleShot(0, [&] {
    timerFiredWhileBusy = run.busy();
    run.button("IDC_HOMEPAGE")->click();
  });
  // As a window moved over the list would, again and again.
  QTimer damage;
  // Marking the viewport dirty every 20 ms keeps asking for paints that the split has to let
  // through.
  QObject::connect(&damage, &QTimer::timeout, [&] { run.list()->viewport()->update(); });
  damage.start(20);

  run.key(Qt::Key_Return);
  // 21 lines: the open line, the separator, 15 output lines, and the four closing lines: a
  // separator and the found, copied and discarded counts.
  QCOMPARE(run.lines().size(), 1 + 1 + pelk::testing::kLargeSurveyOutputs + 4);
  QVERIFY(timerFiredWhileBusy);
  QCOMPARE(urlsWhileBusy, std::size_t(0));
  QCOMPARE(run.shell.urls.size(), std::size_t(1));  // after the split
  // At least 3 paints happened during the split after the last output line, so the window kept
  // painting while it worked.
  QVERIFY2(paintsWhileBusy >= 3, qPrintable(QString::number(paintsWhileBusy)));
  QVERIFY(!splitLookedEnabled);
  QVERIFY(!run.busy());
  QVERIFY(!run.button("IDC_SPLIT")->isEnabled());

  // The caption counted up the part of the file read, and is as it was.
  QCOMPARE(run.window()->windowTitle(), startCaption);
  // A progress caption reads "N% - " followed by the starting caption, with the caption escaped so
  // its characters match literally.
  const QRegularExpression progress("^(\\d+)% - " + QRegularExpression::escape(startCaption) + "$");
  int lastPercent = -1;
  int shown = 0;
  for (const QString& caption : captionsWhileBusy) {
    QRegularExpressionMatch match = progress.match(caption);
    if (!match.hasMatch()) continue;
    int percent = match.captured(1).toInt();
    // The percentages strictly rise and never exceed 100. The failure message prints all recorded
    // captions.
    QVERIFY2(percent > lastPercent && percent <= 100, qPrintable(captionsWhileBusy.join(" | ")));
    lastPercent = percent;
    ++shown;
  }
  // At least two different percentages were shown while the split ran.
  QVERIFY2(shown >= 2, qPrintable(captionsWhileBusy.join(" | ")));
}

// Run also with QT_SCALE_FACTOR=1.5 (CMakeLists.txt): every side of the
// list's frame shows, a scrolled list's too.
void MainWindowTest::statusListFrameIsWhole() {
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  for (int lines : {0, 100}) {
    for (int i = 0; i < lines; ++i)
      run.dialog.appendStatusLine("line " + std::to_string(i));
    // A repaint is forced before the window is grabbed, so the picture shows the lines just
    // appended.
    run.dialog.repaintMainWindow();
    QImage picture = run.window()->grab().toImage();
    // The grab is in device pixels, so widget coordinates are scaled by the ratio. At 1.5, a left
    // edge at x 10 is looked for near pixel 15.
    const qreal ratio = picture.devicePixelRatio();
    const QRect list = run.list()->geometry();
    // A dark pixel, grey below 200, found within 3 pixels of `from` along `step` counts as the
    // frame's edge there.
    auto frameAt = [&](QPoint from, QPoint step) {  // a dark pixel near `from`
      for (int i = -3; i <= 3; ++i) {
        QPoint at = from + i * step;
        if (picture.rect().contains(at) && qGray(picture.pixel(at)) < 200) return true;
      }
      return false;
    };
    QPoint middle = list.center() * ratio;
    QPoint x(1, 0), y(0, 1);
    QVERIFY2(frameAt(QPoint(qRound(list.left() * ratio), middle.y()), x), "left");
    // The right edge is the pixel just inside (right + 1) times the ratio, and the bottom edge is
    // found the same way.
    QVERIFY2(frameAt(QPoint(qRound((list.right() + 1) * ratio) - 1, middle.y()), x), "right");
    QVERIFY2(frameAt(QPoint(middle.x(), qRound(list.top() * ratio)), y), "top");
    QVERIFY2(frameAt(QPoint(middle.x(), qRound((list.bottom() + 1) * ratio) - 1), y), "bottom");
  }
}

// The dialog's face, SimSun, as a Chinese desktop has it: a Song-style
// face whose underline lies below its descent.
void MainWindowTest::altUnderlinesShowWithASongFont() {
  const QString song = "AR PL UMing CN";  // Debian's fonts-arphic-uming
  const QString face = QString::fromUtf8(kMainDialog.fontFace);
  // The template's face is substituted by the Song face. The scope guard removes the substitution
  // when the test returns, so later tests get their fonts back.
  QFont::insertSubstitution(face, song);
  auto restore = qScopeGuard([&] { QFont::removeSubstitutions(face); });
  FakeSystem system;
  Run run(system);
  QVERIFY(run.started);
  // The test is skipped unless the window really ended up with the Song face.
  if (QFontInfo(run.window()->font()).family() != song) QSKIP("no Song-style face installed");

  for (const char* name : {"IDC_SAVE_SYNC", "IDC_SAVE_SKIP", "IDC_SAVE_LOG"}) {
    QCheckBox* box = run.box(name);
    const QString caption = box->text();
    QImage withUnderline = box->grab().toImage();
    // Dropping the '&' removes the underline of the mnemonic letter. The pictures must then
    // differ, so the underline shows with the Song face, and setText puts the caption back
    // afterwards.
    box->setText(QString(caption).remove('&'));
    QImage without = box->grab().toImage();
    box->setText(caption);
    QVERIFY2(withUnderline != without, name);
  }
}

// QTEST_MAIN builds the QApplication that every Run needs and runs the slots. Q_OBJECT in this
// .cpp requires the moc file included after it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
