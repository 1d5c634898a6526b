#pragma once

#include <string>

#include "error/Error.h"
#include "error/Result.h"

namespace buzzpdf {

// Prints a report's HTML page as an A4 PDF with Qt Gui alone: no browser, no
// module beyond Qt Gui, so the Windows build has it too. Qt's QTextDocument
// reads the page and lays its text out in the PDF's measure; the pages are
// painted by DocumentPieces and PageFlow, so that every table column is on
// the page (TableGrid), a heading stays with what follows and a long table
// repeats its head row.
//
// Qt's layout knows no SVG: each inline <svg> is drawn by the small painter
// in SvgSketch (the lines, polylines, rectangles, circles and texts the
// reports' charts are made of) straight onto the PDF, in vectors, its words
// as text; at its own size, or smaller where the page is narrower.
//
// Why a page was not printed.
enum class PdfFault {
  CannotOpen,  // the file cannot be made or replaced at path
  NotWritten,  // Qt's PDF writer would not paint it, or left it empty
};
using PdfError = buzz::Error<PdfFault>;

// html is UTF-8. Writes the file at path (replacing it), or gives the error,
// its message naming the file ("cannot write x.pdf: Permission denied"). Runs
// in a program with or without a QGuiApplication: without one it makes a
// ToolApplication for the call.
buzz::Result<void, PdfError> htmlToPdf(const std::string& html, const std::string& path);

}  // namespace buzzpdf
