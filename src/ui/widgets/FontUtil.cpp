#include "widgets/FontUtil.h"

#include <QFontMetrics>
#include <QStringList>

namespace buzzui {

QFont cellHeightFont(const QString& face, int cellHeight, QFont::Weight weight) {
  QFont font(face);
  font.setWeight(weight);
  int px = cellHeight > 1 ? cellHeight : 1;
  font.setPixelSize(px);
  // Line height grows about linearly with the pixel size; one proportional
  // guess and a short walk down settles it.
  const int measured = QFontMetrics(font).height();
  if (measured > cellHeight && measured > 0) {
    px = std::max(1, cellHeight * px / measured);
    font.setPixelSize(px);
  }
  while (px > 1 && QFontMetrics(font).height() > cellHeight) font.setPixelSize(--px);
  return font;
}

void installFontSubstitutions() {
  QFont::insertSubstitutions("Tahoma", {"Liberation Sans", "Arimo", "Arial"});
}

}  // namespace buzzui
