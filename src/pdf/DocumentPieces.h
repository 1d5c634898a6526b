#pragma once

#include <QString>
#include <vector>

#include "PageFlow.h"
#include "SvgSketch.h"

class QPaintDevice;
class QTextDocument;
class QTextFrame;
class QTextBlock;
class QTextTable;

namespace buzzpdf {

// A QTextDocument, laid out for a paint device in a column of one width,
// cut into the pieces PageFlow breaks into pages: each paragraph's lines
// (kept together, a heading's with what follows), each table's rows through
// TableGrid (its head rows kept with the first row of each band, a table
// that fits a page kept whole), and each chart, drawn by its SvgSketch in
// vectors, so its words stay text. A chart stands in the document as an
// image named chartName(i), in a paragraph of its own.
//
// Lengths in the device's pixels. The document, the sketches and the device
// must outlive the pieces. A list's bullets and a frame's borders and
// backgrounds are not drawn (the reports have none).
class DocumentPieces {
 public:
  DocumentPieces(const QTextDocument& doc, const std::vector<SvgSketch>& charts,
                 QPaintDevice* device, double width, double pageHeight);

  std::vector<Piece>& pieces() { return pieces_; }

  static QString chartName(std::size_t i);

 private:
  void addFrame(QTextFrame* frame);
  void addBlock(const QTextBlock& block);
  void addTable(QTextTable* table);
  void addChart(const SvgSketch& chart);
  void add(Piece piece);

  const std::vector<SvgSketch>& charts_;
  QPaintDevice* device_;
  double width_;
  double pageHeight_;
  double px_;
  double pendingSpace_ = 0;    // the last block's margin below it
  bool pendingBreak_ = false;  // the last block asked for a page after it
  std::vector<Piece> pieces_;
};

}  // namespace buzzpdf
