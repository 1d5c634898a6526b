#pragma once

#include <QAccessible>
#include <QString>

// A widget that paints its own text says here what it shows, so assistive
// technology reads it as it reads a QLabel's text (DrawnTextAccessible is the
// widget's accessible face; its constructor calls DrawnTextAccessible::install
// and each change of what it shows DrawnTextAccessible::textChanged).
class DrawnText {
 public:
  virtual ~DrawnText() = default;
  // What the widget shows now, whole and as plain text, its parts a line each
  // ('\n' between them); empty while it shows nothing.
  virtual QString drawnText() const = 0;
  // A label's read-only text unless the widget says otherwise (an image of
  // text, as a QR code: QAccessible::Graphic).
  virtual QAccessible::Role drawnRole() const { return QAccessible::StaticText; }

 protected:
  DrawnText() = default;
  DrawnText(const DrawnText&) = default;
  DrawnText& operator=(const DrawnText&) = default;
};
