/*
 * Copies the cells of a QTextTable, measures its columns, shares a width among them and draws the
 * result row by row. The constructor does all the fitting, and its order matters: measure() needs
 * the scaled border, the head rows and each cell's wraps, and fitBands() needs the widths
 * measure() leaves and the key columns. Heights and drawing go through the same layOut() and
 * fontOf() with the same inner width, so a drawn row fills the height reserved for it. Once built,
 * the grid is only read.
 */
#include "TableGrid.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace buzzpdf {

namespace {

// Lays text out in lines of width (unbounded where width <= 0); returns its
// height and, in widest, its widest line.
double layOut(QTextLayout& layout, Qt::Alignment align, double width, double* widest = nullptr) {
  QTextOption option;
  // Words stay whole where the column allows; a word wider than the column
  // is broken rather than cut.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setAlignment(align);
  layout.setTextOption(option);
  double y = 0, w = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Without a width a line gets 1e9, so only a separator in the text ends it; naturalTextWidth()
    // still gives the width of the words alone.
    line.setLineWidth(width > 0 ? width : 1e9);
    line.setPosition(QPointF(0, y));
    y += line.height();
    w = std::max(w, line.naturalTextWidth());
  }
  layout.endLayout();
  if (widest != nullptr) *widest = w;
  return y;
}

// Alignment alone decides: left and justified cells count as text, right-aligned and centred ones
// as numbers, whatever they hold.
bool isText(Qt::Alignment a) {
  return (a & (Qt::AlignRight | Qt::AlignHCenter)) == 0;
}

double sum(const std::vector<double>& v, const std::vector<int>& columns) {
  double s = 0;
  for (const int c : columns) s += v[static_cast<std::size_t>(c)];
  return s;
}

}  // namespace

