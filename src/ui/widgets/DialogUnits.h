#pragma once

#include <QFont>
#include <QRect>
#include <cmath>

namespace buzzui {

// The pages are laid out in dialog units of an 8 pt dialog font. One fixed
// mapping for every template: 1.5 px across and 1.625 px down per unit. Edges
// are rounded, not sizes, so controls that touch in units still touch in pixels.
inline int duX(double x) {
  return static_cast<int>(std::lround(x * 1.5));
}
inline int duY(double y) {
  return static_cast<int>(std::lround(y * 1.625));
}

inline QRect duRect(int x, int y, int w, int h) {
  const int left = duX(x), top = duY(y);
  return QRect(left, top, duX(x + w) - left, duY(y + h) - top);
}

// The font the units are measured in: 8 pt of a plain sans face, 11 px.
inline QFont dialogFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  return f;
}

}  // namespace buzzui
