// How a report's page is laid out on A4: every column of a wide table on the
// page, every value in its team's row, each heading on the page of what
// follows it, the charts' words as text. Read back with poppler's word boxes.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>
#include <optional>

#include "HtmlPdf.h"
#include "PdfWords.h"
#include "record/Reports.h"
#include "record/Results.h"

using buzz::testing::PdfWord;
using buzz::testing::PdfWords;

namespace {

constexpr double kMarginPt = 15 / 25.4 * 72;

const char* kStyle =
    "<style>table { border-collapse: collapse; } th, td { border: 1px solid #888; padding: 2px "
    "6px; text-align: right; } th.name, td.name { text-align: left; }</style>";

const QStringList kLongNames = {
    "Знатоки Северо-Западного федерального округа",
    "Эрудиты из Нижнего Новгорода и области",
    "Клуб интеллектуальных игр «Крылья» Казани",
    "Сборная Московского государственного университета",
    "Первая сборная Санкт-Петербурга по ЧГК",
    "Любители головоломок Екатеринбурга",
    "Дети капитана Гранта — сборная Самары",
    "Братья по разуму из Новосибирска и Томска",
    "Весёлые и находчивые студенты Воронежа",
    "Хранители тайн Великого Новгорода",
    "Ночные совы Ростова-на-Дону и Таганрога",
    "Отважные путешественники Калининграда",
};

QString page(const QString& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"/>" + QString(kStyle) +
         "</head><body>" + body + "</body></html>";
}

bool print(const QString& html, const QString& pdf) {
  const auto printed = buzzpdf::htmlToPdf(html.toStdString(), pdf.toStdString());
  const bool ok = printed.ok();
  if (!ok) qWarning("%s", printed.error().message.c_str());
  // To look at: BUZZPANEL_KEEP_PDF=folder keeps each PDF there.
  if (ok && !qEnvironmentVariableIsEmpty("BUZZPANEL_KEEP_PDF"))
    QFile::copy(pdf, qEnvironmentVariable("BUZZPANEL_KEEP_PDF") + "/" + QFileInfo(pdf).fileName());
  return ok;
}

// What a reader sees go wrong: a word beyond the margins (cut or off the
// paper), or two words of one line on top of each other. Empty when none.
QString layoutFault(const PdfWords& pdf) {
  const double slack = 1;
  for (const PdfWord& w : pdf.words) {
    const QSizeF size = pdf.pages[static_cast<std::size_t>(w.page)];
    if (w.box.left() < kMarginPt - slack || w.box.right() > size.width() - kMarginPt + slack ||
        w.box.top() < kMarginPt - slack || w.box.bottom() > size.height() - kMarginPt + slack)
      return QString("\"%1\" on page %2 is outside the margins: %3,%4 to %5,%6")
          .arg(w.text)
          .arg(w.page + 1)
          .arg(w.box.left())
          .arg(w.box.top())
          .arg(w.box.right())
          .arg(w.box.bottom());
  }
  for (std::size_t i = 0; i < pdf.words.size(); ++i) {
    for (std::size_t j = i + 1; j < pdf.words.size(); ++j) {
      const PdfWord& a = pdf.words[i];
      const PdfWord& b = pdf.words[j];
      if (a.page != b.page) continue;
      const double high =
          std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
      const double wide =
          std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left());
      if (high > 0.5 * std::min(a.box.height(), b.box.height()) && wide > 0.5)
        return QString("\"%1\" and \"%2\" overlap on page %3").arg(a.text, b.text).arg(a.page + 1);
    }
  }
  return {};
}

// The word of keys (matching key) nearest above w on its page, at its
// height or higher: the first line of w's row where keys start each row.
std::optional<PdfWord> keyAbove(const PdfWords& pdf, const PdfWord& w,
                                const QRegularExpression& key) {
  std::optional<PdfWord> best;
  for (const PdfWord& k : pdf.words) {
    if (k.page != w.page || !key.match(k.text).hasMatch()) continue;
    if (k.box.top() > w.box.top() + 0.5 || k.box.left() > w.box.left()) continue;
    if (!best || k.box.top() > best->box.top()) best = k;
  }
  return best;
}

