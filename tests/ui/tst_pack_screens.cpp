// The question pack on the quiz master's window and the hall's board: a grid
// of six long themes by five prices with every theme name whole, played
// cells dark (and not clickable on the console), a click that picks its
// cell, the question with its answer for the quiz master, the hall's answer
// only once shown. PACK_SCREENS_PNG=<folder> saves what they drew, to look at.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtGlobal>

#include "board/AudienceBoard.h"
#include "game/PackPanel.h"
#include "support/ConsoleRig.h"

namespace {

// Builds one round in which a question's index is its price divided by 100, less one: cell 3, 1 is
// theme 3 at 200. Every question has the same text and answer, so a test can look for them
// whichever cell it picks.
std::shared_ptr<const buzz::pack::QuestionPack> sixByFive() {
  auto p = std::make_shared<buzz::pack::QuestionPack>();
  p->name = "Кубок города";
  buzz::pack::Round r;
  r.name = "Первый раунд";
  const char* names[] = {"Великие реки и озёра Евразии, Африки и обеих Америк",
                         "Кино",
                         "Писатели девятнадцатого века и их самые известные персонажи",
                         "Химические элементы периодической таблицы Менделеева",
                         "Спорт",
                         "Столицы государств, которых больше нет на политической карте мира"};
  for (const char* n : names) {
    buzz::pack::Theme t;
    t.name = n;
    for (int price = 100; price <= 500; price += 100) {
      buzz::pack::Question q;
      q.price = price;
      buzz::pack::ContentItem text;
      text.text = "Эта река длиннее всех в Европе и впадает в Каспийское море.";
      q.content.push_back(text);
      q.rightAnswers = {"Волга"};
      // Only index 2 of each theme has a picture, placed after the text. The board test picks such
      // a cell to see the picture requested.
      if (price == 300) {
        buzz::pack::ContentItem picture;
        picture.kind = buzz::pack::ContentItem::Kind::Image;
        picture.entry = "Images/карта.png";
        q.content.push_back(picture);
      }
      q.comment = "Длина около 3530 км.";
      q.sources = {"Большая российская энциклопедия"};
      t.questions.push_back(q);
    }
    // push_back stores a copy, so the theme must have all its questions by now; the same holds for
    // the round when it is put in the pack.
    r.themes.push_back(t);
  }
  p->rounds = {r};
  return p;
}

}  // namespace

// Both tests play the 500 cell of theme 0 first, then check what the panel or the board makes of
// the console's state. Each has its own console.
class TestPackPanel : public QObject {
  Q_OBJECT
 private slots:
  void gridKeepsThemesWholeAndCellsPick();
  void boardShowsTheGridThenTheQuestionAndTheAnswerWhenShown();
};

namespace {

// Does nothing unless the variable names a folder, so the pictures play no part in whether a test
// passes.
void save(QWidget& w, const char* name) {
  if (const QByteArray dir = qgetenv("PACK_SCREENS_PNG"); !dir.isEmpty())
    w.grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

}  // namespace

void TestPackPanel::gridKeepsThemesWholeAndCellsPick() {
  buzz::testing::ConsoleRig rig(buzz::GameType::OwnGame);
  buzz::Console& console = *rig.console;
  QVERIFY(
      console.command(buzz::cmd::OpenPack{sixByFive(), nullptr, "/packs/кубок.siq"}).accepted());
  QVERIFY(console.command(buzz::cmd::PickCell{0, 0, 4}).accepted());
  // A question that begins spends its cell; the next is picked.
  buzz::ConsoleInternals::engine(console).OnStart();
  QVERIFY(console.command(buzz::cmd::PickCell{0, 5, 2}).accepted());

  PackPanel panel(console);
  // The fixed width makes the long names wrap, and the labels get their real sizes only once the
  // window is laid out and shown. The height check below depends on both.
  panel.resize(1000, 700);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));

  // Every theme's label shows its whole name in the height its wrapped text needs.
  auto* longest = panel.findChild<QLabel*>("theme_5");
  QVERIFY(longest != nullptr);
  QCOMPARE(longest->text(),
           QString::fromUtf8("Столицы государств, которых больше нет на политической карте мира"));
  QVERIFY(longest->wordWrap());
  // heightForWidth gives the height the wrapped text needs at the label's present width; a lower
  // label would hide its last line.
  QVERIFY2(longest->height() >= longest->heightForWidth(longest->width()),
           "the theme's name is cut");

  // This cell was played before the panel was made, so the panel has to take it from the console's
  // state and not from a change it saw happen.
  auto* played = panel.findChild<QPushButton*>("cell_0_4");
  QVERIFY(played != nullptr);
  QVERIFY(!played->isEnabled());
  auto* open = panel.findChild<QPushButton*>("cell_3_1");
  QVERIFY(open != nullptr && open->isEnabled());
  QCOMPARE(open->text(), QString("200"));

  auto* answer = panel.findChild<QLabel*>("packAnswer");
  QVERIFY(answer->text().contains(QString::fromUtf8("Волга")));
  save(panel, "panel.png");

  // Theme 5, index 2 is picked but has not begun, so the click may still replace it with theme 3,
  // index 1. The snapshot shows that the click reached the console.
  QTest::mouseClick(open, Qt::LeftButton);
  const auto& q = console.facts().snapshot().pack.question;
  QVERIFY(q.has_value());
  QCOMPARE(q->theme, 3);
  QCOMPARE(q->question, 1);
  // The same cell again changes nothing.
  QCOMPARE(console.command(buzz::cmd::PickCell{0, 3, 1}).refusal, buzz::Refusal::Unchanged);
}

