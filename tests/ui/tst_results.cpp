// "Итоги": the results window and the board's results follow a scripted game
// as the quiz master drives it (F3, F4, the window's buttons), in Russian and
// in English, and "Сохранить итоги…" writes every kind of report.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "board/AudienceBoard.h"
#include "console/Console.h"
#include "game/GamePage.h"
#include "game/QtGameTexts.h"
#include "link/KeyboardSource.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "results/ResultsFeed.h"
#include "results/ResultsWindow.h"
#include "results/ResultsWords.h"

namespace {

// The cell of team's row under the heading column; "?" when either is missing.
QString cell(const QTableWidget* t, const QString& team, const QString& column) {
  int col = -1;
  for (int c = 0; c < t->columnCount(); ++c)
    if (t->horizontalHeaderItem(c) != nullptr && t->horizontalHeaderItem(c)->text() == column)
      col = c;
  for (int r = 0; r < t->rowCount() && col >= 0; ++r) {
    for (int c = 0; c < t->columnCount(); ++c) {
      if (t->item(r, c) != nullptr && t->item(r, c)->text() == team)
        return t->item(r, col) != nullptr ? t->item(r, col)->text() : QString("?");
    }
  }
  return QStringLiteral("?");
}

QStringList tableRows(const QTableWidget* t) {
  QStringList rows;
  for (int r = 0; r < t->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c)
      cells << (t->item(r, c) ? t->item(r, c)->text() : "");
    rows << cells.join('|');
  }
  return rows;
}

QStringList boardRows(const AudienceBoard* b) {
  QStringList rows;
  for (const QStringList& r : b->results().rows) rows << r.join('|');
  return rows;
}

// One question of "Мультибрейн": start, the signal, button pressed afterMs
// later (at least 1100 ms), the verdict box answered with verdict.
void playQuestion(ConsoleRig& rig, GamePage* page, int button, const QString& verdict,
                  int afterMs = 1400) {
  QTest::mouseClick(child<QPushButton>(page, "start"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(page, "restart"), Qt::LeftButton);
  rig.clock.now += 1100;
  QTest::qWait(30);
  rig.clock.now += afterMs - 1100;
  BoxSeen box;
  answerNextBox(verdict, &box);
  rig.console->keyboard()->injectPress(button - 1);
  QTRY_VERIFY(box.seen);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QTest::mouseClick(child<QPushButton>(page, "reset"), Qt::LeftButton);
}

// Fills the next file dialog as a person does: the kind picked (when given),
// the name typed, Enter. Call before the click that opens it.
void answerSaveDialog(const QString& path, bool* answered = nullptr, const QString& kind = {}) {
  QTimer::singleShot(0, [path, answered, kind] {
    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!kind.isEmpty()) {
      QVERIFY2(dialog->nameFilters().contains(kind), qPrintable(dialog->nameFilters().join('|')));
      dialog->selectNameFilter(kind);
    }
    auto* name = child<QLineEdit>(dialog, "fileNameEdit");
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    if (answered != nullptr) *answered = true;
  });
}

}  // namespace

class ResultsTest : public QObject {
  Q_OBJECT
 private slots:
  void resultsFollowTheGame_data();
  void resultsFollowTheGame();
  void saveWritesEveryKind_data();
  void saveWritesEveryKind();
  void saveThatFailsSaysSo();
  void damagedRecordIsSaidAndNotSaved_data();
  void damagedRecordIsSaidAndNotSaved();
  void medianOfEveryCount_data();
  void medianOfEveryCount();
  void rangesEndWithTheGame_data();
  void rangesEndWithTheGame();
  void packPointsByRoundAndTheme();
};

void ResultsTest::resultsFollowTheGame_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("points");
  QTest::addColumn<QString>("right");
  QTest::addColumn<QString>("wrong");
  QTest::addColumn<QString>("median");
  QTest::addColumn<QString>("best");
  QTest::addColumn<QString>("ms");
  QTest::addColumn<QString>("decimal");  // the language's mark, as its reports write it
  QTest::addColumn<QString>("report");   // the saved report's heading
  QTest::newRow("Russian") << false << "Итоги"
                           << "Очки"
                           << "Верно"
                           << "Неверно"
                           << "Медиана"
                           << "Лучшее"
                           << "мс"
                           << ","
                           << "<h1>Итоги игры</h1>";
  QTest::newRow("English") << true << "Results"
                           << "Points"
                           << "Right"
                           << "Wrong"
                           << "Median"
                           << "Best"
                           << "ms"
                           << "."
                           << "<h1>Game results</h1>";
}

