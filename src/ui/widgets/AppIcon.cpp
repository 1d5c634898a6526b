/*
 * Paints one picture at 16, 32 and 48 pixels into a single QIcon, from which Qt picks a size to
 * suit.
 */
#include "widgets/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace buzzui {

QIcon appIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.62, s * 0.8, s * 0.3), s * 0.06, s * 0.06);
    p.setBrush(QColor(220, 0, 0));
    // Painted after the base, since it overlaps it between 0.62 and 0.74 of the height.
    p.drawEllipse(QRectF(s * 0.22, s * 0.18, s * 0.56, s * 0.56));
    p.setBrush(QColor(255, 120, 120));
    p.drawEllipse(QRectF(s * 0.34, s * 0.26, s * 0.18, s * 0.14));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace buzzui
