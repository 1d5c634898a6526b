#include "widgets/FitText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace buzzui {
namespace {

// Whole when its ink lies inside the box: the side bearings of the glyphs may
// stick out, the strokes may not (a ":" in a narrow label is still whole).
bool fits(const QFont& font, const QString& text, const QRect& box, Qt::Alignment alignment) {
  const QRect ink = inkRect(font, text, box, alignment);
  return ink.isEmpty() || (ink.top() >= box.top() && ink.bottom() <= box.bottom() &&
                           ink.left() >= box.left() && ink.right() <= box.right());
}

}  // namespace

QRect inkRect(const QFont& font, const QString& text, const QRect& box, Qt::Alignment alignment) {
  const QFontMetrics fm(font);
  const QRect tight = fm.tightBoundingRect(text);
  if (tight.isEmpty()) return {};
  // The line box as drawText places it: its baseline, then the ink around it.
  int lineTop = box.top();
  if (alignment & Qt::AlignVCenter) {
    lineTop = box.top() + (box.height() - fm.height()) / 2;
  } else if (alignment & Qt::AlignBottom) {
    lineTop = box.bottom() + 1 - fm.height();
  }
  const int advance = fm.horizontalAdvance(text);
  int left = box.left();
  if (alignment & Qt::AlignHCenter) {
    left = box.left() + (box.width() - advance) / 2;
  } else if (alignment & Qt::AlignRight) {
    left = box.right() + 1 - advance;
  }
  return tight.translated(left, lineTop + fm.ascent());
}

FittedText fitText(const QFont& base, const QString& text, const QRect& box,
                   Qt::Alignment alignment, int minPixels) {
  FittedText out{base, text, false};
  if (text.isEmpty() || fits(base, text, box, alignment)) return out;
  int hi = base.pixelSize() > 0 ? base.pixelSize() : QFontInfo(base).pixelSize();
  int lo = std::min(minPixels, hi);
  QFont f = base;
  f.setPixelSize(lo);
  if (!fits(f, text, box, alignment)) {
    // Below a readable size the text keeps its size and loses its end, until
    // its ink fits.
    out.font = f;
    const QFontMetrics fm(f);
    int width = box.width();
    do {
      out.text = fm.elidedText(text, Qt::ElideRight, width);
      width -= std::max(1, width / 20);
    } while (width > 0 && !fits(f, out.text, box, alignment));
    out.elided = out.text != text;
    return out;
  }
  // The largest size that fits, between lo (fits) and hi (does not).
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    f.setPixelSize(mid);
    if (fits(f, text, box, alignment)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  f.setPixelSize(lo);
  out.font = f;
  return out;
}

void fitLabel(QLabel* label, const QFont& base, const QString& text, int minPixels) {
  label->setWordWrap(false);
  const FittedText fitted =
      fitText(base, text,
              label->contentsRect().adjusted(label->indent() > 0 ? label->indent() : 0, 0, 0, 0),
              label->alignment(), minPixels);
  label->setFont(fitted.font);
  label->setText(fitted.text);
  label->setToolTip(fitted.elided ? text : QString());
}

void setFittedFont(QLabel* label, const QFont& base, int minPixels) {
  label->setProperty("fitBase", base);
  refit(label, minPixels);
}

void setFittedText(QLabel* label, const QString& text, int minPixels) {
  label->setProperty("fitText", text);
  refit(label, minPixels);
}

void refit(QLabel* label, int minPixels) {
  const QVariant base = label->property("fitBase");
  fitLabel(label, base.isValid() ? base.value<QFont>() : label->font(), fullText(label), minPixels);
}

QString fullText(const QLabel* label) {
  const QVariant text = label->property("fitText");
  return text.isValid() ? text.toString() : label->text();
}

}  // namespace buzzui
