// Qt's file dialogs as the window asks with them, made to answer what the
// user typed into the name box, whatever the dialog shows or had selected.
#pragma once

#include <QString>

class QWidget;

namespace pelk::ui::qt {

// The modal file-open dialog: one existing file under `filter` ("Name
// (*.raw)"), `initialName` chosen at first when not empty. True with
// `*file` set when the user chose one; false on cancel.
bool askForFile(QWidget* owner, const QString& title, const QString& filter,
                const QString& initialName, QString* file);

// The modal folder dialog, Qt's own, which offers "Create New Folder". True
// with `*folder` set to an absolute path when the user chose a folder: the
// one typed into the name box (relative to the folder shown, "~" for the
// home folder, with or without a final separator), which may not be there
// yet; without a typed name the folder selected in the list, or else the
// folder shown. False on cancel.
bool askForFolder(QWidget* owner, const QString& title, QString* folder);

}  // namespace pelk::ui::qt
