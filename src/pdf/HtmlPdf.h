#pragma once

#include <string>

namespace buzzpdf {

// Prints a report's HTML page as an A4 PDF through Qt's own text layout
// (QTextDocument onto a QPdfWriter): no browser, no module beyond Qt Gui, so
// the Windows build has it too.
//
// Qt's layout knows no SVG: each inline <svg> is drawn by the small painter
// in SvgSketch (the lines, polylines, rectangles, circles and texts the
// reports' charts are made of) and put in as a picture of the same size.
//
// html is UTF-8. Writes the file at path (replacing it); false with a reason
// in error when it cannot. Runs in a program with or without a
// QGuiApplication: without one it makes an offscreen one for the call.
bool htmlToPdf(const std::string& html, const std::string& path, std::string* error = nullptr);

}  // namespace buzzpdf
