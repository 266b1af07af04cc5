// Dialog units to pixels, as the Windows dialog manager converts a dialog
// template: x by a quarter of the dialog font's average character width,
// y by an eighth of the font's height (with room for its underline), each
// rounded to the nearest pixel.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace pelk::ui::qt {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  QRect rect(int x, int y, int width, int height) const;
  QSize size(int width, int height) const;

 private:
  int pixelsX(int units) const;
  int pixelsY(int units) const;

  int baseX_;
  int baseY_;
};

}  // namespace pelk::ui::qt
