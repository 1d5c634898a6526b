// A report's HTML printed to PDF: the pages render with poppler, the words
// are there as text, and the inline charts are drawn, not dropped.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "HtmlPdf.h"
#include "PdfWords.h"
#include "SvgSketch.h"

namespace {

// Counts pixels whose red, green and blue differences add up to less than the tolerance. With 40,
// a pixel (220, 10, 10) matches (208, 0, 0), as 12 + 10 + 10 is 32, while edge pixels blended well
// into white do not.
int countNear(const QImage& image, QColor want, int tolerance = 40) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
              std::abs(c.blue() - want.blue()) <
          tolerance)
        ++n;
    }
  }
  return n;
}

// A page like the reports': a heading, a table, a chart of lines and words.
const char* kPage =
    "<!DOCTYPE html><html lang='ru'><head><meta charset='utf-8'>\n"
    "<title>Итоги</title><style>table{border-collapse:collapse} td,th{border:1px solid "
    "#888}</style>\n"
    "</head><body><h1>Итоги игры «Брейн-Ринг»</h1>\n"
    "<table><tr><th>Место</th><th>Команда</th><th>Очки</th></tr>\n"
    "<tr><td>1</td><td>Эрудиты</td><td>7</td></tr><tr><td>2</td><td>Знатоки</td><td>3</td></tr></"
    "table>\n"
    "<h2>Счёт по ходу игры</h2>\n"
    "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200' viewBox='0 0 400 200'>\n"
    "<g stroke='#d00000' stroke-width='6' fill='none'><polyline points='20,180 200,100 "
    "380,20'/></g>\n"
    "<rect x='20' y='20' width='80' height='40' style='fill: #0000d0'/>\n"
    "<text x='380' y='195' font-size='14' text-anchor='end'>вопрос 12</text>\n"
    "</svg><p>Конец отчёта</p></body></html>";

// Why a print failed, for QVERIFY2; empty when it did not.
const char* why(const buzz::Result<void, buzzpdf::PdfError>& printed) {
  // The text belongs to the result, so the pointer is good only while that result lives. The tests
  // keep it in a local variable for this reason.
  return printed ? "" : printed.error().message.c_str();
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name.
class TstPdf : public QObject {
  Q_OBJECT
 private slots:
  void pagesRenderWithTextAndCharts();
  void chartsAreVectorsWithTheirWordsAsText();
  void unwritablePathIsAnError();
  void aChartAsWideAsTheReportsIsWhole();
  void sketchDrawsTheChartsShapes_data();
  void sketchDrawsTheChartsShapes();
};

void TstPdf::pagesRenderWithTextAndCharts() {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftoppm.isEmpty() || pdftotext.isEmpty()) QSKIP("poppler-utils is not installed");
  QTemporaryDir dir;
  const QString pdf = dir.filePath("итоги.pdf");
  const auto printed = buzzpdf::htmlToPdf(kPage, pdf.toStdString());
  QVERIFY2(printed, why(printed));

  QProcess text;
  // With -layout the words of a line stay together, so the heading can be searched for as a whole
  // phrase; "-" sends the text to standard output.
  text.start(pdftotext, {"-layout", pdf, "-"});
  QVERIFY(text.waitForFinished(20000));
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  for (const char* want : {"Итоги игры «Брейн-Ринг»", "Эрудиты", "Знатоки", "Конец отчёта"})
    QVERIFY2(words.contains(QString::fromUtf8(want)), qPrintable(words));

  QProcess render;
  // At 60 dpi an A4 page is about 496 by 702 pixels, enough to tell its shape and colours while
  // staying quick to scan.
  render.start(pdftoppm, {"-png", "-r", "60", pdf, dir.filePath("page")});
  QVERIFY(render.waitForFinished(20000));
  QCOMPARE(render.exitCode(), 0);
  const QImage page(dir.filePath("page-1.png"));
  QVERIFY(!page.isNull());
  // A4 upright.
  QVERIFY(qAbs(double(page.height()) / page.width() - 297.0 / 210.0) < 0.01);
  // The chart's red line and blue box are on the page.
  QVERIFY(countNear(page, QColor(0xd0, 0, 0)) > 30);
  // The box is solid, so it keeps more pure pixels than the thin slanted line, whose edges blend
  // into the page. Hence the higher threshold.
  QVERIFY(countNear(page, QColor(0, 0, 0xd0)) > 100);
  // The variable holds the path to copy the page to, for looking at it by eye. QFile::copy does
  // not replace an existing file.
  if (!qEnvironmentVariableIsEmpty("BUZZPANEL_KEEP_PDF"))
    QFile::copy(dir.filePath("page-1.png"), qEnvironmentVariable("BUZZPANEL_KEEP_PDF"));
}

// The reports' charts are 640 px wide, more than the A4 column: the printed
// chart is shrunk to it, so a box at its right edge is as whole as one at its left.
void TstPdf::aChartAsWideAsTheReportsIsWhole() {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftoppm.isEmpty()) QSKIP("poppler-utils is not installed");
  // The two boxes have equal areas at opposite ends of the 640 units, so on a chart that is whole
  // their pixel counts should nearly match.
  const char* wide =
      "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>\n"
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 640 100'>\n"
      "<rect x='0' y='0' width='80' height='100' fill='#d00000'/>\n"
      "<rect x='560' y='0' width='80' height='100' fill='#0000d0'/>\n"
      "</svg></body></html>";
  QTemporaryDir dir;
  const QString pdf = dir.filePath("wide.pdf");
  const auto printed = buzzpdf::htmlToPdf(wide, pdf.toStdString());
  QVERIFY2(printed, why(printed));
  QProcess render;
  render.start(pdftoppm, {"-png", "-r", "60", pdf, dir.filePath("page")});
  QVERIFY(render.waitForFinished(20000));
  QCOMPARE(render.exitCode(), 0);
  const QImage page(dir.filePath("page-1.png"));
  QVERIFY(!page.isNull());
  const int left = countNear(page, QColor(0xd0, 0, 0));
  const int right = countNear(page, QColor(0, 0, 0xd0));
  // Without this floor, a chart that was hardly drawn could pass the comparison that follows.
  QVERIFY2(left > 200, qPrintable(QString::number(left)));
  // One tenth is left for rounding at the edges: if the left box has 400 pixels, the right one
  // needs more than 360.
  QVERIFY2(right > left * 9 / 10, qPrintable(QString("%1 of %2").arg(right).arg(left)));
}

