#include "widgets/DisplayLabel.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "widgets/DrawnTextAccessible.h"

DisplayLabel::DisplayLabel(QWidget* parent) : QLabel(parent) {
  init();
}

DisplayLabel::DisplayLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  init();
}

void DisplayLabel::init() {
  // Starts in the system's window-text colour and default GUI font.
  colour_ = QApplication::palette().color(QPalette::WindowText);
  font_ = QApplication::font();
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  // QLabel::setText tells assistive technology of each new text.
  DrawnTextAccessible::install();
}

void DisplayLabel::ShowText(const QString& text) {
  // Hiding first makes the page repaint the area under the old text, which a
  // label without a background cannot erase itself.
  hide();
  setText(text);
  show();
  redrawNow();
}

void DisplayLabel::SetTextColour(const QColor& colour) {
  colour_ = colour;
  redrawNow();
}

void DisplayLabel::SetBold(bool bold) {
  font_.setWeight(bold ? QFont::Bold : QFont::Normal);
  redrawNow();
}

void DisplayLabel::SetCharHeight(int pixels) {
  font_.setPixelSize(pixels > 0 ? pixels : 1);
  redrawNow();
}

void DisplayLabel::SetFace(const QString& face) {
  font_.setFamily(face);
  redrawNow();
}

void DisplayLabel::redrawNow() {
  if (isVisible()) repaint();
}

buzzui::FittedText DisplayLabel::fitted() const {
  return buzzui::fitText(font_, text(), rect(), alignment(), kMinPixels);
}

void DisplayLabel::paintEvent(QPaintEvent*) {
  const buzzui::FittedText f = fitted();
  QPainter painter(this);
  painter.setFont(f.font);
  painter.setPen(colour_);
  painter.drawText(rect(), static_cast<int>(alignment()), f.text);
}

DisplayLabel* DisplayLabel::create(QWidget* parent, const char* name, const QString& text, QRect r,
                                   bool wrap) {
  auto* l = new DisplayLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(r);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(wrap);
  return l;
}
