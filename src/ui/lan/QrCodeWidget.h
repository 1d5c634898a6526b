#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include "widgets/DrawnText.h"

// A QR code of one text (the address phones open), drawn square by square
// with the four-module quiet zone readers need, black on white, as large as
// the widget allows. Encoded with libqrencode at error correction level M.
// Assistive technology reads it as an image named by the text it encodes.
class QrCodeWidget : public QWidget, public DrawnText {
  Q_OBJECT
 public:
  explicit QrCodeWidget(QWidget* parent = nullptr);

  // Empty text, or one too long for a QR code, draws nothing.
  void setText(const QString& text);
  const QString& text() const { return text_; }
  // Modules per side without the quiet zone; 0 when there is no code.
  int modules() const { return width_; }
  bool dark(int x, int y) const { return dark_[y * width_ + x]; }

  QSize sizeHint() const override;
  // DrawnText: the text while a code is drawn.
  QString drawnText() const override { return width_ > 0 ? text_ : QString(); }
  QAccessible::Role drawnRole() const override { return QAccessible::Graphic; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int width_ = 0;
  QVector<bool> dark_;
};