TableGrid::TableGrid(QTextTable* table, QPaintDevice* device, double width) : device_(device) {
  // At 1200 dpi, for instance, a CSS pixel is 1200 / 96 = 12.5 device pixels.
  px_ = device->logicalDpiX() / 96.0;
  rows_ = table->rows();
  columns_ = table->columns();
  const QTextTableFormat tf = table->format();
  const QFont base = table->document()->defaultFont();
  border_ = tf.border();
  QBrush borderBrush = tf.borderBrush();
  cells_.resize(static_cast<std::size_t>(rows_ * columns_));
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      Cell& out = cells_[static_cast<std::size_t>(r * columns_ + c)];
      const QTextTableCell tc = table->cellAt(r, c);
      // cellAt() returns the spanning cell for every place it covers. Only the place that matches
      // its own row and column keeps the text; the others are marked hidden.
      if (tc.row() != r || tc.column() != c) {
        out.shown = false;
        continue;
      }
      QTextCursor cursor = tc.firstCursorPosition();
      cursor.setPosition(tc.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      out.text = cursor.selectedText().trimmed();
      // selectedText() puts a paragraph separator between blocks. As line separators they become
      // line breaks within the one layout a cell gets.
      out.text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
      const QTextBlock first = tc.firstCursorPosition().block();
      QTextCharFormat chars = first.charFormat();
      if (first.begin() != first.end()) chars = first.begin().fragment().charFormat();
      // What the cell's font leaves unset comes from the document's default font.
      out.font = chars.font().resolve(base);
      if (chars.foreground().style() != Qt::NoBrush) out.colour = chars.foreground().color();
      out.align = first.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
      const QTextTableCellFormat cf = tc.format().toTableCellFormat();
      // A padding set on the cell wins, even at 0; otherwise the table's cellPadding() holds. Both
      // are CSS pixels and are scaled here, once.
      const auto pad = [&](QTextFormat::Property p, double own) {
        return (cf.hasProperty(p) ? own : tf.cellPadding()) * px_;
      };
      out.padLeft = pad(QTextFormat::TableCellLeftPadding, cf.leftPadding());
      out.padRight = pad(QTextFormat::TableCellRightPadding, cf.rightPadding());
      out.padTop = pad(QTextFormat::TableCellTopPadding, cf.topPadding());
      out.padBottom = pad(QTextFormat::TableCellBottomPadding, cf.bottomPadding());
      // One line width serves the whole grid: the thickest of the table's border and its cells'
      // left borders. Both sides of the comparison are CSS pixels, so border_ is scaled only after
      // the loop.
      if (cf.leftBorder() > border_) {
        border_ = cf.leftBorder();
        borderBrush = cf.leftBorderBrush();
      }
    }
  }
  border_ *= px_;
  borderColour_ =
      borderBrush.style() == Qt::NoBrush ? QColor(0x88, 0x88, 0x88) : borderBrush.color();

  // Heads: the leading rows in bold (th), or those thead names.
  int heads = 0;
  // One filled cell that is not bold ends the heads; empty and hidden cells do not count against a
  // row.
  for (; heads < rows_; ++heads) {
    bool bold = true;
    for (int c = 0; c < columns_; ++c) {
      const Cell& x = cell(heads, c);
      if (x.shown && !x.text.isEmpty() && !x.font.bold()) bold = false;
    }
    if (!bold) break;
  }
  headerRows_ = std::max(heads, tf.headerRowCount());
  // A table in bold throughout would be all heads and no body, so it is treated as all body.
  if (headerRows_ >= rows_) headerRows_ = 0;

  // Cells of text wrap between words; a body's numbers stay on one line.
  for (int r = headerRows_; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      Cell& x = cells_[static_cast<std::size_t>(r * columns_ + c)];
      x.wraps = isText(x.align);
    }

  // The key: the columns up to the first whose body is text.
  keyColumns_ = columns_ > 1 ? 1 : 0;
  // The last column is not tried, so at least one is left outside the key. With columns of number,
  // text, number, number, the second is the first to pass and keyColumns_ becomes 2; where none
  // passes it stays 1.
  for (int c = 0; c + 1 < columns_; ++c) {
    bool text = headerRows_ < rows_;
    for (int r = headerRows_; r < rows_; ++r)
      if (cell(r, c).shown && !cell(r, c).text.isEmpty() && !isText(cell(r, c).align)) text = false;
    if (text) {
      keyColumns_ = c + 1;
      break;
    }
  }

  // A table whose body wraps at its own size but not a little smaller is
  // printed smaller: its rows keep one line each.
  measure();
  const double room = width - border_;
  if (!bodyFits(room)) {
    // bodyFits() reads what measure() stored, so each scale is measured before it is tested. If
    // 0.85 fails too, the body wraps anyway and the full size is restored.
    for (const double smaller : {0.95, 0.9, 0.85}) {
      scale_ = smaller;
      measure();
      if (bodyFits(room)) break;
    }
    if (!bodyFits(room)) {
      scale_ = 1;
      measure();
    }
  }
  fitBands(width);
}

// All three widths include padding and border. With padding of 4 on each side and a border of 1, a
// text 50.2 wide counts as 51 + 1 + 9 = 61. A spanning cell puts its whole width on its first
// column.
void TableGrid::measure() {
  natural_.assign(static_cast<std::size_t>(columns_), 0);
  narrowest_.assign(static_cast<std::size_t>(columns_), 0);
  body_.assign(static_cast<std::size_t>(columns_), 0);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const Cell& x = cell(r, c);
      if (!x.shown) continue;
      const double frame = x.padLeft + x.padRight + border_;
      QTextLayout whole(x.text, fontOf(x), device_);
      double wide = 0;
      layOut(whole, x.align, 0, &wide);
      // A little over the measure, so the same text in the same width does not wrap.
      wide = std::ceil(wide) + 1;
      // A cell that does not wrap has its full text as its narrowest width, which keeps numbers in
      // one piece.
      double narrow = wide;
      if (x.wraps) {
        narrow = 0;
        for (const QString& word :
             x.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
          QTextLayout one(word, fontOf(x), device_);
          double w = 0;
          layOut(one, x.align, 0, &w);
          narrow = std::max(narrow, std::ceil(w) + 1);
        }
      }
      auto& n = natural_[static_cast<std::size_t>(c)];
      auto& m = narrowest_[static_cast<std::size_t>(c)];
      n = std::max(n, wide + frame);
      m = std::max(m, narrow + frame);
      // Heads are left out of body_, so it can be smaller than narrowest_ where a head has a long
      // word; bodyFits() and fit() therefore take the larger of the two.
      if (r >= headerRows_) {
        auto& b = body_[static_cast<std::size_t>(c)];
        b = std::max(b, wide + frame);
      }
    }
  }
}