// Each heading's line has a line below it on its page, besides the page's number.
QString headingAlone(const PdfWords& pdf, const QStringList& headings) {
  for (const QString& h : headings) {
    bool seen = false;
    for (int p = 0; p < static_cast<int>(pdf.pages.size()); ++p) {
      QStringList lines = pdf.pageText(p).split('\n', Qt::SkipEmptyParts);
      if (!lines.isEmpty() && lines.back() == QString::number(p + 1)) lines.removeLast();
      const qsizetype at = lines.indexOf(h);
      if (at < 0) continue;
      seen = true;
      if (at + 1 == lines.size())
        return QString("\"%1\" is the last line of page %2").arg(h).arg(p + 1);
    }
    if (!seen) return QString("\"%1\" is not on a line of its own").arg(h);
  }
  return {};
}

const QStringList kShortNames = {
    "Эрудиты", "Знатоки", "Совы", "Крылья", "Команда", "Весёлые", "Дети капитана Гранта"};

// The results of teams over games of questions each, in ranges of ten. The
// last range's points are 101, 102, ..., each once, so each can be found in
// its team's row.
buzz::Results resultsOf(const QStringList& names, int questions, int games) {
  buzz::Results r;
  for (int g = 0; g < games; ++g) {
    buzz::Results::Game game;
    game.title = QString("игра-%1.jsonl").arg(g + 1).toStdString();
    game.name = game.title;
    game.format = "brainring";
    game.questions = static_cast<std::uint64_t>(questions);
    r.games.push_back(game);
  }
  r.rangeSize = 10;
  const int ranges = (questions + 9) / 10;
  const int played = questions * games;
  for (int i = 0; i < names.size(); ++i) {
    buzz::TeamResult t;
    t.name = names[i].toStdString();
    t.score = 40 - i;
    t.place = i + 1;
    t.right = 20 - i;
    t.wrong = i;
    t.falseStarts = i % 3;
    t.firstPresses = 12 - i / 2;
    t.reactions = {12345 + i * 1000, 23456 + i * 1000, 34567 + i * 1000};
    for (int k = 0; k + 1 < ranges; ++k) t.pointsByRange.push_back((i + k) % 4);
    t.pointsByRange.push_back(101 + i);
    for (int g = 0; g < games; ++g) t.scoreByGame.push_back(20 - i - g);
    r.standings.push_back(t);
    std::vector<buzz::ScorePoint> s;
    for (int q = 0; q <= played; q += 2)
      s.push_back({static_cast<std::uint64_t>(q), (40 - i) * q / played});
    r.series.push_back(s);
  }
  return r;
}

// Whether a line (a table's border) is drawn right of the word on its
// line and inside the right margin.
bool lineRightOf(const QString& pdf, const PdfWords& words, const PdfWord& w) {
  const QImage shot = buzz::testing::renderPdfPage(pdf, w.page, 144);
  if (shot.isNull()) return false;
  const double width = words.pages[static_cast<std::size_t>(w.page)].width();
  const double scale = shot.width() / width;
  const int y = qRound(w.box.center().y() * scale);
  for (int x = qRound(w.box.right() * scale) + 2; x <= qRound((width - kMarginPt) * scale); ++x)
    if (qGray(shot.pixel(x, y)) < 200) return true;
  return false;
}

QStringList captured(const QString& html, const QString& pattern) {
  QStringList out;
  const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
  for (auto it = re.globalMatch(html); it.hasNext();)
    out << QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText().simplified();
  return out;
}

}  // namespace

class TstPdfLayout : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void everyColumnOfAWideTableIsOnThePage_data();
  void everyColumnOfAWideTableIsOnThePage();
  void aHeadingStaysWithWhatFollows_data();
  void aHeadingStaysWithWhatFollows();
  void aReportKeepsEveryColumnAndName_data();
  void aReportKeepsEveryColumnAndName();

 private:
  QTemporaryDir dir_;
};

void TstPdfLayout::init() {
  if (!buzz::testing::havePoppler()) QSKIP("poppler-utils is not installed");
}

void TstPdfLayout::everyColumnOfAWideTableIsOnThePage_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("columns");
  QTest::addColumn<bool>("longNames");
  QTest::addColumn<bool>("named");  // a column of names, or numbers only
  QTest::newRow("seven teams, a short game's team table") << 7 << 8 << false << true;
  QTest::newRow("twelve long names, four ranges") << 12 << 11 << true << true;
  QTest::newRow("twelve long names, thirty columns") << 12 << 30 << true << true;
  QTest::newRow("forty-five rows over pages") << 45 << 14 << true << true;
  QTest::newRow("numbers only") << 12 << 25 << false << false;
}

