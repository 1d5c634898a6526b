#include "PageFlow.h"

namespace buzzpdf {

namespace {

bool repeatsHeader(const std::vector<Piece>& pieces, std::size_t i) {
  return pieces[i].header >= 0 && static_cast<std::size_t>(pieces[i].header) != i;
}

// The height piece i takes at the top of a page or below others.
double needed(const std::vector<Piece>& pieces, std::size_t i, bool atTop) {
  const Piece& p = pieces[i];
  if (!atTop) return p.spaceBefore + p.height;
  return p.height +
         (repeatsHeader(pieces, i) ? pieces[static_cast<std::size_t>(p.header)].height : 0.0);
}

}  // namespace

std::vector<PageFlow::Page> PageFlow::paginate(const std::vector<Piece>& pieces,
                                               double pageHeight) {
  std::vector<Page> pages(1);
  double y = 0;
  const auto newPage = [&] {
    if (pages.back().empty()) return;
    pages.emplace_back();
    y = 0;
  };
  const auto place = [&](std::size_t i) {
    if (pages.back().empty() && repeatsHeader(pieces, i)) {
      const auto head = static_cast<std::size_t>(pieces[i].header);
      pages.back().push_back({head, 0.0});
      y = pieces[head].height;
    } else if (!pages.back().empty()) {
      y += pieces[i].spaceBefore;
    }
    pages.back().push_back({i, y});
    y += pieces[i].height;
  };

  for (std::size_t i = 0; i < pieces.size();) {
    // The run that stays together: i and every piece kept with it.
    std::size_t end = i;
    while (end + 1 < pieces.size() && pieces[end].keepWithNext) ++end;
    double rest = 0;
    for (std::size_t k = i + 1; k <= end; ++k) rest += needed(pieces, k, false);
    if (pieces[i].breakBefore) newPage();
    const bool atTop = pages.back().empty();
    if (!atTop && y + needed(pieces, i, false) + rest > pageHeight &&
        needed(pieces, i, true) + rest <= pageHeight)
      newPage();
    // A run that fits no page breaks where it must, never after a piece kept
    // with the next.
    for (std::size_t k = i; k <= end; ++k) {
      if (k > i && pieces[k].breakBefore) newPage();
      if (pages.back().empty()) {
        place(k);
        continue;
      }
      double want = needed(pieces, k, false);
      if (pieces[k].keepWithNext && k + 1 < pieces.size()) want += needed(pieces, k + 1, false);
      if (y + want > pageHeight) newPage();
      place(k);
    }
    i = end + 1;
  }
  return pages;
}

}  // namespace buzzpdf