QFont TableGrid::fontOf(const Cell& c) const {
  if (scale_ == 1) return c.font;
  QFont f = c.font;
  // A QFont's size is set in points or in pixels, and the unset one reads -1. Pixel sizes are
  // whole: 13 at 0.85 is 11.05 and becomes 11.
  if (f.pointSizeF() > 0) {
    f.setPointSizeF(f.pointSizeF() * scale_);
  } else {
    f.setPixelSize(std::max(1, qRound(f.pixelSize() * scale_)));
  }
  return f;
}

bool TableGrid::bodyFits(double room) const {
  double need = 0;
  for (int c = 0; c < columns_; ++c) {
    const auto i = static_cast<std::size_t>(c);
    need += std::max(narrowest_[i], body_[i]);
  }
  return need <= room;
}

const TableGrid::Cell& TableGrid::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

double TableGrid::textHeight(const Cell& c, double width) const {
  QTextLayout layout(c.text, fontOf(c), device_);
  return layOut(layout, c.align, width);
}

TableGrid::Band TableGrid::fit(std::vector<int> columns, double width) const {
  Band band;
  band.columns = std::move(columns);
  // Three widths a column can have: its longest word, its body unwrapped (a
  // wrapped body cell costs a line in every row, a wrapped head one line
  // once), all unwrapped. The page's width goes to the first the band's
  // columns reach together, the rest shared where the words need it.
  std::vector<double> steps[3];
  for (const int c : band.columns) {
    const auto i = static_cast<std::size_t>(c);
    steps[0].push_back(narrowest_[i]);
    steps[1].push_back(std::max(narrowest_[i], body_[i]));
    steps[2].push_back(std::max(narrowest_[i], natural_[i]));
  }
  const auto total = [](const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
  };
  if (total(steps[2]) <= width) {
    band.widths = steps[2];
    return band;
  }
  // Not even the longest words fit, so all columns shrink by one factor: 60 and 40 in a width of
  // 80 become 48 and 32. layOut() then breaks words.
  if (total(steps[0]) > width) {
    for (const double m : steps[0]) band.widths.push_back(m * width / total(steps[0]));
    return band;
  }
  const int from = total(steps[1]) <= width ? 1 : 0;
  const std::vector<double>& low = steps[from];
  const std::vector<double>& high = steps[from + 1];
  // Each column starts at its low width and takes spare in proportion to what it lacks. In a width
  // of 100, lows of 30 and 50 with highs of 60 and 60 leave 20 spare for 40 wanted, giving 45 and
  // 55.
  const double spare = width - total(low);
  const double wanted = total(high) - total(low);
  for (std::size_t i = 0; i < low.size(); ++i)
    band.widths.push_back(low[i] + (wanted > 0 ? spare * (high[i] - low[i]) / wanted : 0.0));
  return band;
}

