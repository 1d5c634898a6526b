#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace buzz::testing {

// A PDF's words as poppler reads them back (pdftotext -bbox): what a reader
// can find, select and copy. Boxes in PDF points from the page's top-left.
struct PdfWord {
  QString text;
  int page = 0;  // from 0
  QRectF box;
};

struct PdfWords {
  std::vector<QSizeF> pages;
  std::vector<PdfWord> words;

  // The words with this text.
  std::vector<PdfWord> find(const QString& text) const;
  // The page's words from top to bottom, each line left to right, joined by
  // spaces, one line of the page a line.
  QString pageText(int page) const;
};

// Empty when poppler is missing or cannot read the file.
PdfWords readPdfWords(const QString& pdf);
// The pictures in the PDF (pdfimages -list); -1 when poppler cannot tell.
int pdfImageCount(const QString& pdf);
// A page (from 0) rendered at dpi (pdftoppm); null when it cannot be.
QImage renderPdfPage(const QString& pdf, int page, int dpi);
// Whether pdftotext, pdfimages and pdftoppm are installed.
bool havePoppler();

}  // namespace buzz::testing
