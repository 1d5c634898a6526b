#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextTable;

namespace buzzpdf {

// A table of a laid-out QTextDocument fitted to a width: every column is
// drawn, none is cut. Where the columns do not fit side by side even with
// their words wrapped, they are split into bands printed one under the
// other, each beginning with the table's key columns (those up to the first
// column of text, such as the team's name) so every band's rows read alone.
//
// Lengths are in the pixels of the device the text is measured for; the
// table's CSS pixels (padding, borders) are scaled by its resolution. Each
// cell is drawn as plain text in its first character's font and its
// paragraph's alignment; a cell spanning several is drawn in its first. A
// table whose body would wrap at its own size but not at 85% of it is
// printed at the largest size that keeps its rows on one line. The grid
// copies what it needs of the table; the device must outlive it.
class TableGrid {
 public:
  struct Band {
    std::vector<int> columns;    // the table's columns, left to right
    std::vector<double> widths;  // one per column, padding and border included
  };

  TableGrid(QTextTable* table, QPaintDevice* device, double width);

  const std::vector<Band>& bands() const { return bands_; }
  // The leading rows of heads (th, or thead's), repeated where a page starts
  // inside the table.
  int headerRows() const { return headerRows_; }
  int rows() const { return rows_; }
  double rowHeight(std::size_t band, int row) const;
  // Draws a band's row with its top-left corner at the point.
  void drawRow(QPainter& painter, std::size_t band, int row, QPointF at) const;
  // CSS pixels in the device's pixels.
  double px() const { return px_; }

 private:
  struct Cell {
    QString text;
    QFont font;
    Qt::Alignment align = Qt::AlignLeft;
    bool wraps = true;  // heads and text wrap between words; numbers stay whole
    double padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
    QColor colour = Qt::black;
    bool shown = true;  // false where a spanning cell covers it
  };

  // Measures every column at the present scale.
  void measure();
  QFont fontOf(const Cell& c) const;
  // Whether every column fits with its body unwrapped, side by side.
  bool bodyFits(double room) const;
  const Cell& cell(int row, int column) const;
  double textHeight(const Cell& c, double width) const;
  void fitBands(double width);
  Band fit(std::vector<int> columns, double width) const;

  QPaintDevice* device_;
  double px_ = 1;
  double scale_ = 1;  // of every cell's font
  int rows_ = 0;
  int columns_ = 0;
  int headerRows_ = 0;
  int keyColumns_ = 1;
  double border_ = 0;
  QColor borderColour_;
  std::vector<Cell> cells_;        // row by row
  std::vector<double> natural_;    // each column unwrapped
  std::vector<double> narrowest_;  // each column at its longest word
  std::vector<double> body_;       // each column's body rows unwrapped
  std::vector<Band> bands_;
  std::vector<std::vector<double>> heights_;  // per band, per row
};

}  // namespace buzzpdf
