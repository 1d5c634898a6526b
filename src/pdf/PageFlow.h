#pragma once

#include <QPointF>
#include <cstddef>
#include <functional>
#include <vector>

class QPainter;

namespace buzzpdf {

// What goes on a page, one piece at a time: a line of text, a table's row, a
// chart. Lengths are in the paint device's pixels.
struct Piece {
  double height = 0;
  double spaceBefore = 0;     // dropped at the top of a page
  bool keepWithNext = false;  // never the last on a page while the next one is not
  bool breakBefore = false;   // starts a page
  // A piece that a page starting with this one draws first (a table's head
  // row); -1 for none.
  int header = -1;
  // Draws the piece with its top-left corner at the point.
  std::function<void(QPainter&, QPointF)> draw;
};

// Breaks pieces into pages of one height. A run of pieces each kept with the
// next goes to a fresh page where it does not fit the rest of this one, if it
// fits a page at all; a longer run is broken where it must, but never after a
// piece kept with the next (a heading stays with what follows). A page that
// starts inside a table starts with its head row again.
class PageFlow {
 public:
  struct Placement {
    std::size_t piece;
    double y;  // from the top of the page's text area
  };
  using Page = std::vector<Placement>;

  // pageHeight > 0. A piece taller than a page gets a page of its own and
  // runs over its foot (the caller makes none that tall).
  static std::vector<Page> paginate(const std::vector<Piece>& pieces, double pageHeight);
};

}  // namespace buzzpdf
