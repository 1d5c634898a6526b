/*
 * Runs poppler's command line tools on a PDF and turns their output into words with boxes, page
 * text, page images and picture counts for tests to check. One helper starts the tools and reports
 * success through a flag, which its callers turn into an empty result, -1 or a null image. Words
 * are read once, and later searches work on that stored list without starting a process.
 */
#include "PdfWords.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>

namespace buzz::testing {

namespace {

// A tool that is not found, takes over 30 seconds, crashes or exits with a nonzero code sets ok to
// false.
QByteArray run(const QString& program, const QStringList& args, bool* ok) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(program), args);
  *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return p.readAllStandardOutput();
}

}  // namespace

bool havePoppler() {
  return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
         !QStandardPaths::findExecutable("pdfimages").isEmpty() &&
         !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

std::vector<PdfWord> PdfWords::find(const QString& text) const {
  std::vector<PdfWord> out;
  for (const PdfWord& w : words)
    if (w.text == text) out.push_back(w);
  return out;
}

QString PdfWords::pageText(int page) const {
  std::vector<PdfWord> on;
  for (const PdfWord& w : words)
    if (w.page == page) on.push_back(w);
  // A line: words whose boxes share most of their height.
  std::sort(on.begin(), on.end(),
            [](const PdfWord& a, const PdfWord& b) { return a.box.top() < b.box.top(); });
  std::vector<std::vector<PdfWord>> lines;
  for (const PdfWord& w : on) {
    if (!lines.empty()) {
      // Each word is compared with the line's first word, so small shifts cannot add up and pull
      // in the next line.
      const QRectF& first = lines.back().front().box;
      // Words come sorted by top, so w starts no higher and the overlap begins at its top. Boxes
      // 10–20 and 13–23 share 7 of 10, more than half: one line.
      const double shared = std::min(first.bottom(), w.box.bottom()) - w.box.top();
      if (shared > 0.5 * std::min(first.height(), w.box.height())) {
        lines.back().push_back(w);
        continue;
      }
    }
    lines.push_back({w});
  }
  QString text;
  for (std::vector<PdfWord>& line : lines) {
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    QStringList parts;
    for (const PdfWord& w : line) parts << w.text;
    text += parts.join(' ') + '\n';
  }
  return text;
}

PdfWords readPdfWords(const QString& pdf) {
  PdfWords out;
  bool ok = false;
  const QByteArray xml = run("pdftotext", {"-bbox", pdf, "-"}, &ok);
  if (!ok) return out;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = r.attributes();
    const auto num = [&a](const char* name) { return a.value(QLatin1String(name)).toDouble(); };
    if (r.name() == QLatin1String("page")) {
      out.pages.emplace_back(num("width"), num("height"));
    } else if (r.name() == QLatin1String("word") && !out.pages.empty()) {
      PdfWord w;
      // A page element opens before its words, so they belong to the page added last.
      w.page = static_cast<int>(out.pages.size()) - 1;
      w.box = QRectF(QPointF(num("xMin"), num("yMin")), QPointF(num("xMax"), num("yMax")));
      w.text = r.readElementText();
      out.words.push_back(w);
    }
  }
  return out;
}

QImage renderPdfPage(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  bool ok = false;
  // Pages count from 0 here but from 1 in pdftoppm.
  const QString n = QString::number(page + 1);
  run("pdftoppm",
      {"-png", "-singlefile", "-r", QString::number(dpi), "-f", n, "-l", n, pdf,
       dir.filePath("page")},
      &ok);
  return ok ? QImage(dir.filePath("page.png")) : QImage();
}

int pdfImageCount(const QString& pdf) {
  bool ok = false;
  const QList<QByteArray> lines = run("pdfimages", {"-list", pdf}, &ok).split('\n');
  if (!ok || lines.size() < 2) return -1;
  int n = 0;
  // Two lines of heads, then one line per picture.
  for (qsizetype i = 2; i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) ++n;
  return n;
}

}  // namespace buzz::testing
