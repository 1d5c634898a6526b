// The question pack in the LAN's frames: the hall's board gets the grid and
// the question, never the answer before the quiz master shows it; the
// remote gets the answer, the comments, the sources and the notes.

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "HallFrame.h"

namespace {

// Builds one fixed pack view and checks the JSON that HallFrame::pack makes of it for the hall and
// for the remote. Two flags vary the view: whether the answer is shown to the hall, and whether
// the question is over. The data-driven test varies the first while the question is open; the last
// test ends the question and looks at the grid. The expected texts and prices repeat the values
// set here, so change both together.
buzz::PackView gridWithQuestion(bool answerToHall, bool over) {
  buzz::PackView v;
  v.kind = buzz::PackView::Kind::Grid;
  v.title = "Кубок";
  v.roundName = "Первый раунд";
  v.roundCount = 1;
  buzz::PackTheme t;
  t.name = "Реки";
  // The first cell is already played, the second is not; gridBetweenQuestions reads them by
  // position.
  t.cells = {{100, true}, {200, false}};
  v.themes = {t};
  buzz::PackQuestion q;
  q.round = 0;
  q.theme = 0;
  // Counted from zero: 1 is the second cell, the one priced 200.
  q.question = 1;
  q.themeName = "Реки";
  q.price = 200;
  q.shown = true;
  buzz::pack::ContentItem text;
  text.text = "Самая длинная река Европы";
  q.content = {text};
  q.rightAnswers = {"Волга"};
  q.comment = "3530 км";
  q.hostComment = "не подсказывать";
  q.sources = {"БРЭ"};
  q.notes = {"звук (консоль его не играет): a.mp3"};
  q.answerToHall = answerToHall;
  q.over = over;
  v.question = q;
  return v;
}

}  // namespace

class TestHallPack : public QObject {
  Q_OBJECT
 private slots:
  void hallSeesTheAnswerOnlyOnceShown_data();
  void hallSeesTheAnswerOnlyOnceShown();
  void gridBetweenQuestions();
};

void TestHallPack::hallSeesTheAnswerOnlyOnceShown_data() {
  QTest::addColumn<bool>("quizMaster");
  QTest::addColumn<bool>("shown");
  // The expected outcome, not an input: true when either of the other two columns is.
  QTest::addColumn<bool>("answer");
  QTest::newRow("hall before") << false << false << false;
  QTest::newRow("hall after") << false << true << true;
  QTest::newRow("remote before") << true << false << true;
}

void TestHallPack::hallSeesTheAnswerOnlyOnceShown() {
  QFETCH(bool, quizMaster);
  QFETCH(bool, shown);
  QFETCH(bool, answer);
  const QJsonObject p = buzznet::HallFrame::pack(gridWithQuestion(shown, false), quizMaster);
  QCOMPARE(p.value("kind").toString(), QString("grid"));
  QCOMPARE(p.value("showGrid").toBool(), false);
  const QJsonObject q = p.value("question").toObject();
  QCOMPARE(q.value("head").toString(), QString::fromUtf8("Реки — 200"));
  QCOMPARE(q.value("text").toString(), QString::fromUtf8("Самая длинная река Европы"));
  // The key itself must be absent; an empty list of answers would fail here too.
  QCOMPARE(q.contains("answers"), answer);
  QCOMPARE(q.contains("comment"), answer);
  // Guarded because the "hall before" row has no answers to read.
  if (answer) QCOMPARE(q.value("answers").toArray().at(0).toString(), QString::fromUtf8("Волга"));
  // The quiz master's own comment and the notes never reach the hall.
  QCOMPARE(q.contains("hostComment"), quizMaster);
  QCOMPARE(q.contains("notes"), quizMaster);
}

void TestHallPack::gridBetweenQuestions() {
  const QJsonObject p = buzznet::HallFrame::pack(gridWithQuestion(false, true), false);
  // The view still carries its question; being over is what brings the grid back.
  QVERIFY(p.value("showGrid").toBool());
  const QJsonArray cells = p.value("themes").toArray().at(0).toObject().value("cells").toArray();
  QCOMPARE(cells.size(), 2);
  QVERIFY(cells.at(0).toObject().value("played").toBool());
  QCOMPARE(cells.at(1).toObject().value("price").toInt(), 200);
  QCOMPARE(buzznet::HallFrame::pack(buzz::PackView{}, false).value("kind").toString(),
           QString("none"));
}

QTEST_GUILESS_MAIN(TestHallPack)
#include "tst_hall_pack.moc"