void TestPackPanel::boardShowsTheGridThenTheQuestionAndTheAnswerWhenShown() {
  buzz::testing::ConsoleRig rig(buzz::GameType::OwnGame);
  buzz::Console& console = *rig.console;
  rig.nameTeam(0, "Знатоки");
  rig.nameTeam(1, "Эрудиты из далёкого северного города");
  rig.nameTeam(2, "Ольга");
  console.refreshTeams();
  QVERIFY(
      console.command(buzz::cmd::OpenPack{sixByFive(), nullptr, "/packs/кубок.siq"}).accepted());
  QVERIFY(console.command(buzz::cmd::PickCell{0, 0, 4}).accepted());
  buzz::ConsoleInternals::engine(console).OnStart();
  // The reset ends the question but does not give its cell back, which leaves the board between
  // questions with one cell played.
  buzz::ConsoleInternals::engine(console).OnReset();

  AudienceBoard board(console.facts());
  QStringList asked;
  // Records each name the board asks for and returns a picture taller than the 720 pixel board. A
  // new QImage holds undefined pixels, hence the fill.
  board.setPictureSource([&asked](const std::string& name) {
    asked << QString::fromStdString(name);
    QImage map(400, 800, QImage::Format_RGB32);
    map.fill(QColor(60, 120, 200));
    return map;
  });
  board.resize(1280, 720);
  board.show();
  QVERIFY(QTest::qWaitForWindowExposed(&board));
  // Between questions: the grid, the played cell's price gone.
  QString drawn = board.drawnText();
  // The line end straight after 400 is what proves the 500 is gone; without it the check would
  // also pass on a full row.
  QVERIFY2(drawn.contains(QString::fromUtf8("Великие реки и озёра Евразии, Африки и обеих "
                                            "Америк 100 200 300 400\n")),
           qPrintable(drawn));
  QVERIFY(drawn.contains(QString::fromUtf8(
      "Столицы государств, которых больше нет на политической карте мира 100 200 300 400 500")));
  QVERIFY(drawn.contains(QString::fromUtf8("Эрудиты из далёкого северного города 0")));
  save(board, "board-grid.png");

  QVERIFY(console.command(buzz::cmd::PickCell{0, 5, 2}).accepted());
  drawn = board.drawnText();
  QVERIFY(drawn.contains(QString::fromUtf8("Эта река длиннее всех в Европе")));
  QVERIFY(!drawn.contains(QString::fromUtf8("Волга")));
  // Exactly one request, made for the picked question: the grid asked for no picture, and the name
  // is the pack's entry unchanged.
  QCOMPARE(asked, QStringList{QString::fromUtf8("Images/карта.png")});
  save(board, "board-question.png");
  // The same question stays on the board, and the answer appears only through this command.
  QVERIFY(console.command(buzz::cmd::AnswerToHall{true}).accepted());
  QVERIFY(board.drawnText().contains(QString::fromUtf8("Ответ: Волга")));
  save(board, "board-answer.png");
}

// Supplies the QApplication needed to show and grab the widgets.
QTEST_MAIN(TestPackPanel)
#include "tst_pack_screens.moc"
