/*
 * Walks a laid-out document in reading order and turns it into a flat list of pieces, each with a
 * height, its spacing and break rules, and a closure that draws it later. Blocks, tables and
 * charts all go through add, which joins the space and page break left pending by the block before
 * to the next piece. The closures point into the document's layouts and the caller's sketches,
 * while the table grids are kept alive by the closures themselves.
 */
#include "DocumentPieces.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <memory>

#include "TableGrid.h"

namespace buzzpdf {

namespace {

// Shared by chartName, which writes it, and addBlock, which looks for it: "buzz-chart:3" stands
// for charts_[3].
const QString kChartScheme = QStringLiteral("buzz-chart:");

// What a browser leaves under a table that says nothing, in CSS pixels.
constexpr double kTableGap = 12;

}  // namespace

QString DocumentPieces::chartName(std::size_t i) {
  return kChartScheme + QString::number(i);
}

// The document must already be laid out, because addBlock reads line positions and passes over
// blocks without lines. px_ is the device's pixels per CSS pixel, 1/96 inch: at 600 dpi it is
// 6.25, so a 12 px margin becomes 75.
DocumentPieces::DocumentPieces(const QTextDocument& doc, const std::vector<SvgSketch>& charts,
                               QPaintDevice* device, double width, double pageHeight)
    : charts_(charts),
      device_(device),
      width_(width),
      pageHeight_(pageHeight),
      px_(device->logicalDpiY() / 96.0) {
  addFrame(doc.rootFrame());
}

void DocumentPieces::add(Piece piece) {
  // Neighbouring margins collapse as in CSS: 20 below one block and 12 above the next leave 20,
  // not 32.
  piece.spaceBefore = std::max(piece.spaceBefore, pendingSpace_);
  piece.breakBefore = piece.breakBefore || pendingBreak_;
  pendingSpace_ = 0;
  pendingBreak_ = false;
  pieces_.push_back(std::move(piece));
}

void DocumentPieces::addFrame(QTextFrame* frame) {
  for (auto it = frame->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* child = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) {
        addTable(table);
      } else {
        addFrame(child);
      }
    } else {
      addBlock(it.currentBlock());
    }
  }
}

void DocumentPieces::addBlock(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  const bool breakBefore = (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
  const bool breakAfter = (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) != 0;
  bool charted = false;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat chars = it.fragment().charFormat();
    if (!chars.isImageFormat()) continue;
    const QString name = chars.toImageFormat().name();
    if (!name.startsWith(kChartScheme)) continue;
    bool ok = false;
    const std::size_t i = name.mid(kChartScheme.size()).toULongLong(&ok);
    // A name without a usable index is passed over, and the paragraph may still be handled as
    // text.
    if (!ok || i >= charts_.size()) continue;
    // The first chart alone takes the paragraph's break and top margin. They go in as pending
    // values because addChart builds its own piece and add merges them there.
    pendingBreak_ = pendingBreak_ || (breakBefore && !charted);
    if (!charted) pendingSpace_ = std::max(pendingSpace_, format.topMargin() * px_);
    addChart(charts_[i]);
    charted = true;
  }
  if (charted) {
    pendingSpace_ = format.bottomMargin() * px_;
    pendingBreak_ = breakAfter;
    return;
  }

  QTextLayout* layout = block.layout();
  // Qt's layout leaves empty paragraphs around tables; they show nothing.
  if (layout == nullptr || layout->lineCount() == 0 || block.text().trimmed().isEmpty()) {
    // Nothing is drawn, but a page break asked for here must still reach the next piece. The
    // pending space stays as it was.
    pendingBreak_ = pendingBreak_ || breakBefore || breakAfter;
    return;
  }
  const int lines = layout->lineCount();
  const QTextLine last = layout->lineAt(lines - 1);
  // Measured from the top of the first line to the foot of the last, without margins.
  const bool whole = last.y() + last.height() - layout->lineAt(0).y() <= pageHeight_;
  for (int i = 0; i < lines; ++i) {
    const QTextLine line = layout->lineAt(i);
    Piece p;
    // The step to the next line, so any gap between them is included; the last line has only its
    // own height.
    p.height = i + 1 < lines ? layout->lineAt(i + 1).y() - line.y() : line.height();
    p.spaceBefore = i == 0 ? format.topMargin() * px_ : 0;
    p.breakBefore = i == 0 && breakBefore;
    // A paragraph stays whole where it fits a page; a heading stays with what follows.
    p.keepWithNext = i + 1 < lines ? whole : format.headingLevel() > 0;
    // A line draws itself at its own y inside the layout. Taking that y off puts its top at the
    // given point: a line at 40 asked for at 100 is drawn from 60 and lands on 100. The x is kept
    // for indents.
    const QPointF offset(layout->position().x(), -line.y());
    p.draw = [layout, i, offset](QPainter& painter, QPointF at) {
      painter.setPen(Qt::black);
      layout->lineAt(i).draw(&painter, at + offset);
    };
    add(std::move(p));
  }
  pendingSpace_ = format.bottomMargin() * px_;
  pendingBreak_ = breakAfter;
}

