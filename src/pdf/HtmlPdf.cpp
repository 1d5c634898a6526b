#include "HtmlPdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <memory>

#include "SvgSketch.h"

namespace buzzpdf {

namespace {

// Qt needs an application for fonts; a command-line tool has none. Off
// Windows it asks for no display (offscreen); on Windows the system's own
// platform has the fonts and needs no window either.
std::unique_ptr<QGuiApplication> ensureApplication() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // QGuiApplication keeps argc and argv for its lifetime.
  static char name[] = "buzzpanel-pdf";
#ifdef Q_OS_WIN
  static int argc = 1;
  static char* argv[] = {name, nullptr};
#else
  static int argc = 3;
  static char flag[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, flag, platform, nullptr};
#endif
  return std::make_unique<QGuiApplication>(argc, argv);
}

constexpr double kPageMarginMm = 15;
// QTextDocument::print sets this margin of its own around a document that
// has no page size.
constexpr double kPrintMarginMm = 20;

// The width of the A4 column the text flows in, in the document's pixels
// (1/96 inch): a wider picture is cut at the page's edge.
double columnWidth() {
  const double mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() -
                    2 * (kPageMarginMm + kPrintMarginMm);
  return mm / 25.4 * 96;
}

}  // namespace

bool htmlToPdf(const std::string& html, const std::string& path, std::string* error) {
  const auto app = ensureApplication();
  QString page = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));

  // Each chart becomes a picture the layout can place.
  QTextDocument doc;
  static const QRegularExpression svg(
      QStringLiteral("<svg\\b.*?</svg>"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype from = 0;
  int n = 0;
  for (auto it = svg.globalMatch(page); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += page.mid(from, m.capturedStart() - from);
    from = m.capturedEnd();
    const SvgSketch sketch = SvgSketch::parse(m.captured());
    if (sketch.width() <= 0 || sketch.height() <= 0) continue;
    // Drawn at three times its size, so the print stays sharp.
    const QImage image = sketch.render(3.0);
    const QString name = QStringLiteral("chart%1.png").arg(++n);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    // Shrunk to the column where it is wider, so its right edge is on the page.
    const double fit = qMin(1.0, columnWidth() / sketch.width());
    out += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
               .arg(name)
               .arg(qRound(sketch.width() * fit))
               .arg(qRound(sketch.height() * fit));
  }
  out += page.mid(from);
  // Qt's layout sizes a table by its narrowest wrap unless told the page's width.
  out.replace(QStringLiteral("<table>"), QStringLiteral("<table width=\"100%\">"));
  // Its A4 column holds less than a browser's at the same size: a size smaller,
  // so the per-team table keeps its words whole.
  out.replace(QStringLiteral("</head>"),
              QStringLiteral("<style>body, th, td { font-size: 8.5pt; }</style></head>"));

  const QString file = QString::fromStdString(path);
  {
    // QPdfWriter says nothing when it cannot write; ask first.
    QFile probe(file);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      if (error != nullptr)
        *error = "cannot write " + path + ": " + probe.errorString().toStdString();
      return false;
    }
  }
  QPdfWriter writer(file);
  writer.setTitle(QStringLiteral("buzzpanel"));
  writer.setCreator(QStringLiteral("buzzpanel"));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                        QPageLayout::Millimeter);
  writer.setResolution(144);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(10);
  doc.setDefaultFont(font);
  QTextOption wrap = doc.defaultTextOption();
  wrap.setWrapMode(QTextOption::WordWrap);  // never inside a word
  doc.setDefaultTextOption(wrap);
  doc.setHtml(out);
  doc.print(&writer);
  if (QFile(file).size() == 0) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace buzzpdf
