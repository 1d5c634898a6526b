/*
 * Fits the entries of a press order into the widget as lines of text and paints them. setEntries
 * and resizeEvent both run layOut, which tries wrapAll at falling font sizes and turns to
 * oneLineEach when none fits. The result is left in lines_, indents_ and shownFont_, and
 * paintEvent reads those without measuring for fit again. lines_ and indents_ run in parallel, so
 * they are cleared together and filled through addLine.
 */
#include "game/PressOrderView.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "widgets/DrawnTextAccessible.h"

namespace {

QString utf(const std::string& s) {
  return QString::fromStdString(s);
}

// A gap never breaks: "+12.3 мс" is one word.
QString glued(const std::string& s) {
  return utf(s).replace(' ', QChar(0x00A0));
}

// The words of an entry in reading order; only names may be shortened.
struct Word {
  QString text;
  bool name = false;
};

// With who "A B", draw "d", chosen "B" and gap "+1 мс" the words are A, B, —, d:, B and +1 мс.
// Names are split too, so a long one can wrap between its words.
std::vector<Word> wordsOf(const buzz::PressLine& e) {
  std::vector<Word> words;
  const auto add = [&words](const std::string& text, bool name) {
    for (const QString& w : utf(text).split(' ', Qt::SkipEmptyParts)) words.push_back({w, name});
  };
  add(e.who, true);
  if (!e.draw.empty()) add("— " + e.draw + (e.chosen.empty() ? "" : ":"), false);
  add(e.chosen, true);
  if (!e.gap.empty()) words.push_back({glued(e.gap), false});
  return words;
}

}  // namespace

PressOrderView::PressOrderView(QWidget* parent) : QWidget(parent) {
  setObjectName("pressOrder");
  DrawnTextAccessible::install();
}

void PressOrderView::setEntries(const QString& heading,
                                const std::vector<buzz::PressLine>& entries) {
  // Both members are set first, because fullText() and layOut() read them.
  heading_ = heading;
  entries_ = entries;
  setToolTip(fullText());
  layOut();
  update();
  DrawnTextAccessible::textChanged(this);
}

QString PressOrderView::fullText() const {
  QStringList all;
  if (!entries_.empty()) all << heading_;
  for (const buzz::PressLine& e : entries_) all << utf(e.text());
  return all.join('\n');
}

void PressOrderView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void PressOrderView::addLine(const QString& text, int indent) {
  lines_ << text;
  indents_.push_back(indent);
}

void PressOrderView::layOut() {
  lines_.clear();
  indents_.clear();
  // Without entries lines_ stays empty, so the heading is not drawn either.
  if (entries_.empty()) return;
  QFont font = this->font();
  // A font set in points reports a pixelSize() of -1; QFontInfo gives the size really used.
  const int px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  // Smaller first; names are shortened only at the smallest size.
  for (const bool shorten : {false, true}) {
    // From 11 pixels the tries are 11, 10 and 9 with whole names, then 9 with shortened ones. A
    // font already below kMinPixels skips the first pass and is raised to 9.
    for (int size = shorten ? kMinPixels : px; size >= kMinPixels; --size) {
      font.setPixelSize(size);
      if (wrapAll(font, shorten)) {
        shownFont_ = font;
        return;
      }
    }
  }
  font.setPixelSize(kMinPixels);
  shownFont_ = font;
  oneLineEach(font);
}

