// Text between the engine (bytes in the locale's encoding, file names as
// the file system has them) and Qt.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace pelk::ui::qt {

inline QString toQString(const std::string& text) {
  return QString::fromLocal8Bit(text);
}

inline std::string toFileName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace pelk::ui::qt
