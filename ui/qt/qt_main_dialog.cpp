#include "qt_main_dialog.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QEventLoop>
#include <QIcon>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <vector>

#include "dialog_units.h"
#include "qt_text.h"

namespace pelk::ui::qt {

namespace {

const char kControlIdProperty[] = "controlId";
const char* const kIconFiles[] = {":/pelk/icons/pelk-256.png", ":/pelk/icons/pelk-48.png",
                                  ":/pelk/icons/pelk-24.png"};

// A check box that takes clicks on its whole rectangle, as the template's
// control does, not only on its mark and text.
class CheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The status list. Qt rounds a child's position and its size to device
// pixels one by one, so at a fractional scale (150 %) the list's viewport
// or scroll bar can cover the column of pixels where the list drew its
// frame. A copy of the frame lies over them, drawn last; it takes no input.
class StatusListBox : public QListWidget {
 public:
  explicit StatusListBox(QWidget* parent) : QListWidget(parent), border_(new QFrame(this)) {
    border_->setFrameShape(frameShape());
    border_->setFrameShadow(frameShadow());
    border_->setAttribute(Qt::WA_TransparentForMouseEvents);
    border_->setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QListWidget::resizeEvent(event);
    border_->setGeometry(rect());
    border_->raise();
  }
  // The scroll bar comes up above everything else when it appears.
  void updateGeometries() override {
    QListWidget::updateGeometries();
    border_->raise();
  }

 private:
  QFrame* border_;
};

QFont dialogFont() {
  QFont font(QString::fromUtf8(kMainDialog.fontFace));
  font.setPointSize(kMainDialog.fontPointSize);
  return font;
}

// The local files among dropped URLs; a drop that holds anything else
// (a web address, text) is no drop of files.
std::vector<std::string> droppedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths.push_back(toFileName(url.toLocalFile()));
  }
  return paths;
}

// Tells screen readers of the line just appended to `list`: the new child,
// whose name is the line, as an object created inside the list.
void announceLastLine(QListWidget* list) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent created(list, QAccessible::ObjectCreated);
  created.setChild(list->count() - 1);
  QAccessible::updateAccessibility(&created);
}

// What the user does with keys, mouse, pen and fingers, and the close box.
// The shortcuts Qt finds for dropped keys come as Shortcut events of its own.
bool isUserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::Shortcut:
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return event->spontaneous();
    default:
      return false;
  }
}

// Swallows every piece of user input delivered while it is installed on the
// application.
class InputDrop : public QObject {
 public:
  InputDrop() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override { return isUserInput(event); }
};

}  // namespace

// The top-level window. Esc and the close box (and so Alt+F4) end up in
// reject(), which issues the "Exit" command instead of hiding the dialog.
// Files dropped onto it go to `onDrop`.
class DialogWindow : public QDialog {
 public:
  DialogWindow(std::function<void()> onCancel,
               std::function<void(const std::vector<std::string>&)> onDrop)
      : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint),
        onCancel_(std::move(onCancel)),
        onDrop_(std::move(onDrop)) {
    setAcceptDrops(true);
  }

  void reject() override { onCancel_(); }

  // Centres the whole window, frame included, in the screen's work area.
  void centre() {
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(screen()->availableGeometry().center());
    move(outer.topLeft());  // a window's position is its frame's
    centredWithFrame_ = !frame.isNull();
  }

 protected:
  // A window manager tells the frame's size only once the window is on
  // screen; the window is then centred again, frame and all.
  void moveEvent(QMoveEvent* event) override {
    QDialog::moveEvent(event);
    if (!centredWithFrame_ && windowHandle() && !windowHandle()->frameMargins().isNull()) {
      centre();
    }
  }

  // Every drop of local files is taken, so that a refused one is told why.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
  }
  // The drop is handled once the source has heard that it was taken: the
  // handler may show a box, and the source would wait for it.
  void dropEvent(QDropEvent* event) override {
    std::vector<std::string> paths = droppedFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        this, [this, paths] { onDrop_(paths); }, Qt::QueuedConnection);
  }

 private:
  std::function<void()> onCancel_;
  std::function<void(const std::vector<std::string>&)> onDrop_;
  bool centredWithFrame_ = false;
};

QtMainDialog::QtMainDialog() = default;

QtMainDialog::~QtMainDialog() {
  release();
}

bool QtMainDialog::init(int templateId) {
  if (!table_.load(templateId)) return false;
  table_.setCloseAction([this] { destroyWindow(); });
  return true;
}

bool QtMainDialog::showModeless(int /*showMode*/) {
  if (table_.controls().empty() || window_) return false;
  createWindow();
  reportDialogEvent(DialogEvent::kCreated);
  window_->show();
  return true;
}

void QtMainDialog::createWindow() {
  window_ = std::make_unique<DialogWindow>(
      [this] { onClicked(IDCANCEL_ID); },
      [this](const std::vector<std::string>& paths) { filesDropped(paths); });
  window_->setWindowTitle(QString::fromUtf8(mainDialogCaption()));
  window_->setFont(dialogFont());
  DialogUnits units(window_->font());
  window_->setFixedSize(units.size(kMainDialog.width, kMainDialog.height));

  // Created in template order, which makes it the Tab order too.
  QWidget* firstTabStop = nullptr;
  for (const ControlState& state : table_.controls()) {
    const ControlTemplate& control = *state.control;
    QWidget* widget = createControl(state);
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setProperty(kControlIdProperty, control.id);
    widget->setGeometry(units.rect(control.x, control.y, control.width, control.height));
    widget->setEnabled(state.enabled);
    bool tabStop = (control.style & kStyleTabStop) != 0;
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (tabStop && state.enabled && !firstTabStop) firstTabStop = widget;
  }
  if (firstTabStop) firstTabStop->setFocus();

  window_->centre();
}

