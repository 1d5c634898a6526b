#include "HtmlPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <memory>

#include "DocumentPieces.h"
#include "PageFlow.h"
#include "SvgSketch.h"
#include "ToolApplication.h"

namespace buzzpdf {

namespace {

constexpr double kPageMarginMm = 15;
// Fine enough that a border or a letter lands where it is meant to.
constexpr int kResolution = 600;

// Each inline <svg> becomes a stand-in image in a paragraph of its own, its
// sketch kept in charts, so the layout leaves it to DocumentPieces.
QString markCharts(const QString& page, std::vector<SvgSketch>& charts) {
  static const QRegularExpression svg(
      QStringLiteral("<svg\\b.*?</svg>"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype from = 0;
  for (auto it = svg.globalMatch(page); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += page.mid(from, m.capturedStart() - from);
    from = m.capturedEnd();
    SvgSketch sketch = SvgSketch::parse(m.captured());
    if (sketch.width() <= 0 || sketch.height() <= 0) continue;
    out += QStringLiteral("<div><img src=\"%1\"/></div>")
               .arg(DocumentPieces::chartName(charts.size()));
    charts.push_back(std::move(sketch));
  }
  out += page.mid(from);
  return out;
}

}  // namespace

buzz::Result<void, PdfError> htmlToPdf(const std::string& html, const std::string& path) {
  std::unique_ptr<ToolApplication> app;
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<ToolApplication>();

  const QString file = QString::fromStdString(path);
  {
    // QPdfWriter says nothing when it cannot write; ask first.
    QFile probe(file);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return buzz::Result<void, PdfError>::failure(
          {PdfFault::CannotOpen,
           "cannot write " + path + ": " + probe.errorString().toStdString()});
  }
  QPdfWriter writer(file);
  writer.setTitle(QStringLiteral("buzzpanel"));
  writer.setCreator(QStringLiteral("buzzpanel"));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                        QPageLayout::Millimeter);
  writer.setResolution(kResolution);
  const QRectF area = writer.pageLayout().paintRectPixels(kResolution);

  std::vector<SvgSketch> charts;
  QString page =
      markCharts(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())), charts);
  // Tables a size smaller than the text, as printed tables are.
  page.replace(QStringLiteral("</head>"),
               QStringLiteral("<style>th, td { font-size: 9pt; }</style></head>"));

  QTextDocument doc;
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(10);
  doc.setDefaultFont(font);
  QTextOption wrap = doc.defaultTextOption();
  wrap.setWrapMode(QTextOption::WordWrap);  // never inside a word
  doc.setDefaultTextOption(wrap);
  doc.setDocumentMargin(0);
  // Laid out in the PDF's own measure, in the page's column.
  doc.documentLayout()->setPaintDevice(&writer);
  doc.setHtml(page);
  doc.setTextWidth(area.width());
  doc.size();  // lays the whole document out

  QFont numberFont = font;
  numberFont.setPointSizeF(8);
  const double foot = QFontMetricsF(numberFont, &writer).height() * 2;
  const double textHeight = area.height() - foot;
  DocumentPieces pieces(doc, charts, &writer, area.width(), textHeight);
  const std::vector<PageFlow::Page> pages = PageFlow::paginate(pieces.pieces(), textHeight);

  QPainter painter;
  if (!painter.begin(&writer))
    return buzz::Result<void, PdfError>::failure({PdfFault::NotWritten, "cannot write " + path});
  for (std::size_t n = 0; n < pages.size(); ++n) {
    if (n > 0) writer.newPage();
    for (const PageFlow::Placement& at : pages[n])
      pieces.pieces()[at.piece].draw(painter, QPointF(0, at.y));
    painter.setFont(numberFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, textHeight, area.width(), foot), Qt::AlignRight | Qt::AlignBottom,
                     QString::number(n + 1));
  }
  painter.end();
  if (QFile(file).size() == 0)
    return buzz::Result<void, PdfError>::failure({PdfFault::NotWritten, "cannot write " + path});
  return {};
}

}  // namespace buzzpdf