// Each cell holds a word of its own (r3c7: row 3, column 7), each row's
// first cell r3k, each head h7: every one must be on the page, in its row.
void TstPdfLayout::everyColumnOfAWideTableIsOnThePage() {
  QFETCH(int, rows);
  QFETCH(int, columns);
  QFETCH(bool, longNames);
  QFETCH(bool, named);
  const QString nameClass = named ? " class=\"name\"" : "";
  QString table = "<h2>Команды</h2><table><tr><th" + nameClass + ">Команда</th>";
  for (int c = 1; c < columns; ++c) table += QString("<th>вопросы h%1</th>").arg(c);
  table += "</tr>";
  for (int r = 0; r < rows; ++r) {
    const QString name =
        longNames ? " " + kLongNames[r % kLongNames.size()] : QString(named ? " Совы" : "");
    table += QString("<tr><td%1>r%2k%3</td>").arg(nameClass).arg(r).arg(name);
    for (int c = 1; c < columns; ++c) table += QString("<td>r%1c%2</td>").arg(r).arg(c);
    table += "</tr>";
  }
  table += "</table>";
  const QString pdf = dir_.filePath(QString("table-%1x%2.pdf").arg(rows).arg(columns));
  QVERIFY(print(page(table), pdf));
  const PdfWords words = buzz::testing::readPdfWords(pdf);
  QVERIFY(!words.words.empty());
  const QString fault = layoutFault(words);
  QVERIFY2(fault.isEmpty(), qPrintable(fault));

  const QRegularExpression key("^r\\d+k$");
  for (int r = 0; r < rows; ++r) {
    QVERIFY2(!words.find(QString("r%1k").arg(r)).empty(), qPrintable(QString("r%1k").arg(r)));
    for (int c = 1; c < columns; ++c) {
      const QString cell = QString("r%1c%2").arg(r).arg(c);
      const std::vector<PdfWord> found = words.find(cell);
      QVERIFY2(found.size() == 1, qPrintable(cell + " is not there once"));
      const std::optional<PdfWord> row = keyAbove(words, found.front(), key);
      QVERIFY2(row && row->text == QString("r%1k").arg(r),
               qPrintable(cell + " is in the row of " + (row ? row->text : "none")));
      // A page that shows a column shows its head.
      bool head = false;
      for (const PdfWord& h : words.find(QString("h%1").arg(c)))
        head = head || h.page == found.front().page;
      QVERIFY2(head, qPrintable(cell + "'s page has no head of its column"));
    }
  }

  // The table's right-hand line is drawn, inside the margin.
  QVERIFY2(lineRightOf(pdf, words, words.find(QString("r0c%1").arg(columns - 1)).front()),
           "no right-hand line inside the margin");
}

void TstPdfLayout::aHeadingStaysWithWhatFollows_data() {
  QTest::addColumn<QString>("follows");
  QTest::addColumn<QString>("word");  // its first word
  QTest::newRow("a chart") << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 640 260'>"
                              "<text x='10' y='20'>подпись</text>"
                              "<line x1='0' y1='250' x2='640' y2='250' stroke='#999'/></svg>"
                           << "подпись";
  QTest::newRow("a table") << "<table><tr><th>шапка</th></tr><tr><td>ячейка</td></tr>"
                              "<tr><td>ещё</td></tr></table>"
                           << "шапка";
  QTest::newRow("a paragraph") << "<p>абзац</p>"
                               << "абзац";
}

// The heading lands at every height of a page in turn, the last line among them.
void TstPdfLayout::aHeadingStaysWithWhatFollows() {
  QFETCH(QString, follows);
  QFETCH(QString, word);
  for (int filler = 20; filler <= 60; ++filler) {
    QString body;
    for (int i = 0; i < filler; ++i) body += QString("<p>строка %1</p>").arg(i);
    body += "<h2>Заголовок</h2>" + follows;
    const QString pdf = dir_.filePath(QString("heading-%1.pdf").arg(filler));
    QVERIFY(print(page(body), pdf));
    const PdfWords words = buzz::testing::readPdfWords(pdf);
    const std::vector<PdfWord> heading = words.find("Заголовок");
    const std::vector<PdfWord> next = words.find(word);
    QVERIFY2(heading.size() == 1 && !next.empty(), qPrintable(QString::number(filler)));
    QVERIFY2(heading.front().page == next.front().page,
             qPrintable(QString("after %1 lines: the heading on page %2, \"%3\" on page %4")
                            .arg(filler)
                            .arg(heading.front().page + 1)
                            .arg(word)
                            .arg(next.front().page + 1)));
  }
}