void ResultsTest::resultsFollowTheGame() {
  QFETCH(bool, english);
  QFETCH(QString, title);
  QFETCH(QString, points);
  QFETCH(QString, right);
  QFETCH(QString, wrong);
  QFETCH(QString, median);
  QFETCH(QString, best);
  QFETCH(QString, ms);
  QFETCH(QString, decimal);
  QFETCH(QString, report);
  Translations translations;
  if (english) QVERIFY(translations.install(Translations::Language::English));
  // The engine's words through the translators, as the program gives them.
  const QtGameTexts texts;
  ConsoleRig rig(buzz::GameType::MultiBrain, "CON", nullptr, &texts);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();

  // F3 opens the window.
  QTest::keyClick(&sheet, Qt::Key_F3);
  ResultsWindow* window = sheet.resultsWindow();
  QVERIFY(window != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(window->windowTitle(), title);
  auto* table = child<QTableWidget>(window, "resultsTable");
  auto* none = child<QLabel>(window, "resultsEmpty");
  QVERIFY(none->isVisible());  // no question played yet

  playQuestion(rig, page, 1, english ? "Yes" : "Да");
  QTRY_COMPARE(cell(table, "Эрудиты", right), QString("1"));
  QVERIFY(!none->isVisible());
  QCOMPARE(cell(table, "Эрудиты", points),
           QString::number(rig.console->facts().snapshot().teams[0].score));
  // The reaction after the signal, to the box's 0.1 ms.
  QCOMPARE(cell(table, "Эрудиты", best), "1400" + decimal + "0 " + ms);
  QCOMPARE(cell(table, "Знатоки", wrong), QString("0"));
  QCOMPARE(cell(table, "Знатоки", best), QString("—"));
  // A wrong answer counts at once, with the window left open.
  playQuestion(rig, page, 2, english ? "No" : "Нет");
  QTRY_COMPARE(cell(table, "Знатоки", wrong), QString("1"));
  QCOMPARE(tableRows(table).first().section('|', 1, 1), QString("Эрудиты"));  // leads

  // F4 in the results window: the board opens with the same table.
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTest::keyClick(table, Qt::Key_F4);
  AudienceBoard* board = sheet.board();
  QVERIFY(board != nullptr);
  QVERIFY(board->showingResults());
  QCOMPARE(boardRows(board), tableRows(table));
  // /results.json on the LAN: the report's JSON and the same table for the board page.
  const QJsonObject lan = QJsonDocument::fromJson(sheet.results().route().json()).object();
  QCOMPARE(lan["standings"][0]["team"].toString(), QString("Эрудиты"));
  QCOMPARE(lan["standings"][0]["right"].toInt(), 1);
  QStringList lanRows;
  for (const QJsonValue& row : lan["screen"]["rows"].toArray()) {
    QStringList cells;
    for (const QJsonValue& c : row.toArray()) cells << c.toString();
    lanRows << cells.join('|');
  }
  QCOMPARE(lanRows, tableRows(table));
  // A saved report speaks the console's language too, with the same decimal
  // mark, and names the game by the folder it was played in and its start.
  const QString html = QString::fromStdString(sheet.results().report(ResultsFeed::Kind::Html));
  QVERIFY(html.contains(report));
  QVERIFY2(html.contains("<td>1400" + decimal + "0 " + ms + "</td>"), qPrintable(html));
  const QString game = QDir(rig.dir->path()).dirName() + "/2026-12-20 19:05";
  QVERIFY2(html.contains(game), qPrintable(game));
  QVERIFY(child<QPushButton>(window, "boardResults")->isChecked());
  // The board follows the next verdict too; a faster answer is the best,
  // the median of two their mean.
  playQuestion(rig, page, 1, english ? "Yes" : "Да", 1250);
  QTRY_COMPARE(cell(table, "Эрудиты", right), QString("2"));
  QCOMPARE(cell(table, "Эрудиты", best), "1250" + decimal + "0 " + ms);
  QCOMPARE(cell(table, "Эрудиты", median), "1325" + decimal + "0 " + ms);
  QTRY_COMPARE(boardRows(board), tableRows(table));
  // F4 on the main window brings the game back.
  sheet.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  QTest::keyClick(&sheet, Qt::Key_F4);
  QVERIFY(!board->showingResults());
  QVERIFY(!child<QPushButton>(window, "boardResults")->isChecked());
  // The window's own button does the same.
  QTest::mouseClick(child<QPushButton>(window, "boardResults"), Qt::LeftButton);
  QVERIFY(board->showingResults());
}

void ResultsTest::saveWritesEveryKind_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("kind");  // the dialog's filter; empty: as it opens
  QTest::addColumn<QByteArray>("starts");
  QTest::newRow("HTML") << "итоги.html" << QString() << QByteArray("<!DOCTYPE html>");
  QTest::newRow("CSV") << "итоги.csv"
                       << "Таблица CSV (*.csv)"
                       << QByteArray("\xEF\xBB\xBFИгра (папка/начало);Вопрос;");
  QTest::newRow("standings CSV") << "таблица.csv"
                                 << "Турнирная таблица CSV (*.csv)"
                                 << QByteArray("\xEF\xBB\xBFМесто;Команда;Очки;Верно;");
  QTest::newRow("JSON") << "итоги.json" << QString() << QByteArray("{");
  QTest::newRow("PDF") << "итоги.pdf" << QString() << QByteArray("%PDF-");
}

