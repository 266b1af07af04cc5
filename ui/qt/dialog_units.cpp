#include "dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace pelk::ui::qt {

namespace {

// The average width is taken over the 52 letters, rounded, like the
// dialog manager's base unit.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = 52;

int mulDivRounded(int value, int numerator, int denominator) {
  return (value * numerator + denominator / 2) / denominator;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  int width = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
  baseX_ = (width + kAlphabetLength / 2) / kAlphabetLength;
  // Song-style faces draw the underline below their own descent; without
  // room for it the Alt letters of the 10-unit check boxes lose theirs.
  baseY_ =
      std::max(metrics.height(), metrics.ascent() + metrics.underlinePos() + metrics.lineWidth());
}

int DialogUnits::pixelsX(int units) const {
  return mulDivRounded(units, baseX_, 4);
}

int DialogUnits::pixelsY(int units) const {
  return mulDivRounded(units, baseY_, 8);
}

QRect DialogUnits::rect(int x, int y, int width, int height) const {
  return QRect(pixelsX(x), pixelsY(y), pixelsX(width), pixelsY(height));
}

QSize DialogUnits::size(int width, int height) const {
  return QSize(pixelsX(width), pixelsY(height));
}

}  // namespace pelk::ui::qt
