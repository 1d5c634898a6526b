#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRect>

#include "widgets/DrawnText.h"
#include "widgets/FitText.h"

// The label of the big displays (clock digits, status, answering team, colon).
// It keeps its own font and text colour, whatever the page gives it, and paints
// only its text: no background, so it stands on whatever lies beneath.
//
// The text is drawn on one line, whole: the character height it is given is
// the largest it uses, and a text too long for the label is drawn smaller
// until it fits, down to kMinPixels; only below that is its end elided.
//
// Assistive technology reads its text as it is drawn, character for character:
// not as a QLabel's, whose '&' would be taken for a shortcut mark and whose
// tags for markup.
class DisplayLabel : public QLabel, public DrawnText {
  Q_OBJECT
 public:
  explicit DisplayLabel(QWidget* parent = nullptr);
  DisplayLabel(const QString& text, QWidget* parent = nullptr);
  // A centred label of a page template, found by tests through its objectName.
  static DisplayLabel* create(QWidget* parent, const char* name, const QString& text, QRect r,
                              bool wrap);

  // Hides the label, replaces the text, shows it and repaints before returning;
  // a hidden label is visible afterwards.
  void ShowText(const QString& text);
  void SetTextColour(const QColor& colour);
  // Weight 700 or 400; the other font fields stay.
  void SetBold(bool bold);
  // Character height in pixels (the em height, Qt's pixel size).
  void SetCharHeight(int pixels);
  void SetFace(const QString& face);

  QColor textColour() const { return colour_; }
  const QFont& displayFont() const { return font_; }
  // What the label draws now: the fitted font and the text.
  buzzui::FittedText fitted() const;
  // DrawnText: the text, whole.
  QString drawnText() const override { return text(); }

  static constexpr int kMinPixels = 14;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void init();
  void redrawNow();

  QColor colour_;
  QFont font_;
};