void TableGrid::fitBands(double width) {
  const double room = width - border_;  // the outer lines' halves stay inside
  std::vector<int> all(static_cast<std::size_t>(columns_));
  std::iota(all.begin(), all.end(), 0);
  // Splitting helps only with two or more columns beyond the key; otherwise one band takes all and
  // fit() shrinks it if need be.
  if (sum(narrowest_, all) <= room || columns_ <= keyColumns_ + 1) {
    bands_ = {fit(all, room)};
  } else {
    const std::vector<int> key(all.begin(), all.begin() + keyColumns_);
    const std::vector<int> rest(all.begin() + keyColumns_, all.end());
    // The key is repeated in each band, so only this much is left for the others. It may even be
    // negative: an empty chunk accepts any column, so each then gets its own band.
    const double cap = room - sum(narrowest_, key);
    // As few bands as the columns take at their narrowest...
    std::vector<std::vector<int>> chunks(1);
    double used = 0;
    for (const int c : rest) {
      const double w = narrowest_[static_cast<std::size_t>(c)];
      if (!chunks.back().empty() && used + w > cap) {
        chunks.emplace_back();
        used = 0;
      }
      chunks.back().push_back(c);
      used += w;
    }
    // ...then as even as they go, so no band's names are squeezed.
    const std::size_t k = chunks.size();
    std::vector<std::vector<int>> even(k);
    bool fits = true;
    for (std::size_t i = 0, at = 0; i < k; ++i) {
      // Later bands take the remainder. Five columns of 40 under a cap of 170 fill up as 4 and 1,
      // then are evened to 2 and 3. If an even band exceeds the cap, the first split stays.
      const std::size_t n = (rest.size() - at) / (k - i);
      even[i].assign(rest.begin() + static_cast<std::ptrdiff_t>(at),
                     rest.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
      if (sum(narrowest_, even[i]) > cap) fits = false;
    }
    if (fits) chunks = std::move(even);
    for (const std::vector<int>& chunk : chunks) {
      std::vector<int> columns = key;
      columns.insert(columns.end(), chunk.begin(), chunk.end());
      bands_.push_back(fit(std::move(columns), room));
    }
  }
  heights_.assign(bands_.size(), std::vector<double>(static_cast<std::size_t>(rows_), 0));
  for (std::size_t b = 0; b < bands_.size(); ++b) {
    for (int r = 0; r < rows_; ++r) {
      double h = 0;
      for (std::size_t i = 0; i < bands_[b].columns.size(); ++i) {
        const Cell& x = cell(r, bands_[b].columns[i]);
        if (!x.shown) continue;
        // Neighbouring cells share a line, so each width holds one border, half on either side.
        // drawRow() must use the same sum, or its lines would break differently from those
        // measured here.
        const double inner = bands_[b].widths[i] - x.padLeft - x.padRight - border_;
        h = std::max(h, textHeight(x, inner) + x.padTop + x.padBottom + border_);
      }
      heights_[b][static_cast<std::size_t>(r)] = h;
    }
  }
}

double TableGrid::rowHeight(std::size_t band, int row) const {
  return heights_[band][static_cast<std::size_t>(row)];
}

void TableGrid::drawRow(QPainter& painter, std::size_t band, int row, QPointF at) const {
  const Band& b = bands_[band];
  const double h = rowHeight(band, row);
  // The pen is centred on the box's edge; half a border inward keeps the outer line within the
  // grid's width.
  double x = at.x() + border_ / 2;
  const double y = at.y() + border_ / 2;
  for (std::size_t i = 0; i < b.columns.size(); ++i) {
    const double w = b.widths[i];
    const QRectF box(x, y, w, h);
    x += w;
    const Cell& c = cell(row, b.columns[i]);
    // Hidden cells get their frame too. A border of 0 must skip this, since Qt draws a pen of
    // width 0 as a hairline.
    if (border_ > 0) {
      painter.setPen(QPen(borderColour_, border_));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(box);
    }
    if (!c.shown || c.text.isEmpty()) continue;
    const double inner = w - c.padLeft - c.padRight - border_;
    QTextLayout layout(c.text, fontOf(c), device_);
    const double th = layOut(layout, c.align, inner);
    // In the middle of the row, as a browser puts it.
    const double top =
        box.top() + border_ / 2 + c.padTop + (h - border_ - c.padTop - c.padBottom - th) / 2;
    painter.setPen(c.colour);
    layout.draw(&painter, QPointF(box.left() + border_ / 2 + c.padLeft, top));
  }
}

}  // namespace buzzpdf
