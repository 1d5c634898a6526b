/*
 * Encodes a text as a QR code and paints it as filled squares. setText does the encoding once and
 * keeps the result in width_ and dark_, which paintEvent scales to the widget's current size at
 * each repaint. A width_ of 0 means there is no code, and then only the white square is painted.
 */
#include "lan/QrCodeWidget.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>

#include "widgets/DrawnTextAccessible.h"

namespace {

constexpr int kQuietZone = 4;

}  // namespace

QrCodeWidget::QrCodeWidget(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 160);
  DrawnTextAccessible::install();
}

void QrCodeWidget::setText(const QString& text) {
  text_ = text;
  width_ = 0;
  dark_.clear();
  const QByteArray utf8 = text.toUtf8();
  if (!utf8.isEmpty()) {
    // Version 0 lets libqrencode pick the smallest symbol that holds the text. The result is null
    // when encoding fails, so width_ stays 0.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (code) {
      width_ = code->width;
      dark_.resize(width_ * width_);
      // Bit 0 of each byte is the module's colour: 1 dark.
      for (int i = 0; i < width_ * width_; ++i) dark_[i] = (code->data[i] & 1) != 0;
    }
  }
  updateGeometry();
  update();
  DrawnTextAccessible::textChanged(this);
}

QSize QrCodeWidget::sizeHint() const {
  return {220, 220};
}

void QrCodeWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int side = std::min(width(), height());
  p.fillRect(QRect(0, 0, side, side), Qt::white);
  if (width_ == 0) return;
  const int total = width_ + 2 * kQuietZone;
  // Whole pixels per module keep the squares sharp for a phone's camera.
  const int unit = std::max(1, side / total);
  // With side 220 and 25 modules, total is 33, unit 6 and origin 11 + 24 = 35.
  const int origin = (side - unit * total) / 2 + unit * kQuietZone;
  for (int y = 0; y < width_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (dark(x, y)) p.fillRect(origin + x * unit, origin + y * unit, unit, unit, Qt::black);
    }
  }
}