// Greedy wrapping: each word joins the current line if it fits, else it starts an indented one. On
// false lines_ may be half filled; layOut's next attempt clears it.
bool PressOrderView::wrapAll(const QFont& font, bool shorten) {
  lines_.clear();
  indents_.clear();
  const QFontMetrics fm(font);
  const int width = contentsRect().width();
  const int indent = fm.horizontalAdvance(QStringLiteral("    "));
  addLine(fm.elidedText(heading_, Qt::ElideRight, width), 0);
  for (const buzz::PressLine& e : entries_) {
    QString line;
    int lineIndent = 0;
    for (const Word& w : wordsOf(e)) {
      // Taken anew for each word, as lineIndent grows from 0 to indent after an entry's first
      // break.
      const int room = width - lineIndent;
      const QString joined = line.isEmpty() ? w.text : line + ' ' + w.text;
      if (fm.horizontalAdvance(joined) <= room) {
        line = joined;
        continue;
      }
      // The line is empty only when an entry's first word is too wide by itself; that word then
      // stays unindented.
      if (!line.isEmpty()) {
        addLine(line, lineIndent);
        lineIndent = indent;
      }
      const int rest = width - lineIndent;
      // Only a name wider than the whole line is shortened, and only when allowed.
      if (fm.horizontalAdvance(w.text) > rest && (!w.name || !shorten)) return false;
      line = fm.elidedText(w.text, Qt::ElideRight, rest);
    }
    if (!line.isEmpty()) addLine(line, lineIndent);
  }
  // The heading counts as a line: five lines with a spacing of 14 need a height of 70.
  return static_cast<int>(lines_.size()) * fm.lineSpacing() <= contentsRect().height();
}

void PressOrderView::oneLineEach(const QFont& font) {
  lines_.clear();
  indents_.clear();
  const QFontMetrics fm(font);
  const int width = contentsRect().width();
  const int indent = fm.horizontalAdvance(QStringLiteral("    "));
  const int rows = std::max(1, contentsRect().height() / fm.lineSpacing());
  // Names lose their middle: the ends tell "... number one" from "... number two".
  const auto shorten = [&fm](const std::string& name, int room) {
    // room is negative when the words kept whole are already wider than the view.
    return fm.elidedText(utf(name), Qt::ElideMiddle, std::max(0, room));
  };
  // Each name of a tie gets its share, so none of them drops out.
  const auto shortenAll = [&](const buzz::PressLine& e, int room) {
    if (e.names.size() < 2) return shorten(e.who, room);
    const int comma = fm.horizontalAdvance(QStringLiteral(", "));
    const int count = static_cast<int>(e.names.size());
    // With room 200, a comma of 6 and three names, each gets (200 - 12) / 3 = 62 pixels.
    const int each = (room - comma * (count - 1)) / count;
    QStringList parts;
    for (const std::string& name : e.names) parts << shorten(name, each);
    return parts.join(QStringLiteral(", "));
  };
  addLine(fm.elidedText(heading_, Qt::ElideRight, width), 0);
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    const buzz::PressLine& e = entries_[k];
    const int needs = e.chosen.empty() ? 1 : 2;
    const bool last = k + 1 == entries_.size();
    // One row is kept for "…" unless this is the last entry. With 4 rows and four one-line
    // entries, the third gives 3 + 1 + 1 > 4, so the heading, two entries and "…" are shown; with
    // only three entries the third fits.
    if (static_cast<int>(lines_.size()) + needs + (last ? 0 : 1) > rows) {
      addLine(QStringLiteral("…"), 0);
      return;
    }
    // The words that stay whole; the names share what is left.
    const QString gap = e.gap.empty() ? QString() : QChar(' ') + glued(e.gap);
    if (e.chosen.empty()) {
      const QString middle = e.draw.empty() ? QString() : QStringLiteral(" — ") + utf(e.draw);
      const int room = width - fm.horizontalAdvance(middle + gap) - 1;
      addLine(shortenAll(e, room) + middle + gap, 0);
    } else {
      // A draw: the names on one line, the draw and its choice on the next.
      addLine(shortenAll(e, width - 1), 0);
      const QString words = QStringLiteral("— ") + utf(e.draw) + QStringLiteral(": ");
      const int room = width - indent - fm.horizontalAdvance(words + gap) - 1;
      addLine(words + shorten(e.chosen, room) + gap, indent);
    }
  }
}

void PressOrderView::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setFont(shownFont_);
  p.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics fm(shownFont_);
  const QRect area = contentsRect();
  // drawText takes y as the baseline, so the first one lies an ascent below the top.
  int y = area.top() + fm.ascent();
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    p.drawText(area.left() + indents_[static_cast<std::size_t>(i)], y, lines_[i]);
    y += fm.lineSpacing();
  }
}