// A chart is drawn in lines and words, not a picture: its words can be
// found and copied, and the file holds no image.
void TstPdf::chartsAreVectorsWithTheirWordsAsText() {
  if (!buzz::testing::havePoppler()) QSKIP("poppler-utils is not installed");
  QTemporaryDir dir;
  const QString pdf = dir.filePath("chart.pdf");
  const auto printed = buzzpdf::htmlToPdf(kPage, pdf.toStdString());
  QVERIFY2(printed, why(printed));
  // The count is -1 when poppler fails, so comparing with 0 also catches a PDF that could not be
  // examined.
  QCOMPARE(buzz::testing::pdfImageCount(pdf), 0);
  const buzz::testing::PdfWords words = buzz::testing::readPdfWords(pdf);
  // Poppler splits the label "вопрос 12" at the space, so its parts are looked up separately.
  // Exactly one of each also shows that the label was not printed twice.
  QCOMPARE(words.find("вопрос").size(), std::size_t{1});
  QCOMPARE(words.find("12").size(), std::size_t{1});
}

void TstPdf::unwritablePathIsAnError() {
  // The folder does not exist, so the file cannot be created. The message must contain the path,
  // to tell the user which file failed.
  const auto printed = buzzpdf::htmlToPdf(kPage, "/nonexistent-folder/x.pdf");
  QVERIFY(!printed);
  QCOMPARE(printed.error().code, buzzpdf::PdfFault::CannotOpen);
  const std::string& message = printed.error().message;
  QVERIFY2(message.find("/nonexistent-folder/x.pdf") != std::string::npos, message.c_str());
}

// The column names and types must match the QFETCH calls in the test that uses them.
void TstPdf::sketchDrawsTheChartsShapes_data() {
  QTest::addColumn<QString>("svg");
  QTest::addColumn<QPoint>("at");  // in the chart's pixels
  QTest::addColumn<QColor>("colour");
  // The viewBox is twice the size of the picture, so all coordinates are halved. A rect from x 100
  // to 200 covers pixels 50 to 100: the point (75, 25) is inside it, and (25, 25) stays white.
  const QString open =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' "
      "viewBox='0 0 200 100'>";
  QTest::newRow("viewBox scales")
      << open + "<rect x='100' y='0' width='100' height='100' fill='#00ff00'/></svg>"
      << QPoint(75, 25) << QColor(0, 255, 0);
  QTest::newRow("outside the rect")
      << open + "<rect x='100' y='0' width='100' height='100' fill='#00ff00'/></svg>"
      << QPoint(25, 25) << QColor(Qt::white);
  // The line takes its stroke from the group. Its centre is at 50 and its width is 20, so it
  // covers rows 20 to 30 once halved.
  QTest::newRow("group stroke, own fill none")
      << open +
             "<g stroke='blue' stroke-width='20'><line x1='0' y1='50' x2='200' y2='50'/></g></svg>"
      << QPoint(50, 25) << QColor(0, 0, 255);
  QTest::newRow("path lines") << open + "<path d='M 0 0 H 200 V 100 H 0 Z' fill='red'/></svg>"
                              << QPoint(50, 25) << QColor(255, 0, 0);
  QTest::newRow("circle") << open + "<circle cx='100' cy='50' r='20' fill='#000000'/></svg>"
                          << QPoint(50, 25) << QColor(0, 0, 0);
  // Half-opaque black over the white background gives a middle grey. The rect has no x or y, which
  // count as 0.
  QTest::newRow("fill-opacity")
      << open + "<rect width='200' height='100' fill='#000000' fill-opacity='0.5'/></svg>"
      << QPoint(50, 25) << QColor(127, 127, 127);
}

void TstPdf::sketchDrawsTheChartsShapes() {
  QFETCH(QString, svg);
  QFETCH(QPoint, at);
  QFETCH(QColor, colour);
  const buzzpdf::SvgSketch sketch = buzzpdf::SvgSketch::parse(svg);
  // The size comes from width and height, not from the larger viewBox.
  QCOMPARE(sketch.width(), 100.0);
  QCOMPARE(sketch.height(), 50.0);
  // Rendering at 2.0 doubles both sides, so the point is doubled as well before its pixel is read:
  // (75, 25) becomes (150, 50).
  const QImage image = sketch.render(2.0);
  QCOMPARE(image.size(), QSize(200, 100));
  const QColor got = image.pixelColor(at * 2);
  // The differences of the three channels together must stay below 12, so a grey of 128 instead of
  // 127 passes with 3.
  QVERIFY2(std::abs(got.red() - colour.red()) + std::abs(got.green() - colour.green()) +
                   std::abs(got.blue() - colour.blue()) <
               12,
           qPrintable(got.name()));
}

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class for
// its slots to be found.
QTEST_MAIN(TstPdf)
#include "tst_pdf.moc"