void TstPdfLayout::aReportKeepsEveryColumnAndName_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<int>("questions");
  QTest::addColumn<int>("games");
  // Lines that show each name whole: the two charts, the standings, and where
  // the names are short, the per-team table.
  QTest::addColumn<int>("whole");
  QTest::newRow("seven teams, a short game") << kShortNames << 8 << 1 << 4;
  QTest::newRow("seven long names, 36 questions") << kLongNames.mid(0, 7) << 36 << 1 << 3;
  // The widest a console makes: twelve teams over two games, four ranges.
  QTest::newRow("twelve long names, two games of 36") << kLongNames << 36 << 2 << 3;
}

void TstPdfLayout::aReportKeepsEveryColumnAndName() {
  QFETCH(QStringList, names);
  QFETCH(int, questions);
  QFETCH(int, games);
  QFETCH(int, whole);
  const buzz::Results results = resultsOf(names, questions, games);
  const std::string report = buzz::htmlReport(results, buzz::ReportLanguage::Russian);
  const QString html = QString::fromStdString(report);
  const QString pdf =
      dir_.filePath(QString("report-%1-%2-%3.pdf").arg(names.size()).arg(questions).arg(games));
  QVERIFY(print(html, pdf));
  const PdfWords words = buzz::testing::readPdfWords(pdf);
  QVERIFY(!words.words.empty());
  const QString fault = layoutFault(words);
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
  QCOMPARE(buzz::testing::pdfImageCount(pdf), 0);

  // Every column's head, the ranges' among them.
  for (const QString& head : captured(html, "<th[^>]*>(.*?)</th>"))
    for (const QString& w : head.split(' ', Qt::SkipEmptyParts))
      QVERIFY2(!words.find(w).empty(), qPrintable("head \"" + head + "\": " + w));

  // The last range's points, each in its team's row.
  QStringList firsts;
  for (const QString& n : names) firsts << QRegularExpression::escape(n.section(' ', 0, 0));
  const QRegularExpression key("^(" + firsts.join('|') + ")$");
  for (std::size_t i = 0; i < results.standings.size(); ++i) {
    const QString points = QString::number(results.standings[i].pointsByRange.back());
    const std::vector<PdfWord> found = words.find(points);
    QVERIFY2(found.size() == 1, qPrintable(points + " is not there once"));
    const std::optional<PdfWord> row = keyAbove(words, found.front(), key);
    const QString team = QString::fromStdString(results.standings[i].name);
    QVERIFY2(row && row->text == team.section(' ', 0, 0),
             qPrintable(points + " is in the row of " + (row ? row->text : "none")));
    QVERIFY2(lineRightOf(pdf, words, found.front()),
             qPrintable("no right-hand line inside the margin after " + points));
  }

  QStringList lines;
  for (int p = 0; p < static_cast<int>(words.pages.size()); ++p)
    lines += words.pageText(p).split('\n');
  for (const QString& n : names) {
    const auto shown = std::count_if(lines.begin(), lines.end(),
                                     [&n](const QString& line) { return line.contains(n); });
    QVERIFY2(shown >= whole, qPrintable(QString("\"%1\" is whole on %2 lines").arg(n).arg(shown)));
  }

  const QStringList headings = captured(html, "<h2>(.*?)</h2>");
  QCOMPARE(headings.size(), 4);
  const QString alone = headingAlone(words, headings);
  QVERIFY2(alone.isEmpty(), qPrintable(alone));

  // Both charts name every team in words, on the page of their headings.
  for (const QString& chart : {headings[2], headings[3]}) {
    int at = -1;
    for (int p = 0; p < static_cast<int>(words.pages.size()); ++p)
      if (words.pageText(p).split('\n').contains(chart)) at = p;
    QVERIFY2(at >= 0, qPrintable(chart));
    const QString text = words.pageText(at);
    for (const QString& n : names)
      QVERIFY2(text.contains(n), qPrintable(chart + " does not name " + n));
  }
}

QTEST_MAIN(TstPdfLayout)
#include "tst_pdf_layout.moc"