void DocumentPieces::addTable(QTextTable* table) {
  if (table->rows() == 0 || table->columns() == 0) return;
  // Shared by the closures of all the table's pieces, which run after this function has returned.
  const auto grid = std::make_shared<TableGrid>(table, device_, width_);
  const QTextTableFormat format = table->format();
  const double below = std::max(format.bottomMargin() * px_, kTableGap * px_);
  const int heads = grid->headerRows();
  for (std::size_t b = 0; b < grid->bands().size(); ++b) {
    double total = 0;
    for (int r = 0; r < grid->rows(); ++r) total += grid->rowHeight(b, r);
    const bool whole = total <= pageHeight_;
    // The first band takes the table's top margin; later ones are set apart by the gap used below
    // the table.
    const double above = b == 0 ? format.topMargin() * px_ : below;
    int head = -1;
    if (heads > 0) {
      Piece p;
      for (int r = 0; r < heads; ++r) p.height += grid->rowHeight(b, r);
      p.spaceBefore = above;
      p.keepWithNext = true;
      p.draw = [grid, b, heads](QPainter& painter, QPointF at) {
        for (int r = 0; r < heads; ++r) {
          grid->drawRow(painter, b, r, at);
          // The point is the closure's own copy, so moving it down row by row does not affect the
          // caller.
          at.ry() += grid->rowHeight(b, r);
        }
      };
      // The index the head piece is about to get, so it must be read just before add.
      head = static_cast<int>(pieces_.size());
      add(std::move(p));
    }
    for (int r = heads; r < grid->rows(); ++r) {
      Piece p;
      p.height = grid->rowHeight(b, r);
      // With head rows the space is already on their piece; giving it to the first body row too
      // would part the two.
      p.spaceBefore = r == heads && heads == 0 ? above : 0;
      p.keepWithNext = whole && r + 1 < grid->rows();
      p.header = head;
      p.draw = [grid, b, r](QPainter& painter, QPointF at) { grid->drawRow(painter, b, r, at); };
      add(std::move(p));
    }
  }
  pendingSpace_ = below;
}

// With px_ 6.25 and a column of 4000, a chart 800 wide would take 5000, so it is shrunk by 0.8 to
// a scale of 5 and fills 4000. An empty chart adds no piece, which also keeps zero out of the
// divisions.
void DocumentPieces::addChart(const SvgSketch& chart) {
  if (chart.width() <= 0 || chart.height() <= 0) return;
  // As big as the page has it, never bigger: shrunk to the column, and to a
  // page where it is taller.
  const double scale =
      px_ * std::min({1.0, width_ / (chart.width() * px_), pageHeight_ / (chart.height() * px_)});
  Piece p;
  p.height = chart.height() * scale;
  // Holds a reference into charts_, so that vector must not be changed before the drawing is done.
  p.draw = [&chart, scale](QPainter& painter, QPointF at) {
    painter.save();
    painter.translate(at);
    painter.scale(scale, scale);
    chart.paint(painter);
    painter.restore();
  };
  add(std::move(p));
}

}  // namespace buzzpdf
