#include "file_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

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

}  // namespace pelk::ui::qt