QWidget* QtMainDialog::createControl(const ControlState& state) {
  const ControlTemplate& control = *state.control;
  const int id = control.id;
  QString caption = control.caption ? QString::fromUtf8(control.caption) : QString();
  switch (control.kind) {
    case ControlKind::kDefaultPushButton:
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(caption, window_.get());
      button->setDefault(control.kind == ControlKind::kDefaultPushButton);
      QObject::connect(button, &QPushButton::clicked, [this, id] { onClicked(id); });
      return button;
    }
    case ControlKind::kAutoCheckBox: {
      auto* box = new CheckBox(caption, window_.get());
      box->setChecked(state.checked);
      QObject::connect(box, &QCheckBox::clicked, [this, id] { onClicked(id); });
      return box;
    }
    case ControlKind::kListBox:
      break;
  }
  auto* list = new StatusListBox(window_.get());
  list->setAccessibleName(QString::fromUtf8(kStatusListName));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setTextElideMode(Qt::ElideNone);  // a long line is cut at the border, not shortened
  list->setUniformItemSizes(true);
  for (const std::string& line : state.lines)
    list->addItem(toQString(line));
  return list;
}

void QtMainDialog::onClicked(int controlId) {
  table_.click(controlId);
}

void QtMainDialog::destroyWindow() {
  if (!window_ || destroyed_) return;
  // The widgets stay allocated: this runs inside their own signal handlers.
  destroyed_ = true;
  window_->hide();
  reportDialogEvent(DialogEvent::kDestroyed);
}

bool QtMainDialog::setControlEnabled(int controlId, bool enabled) {
  if (!table_.find(controlId)) return false;
  QWidget* focused = mainWindow() ? window_->focusWidget() : nullptr;
  int focusedId = focused ? focused->property(kControlIdProperty).toInt() : kNoControl;
  FocusMove move = table_.setEnabled(controlId, enabled, focusedId);
  QWidget* widget = control(controlId);
  if (!widget) return true;
  // Before Qt would hand the focus to the next control in Tab order.
  if (move.defaultButton != kNoControl) makeDefault(move.defaultButton);
  if (move.focus != kNoControl) control(move.focus)->setFocus(Qt::OtherFocusReason);
  widget->setEnabled(enabled);
  return true;
}

void QtMainDialog::makeDefault(int controlId) {
  // The dialog's Enter presses its one default button even while the
  // focus is on a check box; a disabled default takes no Enter at all.
  for (QPushButton* button : window_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    button->setDefault(button->property(kControlIdProperty).toInt() == controlId);
  }
}

void QtMainDialog::setBusy(bool busy) {
  if (!mainWindow()) return;
  if (busy) {
    window_->setCursor(Qt::WaitCursor);
  } else {
    window_->unsetCursor();
  }
}

void QtMainDialog::paintPending() {
  // Expose and update events, the list's layout and the like; key presses,
  // mouse clicks and the close box stay queued until the split ends, which
  // drops them. A click that a timer would still deliver waits in the
  // control table until the split has ended.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtMainDialog::dropPendingInput() {
  // The pauses for painting left the user's input in Qt's queues. Woken, the
  // event loop hands it all out, here into a filter that drops it.
  InputDrop drop;
  QCoreApplication::eventDispatcher()->wakeUp();
  QCoreApplication::processEvents();
}

void QtMainDialog::showLastStatusLine() {
  auto* list = qobject_cast<QListWidget*>(control(IDC_STATUS_LIST));
  if (list && list->count() > 0) list->scrollToItem(list->item(list->count() - 1));
}

void QtMainDialog::showProgress(int /*percent*/, const std::string& caption) {
  // Linux desktops have no common progress on a window's task button.
  if (mainWindow()) window_->setWindowTitle(QString::fromUtf8(caption));
}

void QtMainDialog::setWindowIcons() {
  if (!mainWindow()) return;
  QIcon icon;
  for (const char* file : kIconFiles)
    icon.addFile(QString::fromLatin1(file));
  window_->setWindowIcon(icon);
}

int QtMainDialog::runMessageLoop() {
  if (!quitPosted_) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  quitPosted_ = false;
  return exitCode_;
}

void QtMainDialog::quit(int exitCode) {
  // Like a posted quit message: a loop that starts later ends at once.
  quitPosted_ = true;
  exitCode_ = exitCode;
  if (loop_) loop_->exit(exitCode);
}

void QtMainDialog::release() {
  window_.reset();
  destroyed_ = false;
  clearControls();
}

WindowHandle QtMainDialog::mainWindow() const {
  return destroyed_ ? nullptr : window_.get();
}

QWidget* QtMainDialog::control(int controlId) const {
  if (!mainWindow()) return nullptr;
  for (QWidget* widget : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (widget->property(kControlIdProperty).toInt() == controlId) return widget;
  }
  return nullptr;
}

void QtMainDialog::appendStatusLine(const std::string& text) {
  std::string line = table_.appendStatusLine(text);
  if (auto* list = qobject_cast<QListWidget*>(control(IDC_STATUS_LIST))) {
    list->addItem(toQString(line));
    announceLastLine(list);
  }
}

void QtMainDialog::repaintMainWindow() {
  if (!mainWindow()) return;
  // The list lays out new lines only when control returns to the event
  // loop, which a running split does not do.
  if (auto* list = qobject_cast<QListWidget*>(control(IDC_STATUS_LIST))) list->doItemsLayout();
  window_->repaint();
}

}  // namespace pelk::ui::qt
