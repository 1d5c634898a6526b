#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;

namespace buzzui {

// A text fitted into a box on one line.
struct FittedText {
  QFont font;
  QString text;  // the text, or its elided form when even the smallest size is too wide
  bool elided = false;
};

// The largest font no bigger than base (whose pixel size is the size wanted)
// and no smaller than minPixels with which text, on one line, lies wholly
// inside box when drawn with alignment: all its ink inside the box. At
// minPixels a text still too wide is elided at its end.
// Texts never wrap: a team name on two lines would lose both to the clip.
FittedText fitText(const QFont& base, const QString& text, const QRect& box,
                   Qt::Alignment alignment, int minPixels);

// Where text drawn on one line with font and alignment in box puts its ink.
QRect inkRect(const QFont& font, const QString& text, const QRect& box, Qt::Alignment alignment);

// Shows text in a plain label with the fitted font (base at most), no word
// wrap; an elided text keeps its whole in the tool tip.
void fitLabel(QLabel* label, const QFont& base, const QString& text, int minPixels);

// A label that keeps fitting: it remembers its base font and its whole text,
// so a new font or a new text (or a new size: call refit) fits again.
void setFittedFont(QLabel* label, const QFont& base, int minPixels);
void setFittedText(QLabel* label, const QString& text, int minPixels);
void refit(QLabel* label, int minPixels);
// The whole text of such a label (its text() may be elided).
QString fullText(const QLabel* label);

}  // namespace buzzui
