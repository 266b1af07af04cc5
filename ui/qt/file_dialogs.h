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
}  // namespace pelk::ui::qt
