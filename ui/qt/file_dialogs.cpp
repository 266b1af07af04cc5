#include "file_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace pelk::ui::qt {

namespace {

// QFileDialog answers the rows selected in its list before the name typed.
// While a path is typed it selects each folder that the text names on the
// way, and does not always take the selection back: typing /data/w/out
// while the dialog shows /data/w (a name of one letter, in one stroke) left
// /data/w selected beside /data/w/out, and the dialog answered both. The
// name box is what the user sees and means.
class TypedPathDialog : public QFileDialog {
 public:
  TypedPathDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {}

 protected:
  QLineEdit* nameBox() const { return findChild<QLineEdit*>("fileNameEdit"); }
  QString typed() const { return nameBox() ? nameBox()->text() : QString(); }

  QItemSelectionModel* listSelection() const {
    auto* list = findChild<QListView*>("listView");
    return list ? list->selectionModel() : nullptr;
  }

  // The list of completions may be open, holding the keyboard: it lets go
  // before the dialog goes, or the window's next key would go to it.
  void closeCompletions() {
    if (QLineEdit* box = nameBox(); box && box->completer()) box->completer()->popup()->hide();
  }
};

class OpenFileDialog : public TypedPathDialog {
 public:
  using TypedPathDialog::TypedPathDialog;

 protected:
  void accept() override {
    if (!typed().isEmpty() && listSelection()) listSelection()->clearSelection();
    closeCompletions();
    QFileDialog::accept();
  }
};

// A folder not there yet is an answer too: the window makes it, where
// QFileDialog would refuse it.
class FolderDialog : public TypedPathDialog {
 public:
  FolderDialog(QWidget* owner, const QString& title) : TypedPathDialog(owner, title) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    // Qt enables its "Choose" button for an existing folder only.
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* choose = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (QLineEdit* box = nameBox(); box && choose) {
      connect(box, &QLineEdit::textChanged, choose, [choose](const QString& text) {
        if (!text.isEmpty()) choose->setEnabled(true);
      });
    }
  }

  const QString& chosen() const { return chosen_; }

 protected:
  void accept() override {
    // The name box's Enter and the default button may both end here.
    if (!isVisible()) return;
    QString name = typed();
    if (name == QLatin1String("..")) {  // Qt's way up, kept
      setDirectory(directory().absoluteFilePath(name));
      nameBox()->clear();
      return;
    }
    // Blanks alone name no folder anybody means.
    chosen_ = name.trimmed().isEmpty() ? selectedFolder() : typedFolder(name);
    closeCompletions();
    QDialog::accept();
  }

 private:
  QString typedFolder(QString name) const {
    if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/"))) {
      name.replace(0, 1, QDir::homePath());
    }
    return QDir::cleanPath(directory().absoluteFilePath(QDir::fromNativeSeparators(name)));
  }

  QString selectedFolder() const {
    QModelIndexList rows = listSelection() ? listSelection()->selectedRows() : QModelIndexList();
    if (rows.size() == 1) return rows.front().data(QFileSystemModel::FilePathRole).toString();
    return directory().absolutePath();
  }

  QString chosen_;
};

}  // namespace

bool askForFile(QWidget* owner, const QString& title, const QString& filter,
                const QString& initialName, QString* file) {
  OpenFileDialog dialog(owner, title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(QString());
  if (!initialName.isEmpty()) dialog.selectFile(initialName);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.size() != 1) return false;
  *file = files.front();
  return true;
}

bool askForFolder(QWidget* owner, const QString& title, QString* folder) {
  FolderDialog dialog(owner, title);
  if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return false;
  *folder = dialog.chosen();
  return true;
}

}  // namespace pelk::ui::qt