void ResultsTest::saveWritesEveryKind() {
  QFETCH(QString, file);
  QFETCH(QString, kind);
  QFETCH(QByteArray, starts);
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  playQuestion(rig, sheet.gamePage(), 1, "Да");
  sheet.showResults();
  ResultsWindow* window = sheet.resultsWindow();
  QTemporaryDir dir;
  const QString path = dir.filePath(file);
  bool answered = false;
  answerSaveDialog(path, &answered, kind);
  QTest::mouseClick(child<QPushButton>(window, "saveResults"), Qt::LeftButton);
  QTRY_VERIFY(answered);
  QFile f(path);
  QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
  const QByteArray bytes = f.readAll();
  QVERIFY2(bytes.startsWith(starts), bytes.left(40).constData());
  if (!file.endsWith(".pdf")) QVERIFY(bytes.contains("Эрудиты"));
}

void ResultsTest::saveThatFailsSaysSo() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  sheet.showResults();
  answerSaveDialog("/nonexistent-folder/итоги.csv");
  BoxSeen box;
  answerNextBox("OK", &box);
  QTest::mouseClick(child<QPushButton>(sheet.resultsWindow(), "saveResults"), Qt::LeftButton);
  QTRY_VERIFY(box.seen);
  QVERIFY2(box.text.startsWith("Итоги не сохранены: "), qPrintable(box.text));
}

void ResultsTest::damagedRecordIsSaidAndNotSaved_data() {
  QTest::addColumn<QByteArray>("line");  // appended to the record mid-game
  // Part of what the window says over the table; %1: the appended line's number.
  QTest::addColumn<QString>("said");
  QTest::newRow("a garbage line") << QByteArray("\x01\xFFnot a line\n") << "строка %1 не читается";
  QTest::newRow("a newer version")
      << QByteArray("{\"ev\":\"session\",\"version\":3,\"format\":\"multibrain\",\"t\":1}\n")
      << "версия записи 3, эта программа читает до 2";
}

