/*
 * Paints a label's text itself, with a colour and font held in its own fields. The setters change
 * a field and ask for an immediate redraw; paintEvent then has fitted() work out the font and text
 * afresh from the current text, size and alignment. The stored font is thus the upper limit and is
 * not itself shrunk by fitting.
 */
#include "widgets/CDisplayLabel.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

CDisplayLabel::CDisplayLabel(QWidget* parent) : QLabel(parent) {
  init();
}

CDisplayLabel::CDisplayLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  init();
}

void CDisplayLabel::init() {
  // Starts in the system's window-text colour and default GUI font.
  colour_ = QApplication::palette().color(QPalette::WindowText);
  font_ = QApplication::font();
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

void CDisplayLabel::ShowText(const QString& text) {
  // Hiding first makes the page repaint the area under the old text, which a
  // label without a background cannot erase itself.
  hide();
  setText(text);
  show();
  redrawNow();
}

void CDisplayLabel::SetTextColour(const QColor& colour) {
  colour_ = colour;
  redrawNow();
}

void CDisplayLabel::SetBold(bool bold) {
  font_.setWeight(bold ? QFont::Bold : QFont::Normal);
  redrawNow();
}

void CDisplayLabel::SetCharHeight(int pixels) {
  // Qt refuses a pixel size of zero or less, so such a height becomes 1.
  font_.setPixelSize(pixels > 0 ? pixels : 1);
  redrawNow();
}

void CDisplayLabel::SetFace(const QString& face) {
  font_.setFamily(face);
  redrawNow();
}

void CDisplayLabel::redrawNow() {
  // repaint() draws at once rather than waiting for the event loop; a hidden label picks up the
  // new fields when it is next painted.
  if (isVisible()) repaint();
}

buzzui::FittedText CDisplayLabel::fitted() const {
  return buzzui::fitText(font_, text(), rect(), alignment(), kMinPixels);
}

void CDisplayLabel::paintEvent(QPaintEvent*) {
  const buzzui::FittedText f = fitted();
  QPainter painter(this);
  painter.setFont(f.font);
  painter.setPen(colour_);
  painter.drawText(rect(), static_cast<int>(alignment()), f.text);
}

CDisplayLabel* CDisplayLabel::create(QWidget* parent, const char* name, const QString& text,
                                     QRect r, bool wrap) {
  auto* l = new CDisplayLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(r);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(wrap);
  return l;
}