// The record is damaged under the console (a disk's fault, a hand's edit):
// the window says so over what still reads, and saves no report of it.
void ResultsTest::damagedRecordIsSaidAndNotSaved() {
  QFETCH(QByteArray, line);
  QFETCH(QString, said);
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  playQuestion(rig, sheet.gamePage(), 1, "Да");
  sheet.showResults();
  ResultsWindow* window = sheet.resultsWindow();
  auto* damage = child<QLabel>(window, "resultsDamaged");
  QVERIFY(!damage->isVisible());
  {
    QFile record(QString::fromStdString(rig.console->record().path()));
    QVERIFY(record.open(QIODevice::ReadWrite | QIODevice::Append));
    QVERIFY(record.seek(0));
    if (said.contains("%1")) said = said.arg(record.readAll().count('\n') + 1);
    QCOMPARE(record.write(line), line.size());
  }
  playQuestion(rig, sheet.gamePage(), 2, "Да");
  QTRY_VERIFY(damage->isVisible());
  QVERIFY2(damage->text().contains(said), qPrintable(damage->text()));
  QVERIFY(damage->text().contains("game-record.jsonl"));
  QVERIFY(damage->text().contains("сохранить их нельзя"));
  // The table still shows what reads.
  auto* table = child<QTableWidget>(window, "resultsTable");
  QCOMPARE(cell(table, "Эрудиты", "Верно"), QString("1"));
  QTemporaryDir dir;
  const QString path = dir.filePath("итоги.html");
  answerSaveDialog(path);
  BoxSeen box;
  answerNextBox("OK", &box);
  QTest::mouseClick(child<QPushButton>(window, "saveResults"), Qt::LeftButton);
  QTRY_VERIFY(box.seen);
  QCOMPARE(box.text, QString("Итоги не сохранены: запись игры повреждена, отчёт был бы неполон"));
  QVERIFY(!QFile::exists(path));
}

void ResultsTest::medianOfEveryCount_data() {
  QTest::addColumn<QList<qint64>>("reactions");  // 0.1 ms ticks, in the order pressed
  QTest::addColumn<QString>("median");
  QTest::addColumn<QString>("best");
  QTest::newRow("one") << QList<qint64>{12000} << "1200.0"
                       << "1200.0";
  QTest::newRow("two") << QList<qint64>{13000, 12000} << "1250.0"
                       << "1200.0";
  QTest::newRow("three") << QList<qint64>{20000, 12000, 13000} << "1300.0"
                         << "1200.0";
  QTest::newRow("four") << QList<qint64>{20000, 12000, 15000, 13000} << "1400.0"
                        << "1200.0";
  QTest::newRow("two equal") << QList<qint64>{13000, 13000} << "1300.0"
                             << "1300.0";
  QTest::newRow("four, middle equal") << QList<qint64>{9000, 13000, 13000, 30000} << "1300.0"
                                      << "900.0";
  QTest::newRow("two a tick apart") << QList<qint64>{12001, 12000} << "1200.1"
                                    << "1200.0";
}

// The median both the console's table and the saved report show, from a
// record of one team's first press after the signal in each question.
void ResultsTest::medianOfEveryCount() {
  QFETCH(QList<qint64>, reactions);
  QFETCH(QString, median);
  QFETCH(QString, best);
  std::vector<buzz::RecordLine> lines{buzz::rec::Session{"multibrain", 0, buzz::kRecordVersion, ""},
                                      buzz::rec::Team{0, "Эрудиты", 1, 0, 0}};
  std::uint64_t q = 0;
  for (const qint64 ticks : reactions) {
    ++q;
    lines.push_back(buzz::rec::Question{q, "", false, 0});
    lines.push_back(buzz::rec::Signal{q, 60, 0});
    buzz::rec::Press press;
    press.q = q;
    press.row = 0;
    press.team = "Эрудиты";
    press.button = 1;
    press.t = static_cast<std::uint32_t>(ticks);
    press.event = 1;
    press.eligible = true;
    press.reaction = ticks;
    lines.push_back(press);
  }
  const buzz::Results results = buzz::computeResults(lines, "game");
  const buzznet::ResultsTable t = ResultsWords::table(results);
  QCOMPARE(t.rows.size(), 1);
  // The window and the report alike write the Russian decimal comma.
  const auto ru = [](QString v) { return v.replace('.', ','); };
  QCOMPARE(t.rows[0][t.columns.indexOf("Медиана")], ru(median) + " мс");
  QCOMPARE(t.rows[0][t.columns.indexOf("Лучшее")], ru(best) + " мс");
  const std::string html = buzz::htmlReport(results, buzz::ReportLanguage::Russian);
  const std::string cells =
      "<td>" + ru(median).toStdString() + " мс</td><td>" + ru(best).toStdString() + " мс</td>";
  QVERIFY2(html.find(cells) != std::string::npos, cells.c_str());
  const std::string json = buzz::jsonReport(results);
  const std::string key = "\"median_reaction_ms\":" + median.toStdString() + ",";
  QVERIFY2(json.find(key) != std::string::npos, key.c_str());
}

void ResultsTest::rangesEndWithTheGame_data() {
  QTest::addColumn<int>("questions");
  QTest::addColumn<QString>("window");  // the last range's heading in the window and on the board
  QTest::addColumn<QString>("report");  // and in the saved report
  QTest::newRow("36 questions") << 36 << "Вопросы 31–36"
                                << "<th>вопросы 31–36</th></tr>";
  QTest::newRow("31 questions") << 31 << "Вопрос 31"
                                << "<th>вопрос 31</th></tr>";
  QTest::newRow("40 questions") << 40 << "Вопросы 31–40"
                                << "<th>вопросы 31–40</th></tr>";
}

// The points by range of ten questions: the last range as far as the game went.
void ResultsTest::rangesEndWithTheGame() {
  QFETCH(int, questions);
  QFETCH(QString, window);
  QFETCH(QString, report);
  std::vector<buzz::RecordLine> lines{buzz::rec::Session{"multibrain", 0, buzz::kRecordVersion, ""},
                                      buzz::rec::Team{0, "Эрудиты", 1, 0, 0}};
  for (int q = 1; q <= questions; ++q) {
    const auto n = static_cast<std::uint64_t>(q);
    lines.push_back(buzz::rec::Question{n, "", false, 0});
    lines.push_back(buzz::rec::VerdictLine{n, 0, "Эрудиты", buzz::Verdict::Yes});
    lines.push_back(buzz::rec::Score{n, 0, "Эрудиты", q, 0, buzz::rec::Cause::Change, n});
  }
  const buzz::Results results = buzz::computeResults(lines, "game-record.jsonl");
  const buzznet::ResultsTable t = ResultsWords::table(results);
  QCOMPARE(t.columns.last(), window);
  QCOMPARE(t.columns[t.columns.size() - 2], QString("Вопросы 21–30"));
  QCOMPARE(t.rows[0].last(), QString::number(questions - 30));
  const std::string html = buzz::htmlReport(results, buzz::ReportLanguage::Russian);
  QVERIFY2(html.find(report.toStdString()) != std::string::npos, qPrintable(report));
}

void ResultsTest::packPointsByRoundAndTheme() {
  // Without a pack there is nothing to show.
  QVERIFY(ResultsWords::packTable(buzz::Results{}).columns.isEmpty());
  buzz::Results r;
  r.rounds = {"Первый раунд", "Финал"};
  r.themes = {"Первый раунд: Реки", "Первый раунд: Горы", "Финал: Последняя тема"};
  buzz::TeamResult ivan;
  ivan.name = "Иван";
  ivan.pointsByRound = {50, 0};
  ivan.pointsByTheme = {300, -250, 0};
  buzz::TeamResult petr;
  petr.name = "Пётр";
  petr.pointsByRound = {250};  // a team may hold fewer than the pack's
  petr.pointsByTheme = {0, 250};
  r.standings = {petr, ivan};
  const buzznet::ResultsTable t = ResultsWords::packTable(r);
  QCOMPARE(t.columns, (QStringList{"Команда", "Раунд: Первый раунд", "Раунд: Финал",
                                   "Тема: Первый раунд: Реки", "Тема: Первый раунд: Горы",
                                   "Тема: Финал: Последняя тема"}));
  QCOMPARE(t.rows.size(), 2);
  QCOMPARE(t.rows[0], (QStringList{"Пётр", "250", "0", "0", "250", "0"}));
  QCOMPARE(t.rows[1], (QStringList{"Иван", "50", "0", "300", "-250", "0"}));
}

QTEST_MAIN(ResultsTest)
#include "tst_results.moc"
