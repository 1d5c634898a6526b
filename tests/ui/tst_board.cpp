// The hall's screen as a view of the console's facts, and the game page's
// additions for the hall: the press order under "Сбросить" and the undo of a
// score, by button and by key.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "board/AudienceBoard.h"
#include "console/Console.h"
#include "engine/QuestionEngine.h"
#include "game/GamePage.h"
#include "game/PressOrderView.h"
#include "input/InputDeviceSource.h"
#include "link/KeyboardSource.h"
#include "support/FakeInputDevices.h"

Q_DECLARE_METATYPE(buzz::GameType)

namespace {

// Presses button on the keyboard source with a stamp ms later than the clock.
void press(ConsoleRig& rig, int button) {
  rig.console->keyboard()->injectPress(button - 1);
}

// "Вопрос", "Время!", and past the signal: presses now answer.
void openAnswers(ConsoleRig& rig, GamePage* page) {
  QTest::mouseClick(child<QPushButton>(page, "start"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(page, "restart"), Qt::LeftButton);
  rig.clock.now += 1100;
  QTest::qWait(40);
}

}  // namespace

class BoardTest : public QObject {
  Q_OBJECT
 private slots:
  void boardShowsTheQuestionInWords_data();
  void boardShowsTheQuestionInWords();
  void boardOpenedMidQuestionShowsItAtOnce();
  void pressOrderShowsGapsTiesAndKeyboardAndClears();
  void pressOrderNamesAGamepad();
  void pressOrderDrawsEveryGapAndTheDrawWhole_data();
  void pressOrderDrawsEveryGapAndTheDrawWhole();
  void undoByButtonAndKeyTakesTheScoreBack();
  void undoKeysWorkWithTheBoardOpen_data();
  void undoKeysWorkWithTheBoardOpen();
  void escapeOnTheBoardClosesNothing();
  void boardFollowsTheScreens();
};

void BoardTest::boardShowsTheQuestionInWords_data() {
  QTest::addColumn<buzz::GameType>("type");
  QTest::addColumn<QString>("announced");
  QTest::addColumn<QString>("answering");
  QTest::newRow("Брейн-Ринг") << buzz::GameType::BrainRing << "Вопрос"
                              << "Отвечает: Знатоки";
  QTest::newRow("Брейнцион") << buzz::GameType::Brainzion << "Вопрос"
                             << "Отвечает: Знатоки";
}

void BoardTest::boardShowsTheQuestionInWords() {
  QFETCH(buzz::GameType, type);
  QFETCH(QString, announced);
  QFETCH(QString, answering);
  ConsoleRig rig(type);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  sheet.openBoard();
  AudienceBoard* board = sheet.board();
  QVERIFY(board != nullptr);
  QCOMPARE(board->stateText(), QString());

  GamePage* page = sheet.gamePage();
  QTest::mouseClick(child<QPushButton>(page, "start"), Qt::LeftButton);
  QCOMPARE(board->stateText(), announced);
  if (type == buzz::GameType::BrainRing) {
    // Red while announced, as on the page.
    QCOMPARE(AudienceBoard::clockColour(board->snapshot()), QColor(255, 0, 0));
    QCOMPARE(board->snapshot().clockValue, 60);
  }
  BoxSeen box;
  QString inside;
  answerNextBox("Отмена", &box, [&] { inside = board->stateText(); });
  rig.clock.now += 1000;  // a press well after the start
  press(rig, 2);
  QTRY_VERIFY(box.seen);
  if (type == buzz::GameType::BrainRing) {
    // Before the signal: a false start.
    QCOMPARE(inside, QString("Фальстарт: Знатоки"));
  } else {
    QCOMPARE(inside, answering);
  }
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(board->snapshot().teams[1].name, std::string("Знатоки"));
}

void BoardTest::boardOpenedMidQuestionShowsItAtOnce() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  rig.nameTeam(2, "Совы");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  QTest::mouseClick(child<QPushButton>(page, "start"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(page, "restart"), Qt::LeftButton);  // signal
  rig.clock.now += 1100;
  QTest::qWait(40);
  rig.clock.now += 2000;
  QTRY_COMPARE(rig.console->facts().snapshot().clockValue, 58);
  // Знатоки answer wrongly: greyed for the rest of the question.
  answerNextBox("Нет", nullptr);
  press(rig, 2);
  QTRY_VERIFY((rig.console->facts().snapshot().mayAnswer & 0x02) == 0);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  // The page's next 10 ms refresh greys them; on a busy machine it may not have run yet.
  QTRY_COMPARE(rig.console->facts().snapshot().mayAnswer & 0x7u, 0x5u);

  sheet.openBoard();
  AudienceBoard* board = sheet.board();
  QCOMPARE(board->stateText(), QString("Время!"));
  QCOMPARE(board->snapshot().clockValue, 20);
  QCOMPARE(board->snapshot().mayAnswer & 0x7u, 0x5u);  // Знатоки greyed
  QCOMPARE(board->snapshot().presses.presses().size(), std::size_t{1});
  QVERIFY(QTest::qWaitForWindowExposed(board));
  QVERIFY(board->lastPaintNs() > 0);
  // Closing and opening again loses nothing.
  sheet.closeBoard();
  QTRY_VERIFY(sheet.board() == nullptr);
  sheet.openBoard();
  QCOMPARE(sheet.board()->stateText(), QString("Время!"));
}

void BoardTest::pressOrderShowsGapsTiesAndKeyboardAndClears() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  auto* list = child<PressOrderView>(page, "pressOrder");
  openAnswers(rig, page);

  // Эрудиты first; Знатоки 37 ms later, while the verdict box is open.
  BoxSeen box;
  answerNextBox("Отмена", &box, [&] {
    rig.clock.now += 37;
    press(rig, 2);
    QTest::qWait(60);
  });
  press(rig, 1);
  QTRY_VERIFY(box.seen);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  const QString text = list->fullText();
  QVERIFY2(text.contains("Эрудиты (клавиатура)"), qPrintable(text));
  QVERIFY2(text.contains("Знатоки (клавиатура) +37.0 мс"), qPrintable(text));

  // The next question starts with an empty list.
  QTest::mouseClick(child<QPushButton>(page, "reset"), Qt::LeftButton);
  QVERIFY(!list->fullText().isEmpty());  // the hall still reads the last order
  QTest::mouseClick(child<QPushButton>(page, "start"), Qt::LeftButton);
  QCOMPARE(list->fullText(), QString());
  QVERIFY(list->shownLines().isEmpty());
}

// A Buzz! handset's press, through the input-device source, beside the
// keyboard's: the page's press order and the board's snapshot name its source.
void BoardTest::pressOrderNamesAGamepad() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  buzz::testing::FakeInputDeviceList devices(rig.clock);
  auto receiver = devices.plug(buzz::testing::devices::buzz("/dev/input/event7", "usb-1/input0"));
  auto* source = static_cast<buzz::InputDeviceSource*>(rig.console->addSource(
      std::make_unique<buzz::InputDeviceSource>(devices, rig.clock, rig.out)));
  source->setBindings({{receiver->identity.key(), 0x2c0, 1}});
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  sheet.openBoard();
  GamePage* page = sheet.gamePage();
  auto* list = child<PressOrderView>(page, "pressOrder");
  openAnswers(rig, page);

  // Handset 1 (Эрудиты) first; Знатоки on the keyboard 20 ms later.
  BoxSeen box;
  answerNextBox("Отмена", &box, [&] {
    rig.clock.now += 20;
    press(rig, 2);
    rig.clock.now += 5;  // past the hold of the common clock
    QTest::qWait(60);
  });
  const std::int64_t t = devices.nowUs();
  receiver->waiting = {{buzz::input::kKey, 0x2c0, 1, t},
                       {buzz::input::kSyn, buzz::input::kSynReport, 0, t}};
  rig.clock.now += 5;
  QTRY_VERIFY(box.seen);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  const QString text = list->fullText();
  QVERIFY2(text.contains("Эрудиты (геймпад)"), qPrintable(text));
  QVERIFY2(text.contains("Знатоки (клавиатура) +"), qPrintable(text));
  const auto& seen = sheet.board()->snapshot().presses.presses();
  QVERIFY(!seen.empty());
  QVERIFY(seen.front().source == buzz::InputDeviceSource::kDescriptor);
}

void BoardTest::pressOrderDrawsEveryGapAndTheDrawWhole_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<bool>("english");
  const QStringList ru{"Альфа", "Бета", "Гамма", "Дельта"};
  const QStringList en{"Alpha", "Beta", "Gamma", "Delta"};
  // Fifty characters each.
  const QStringList ruLong{"Сборная Санкт-Петербургского университета номер 1",
                           "Сборная Санкт-Петербургского университета номер 2",
                           "Знатоки Северо-Западного федерального округа №3",
                           "Эрудиты Северо-Западного федерального округа №4"};
  const QStringList enLong{"Saint Petersburg State University team number one",
                           "Saint Petersburg State University team number two",
                           "Know-it-alls of the North-West Federal District 3",
                           "Eggheads of the North-West Federal District team 4"};
  QTest::newRow("short, Russian") << ru << false;
  QTest::newRow("short, English") << en << true;
  QTest::newRow("long, Russian") << ruLong << false;
  QTest::newRow("long, English") << enLong << true;
  QStringList eight = enLong;
  for (const char* more : {"Team five of the Leningrad Region Quiz Association",
                           "Team six of the Leningrad Region Quiz Association",
                           "Team seven of the Leningrad Region Quiz League 77",
                           "Team eight of the Leningrad Region Quiz League 88"})
    eight << QString(more);
  QTest::newRow("long, eight teams") << eight << true;
  QTest::newRow("long, one word") << QStringList{QString(50, QChar(0x0416)), QString(50, 'W'),
                                                 QString(50, 'M'), QString(50, QChar(0x0429))}
                                  << false;
}

// A tie of the first two, the draw choosing the second, then the others.
void BoardTest::pressOrderDrawsEveryGapAndTheDrawWhole() {
  QFETCH(QStringList, names);
  QFETCH(bool, english);
  Translations translations;
  if (english) QVERIFY(translations.install(Translations::Language::English));
  ConsoleRig rig(buzz::GameType::MultiBrain);
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();

  buzz::GameSnapshot now;
  for (int i = 0; i < names.size(); ++i)
    now.teams[static_cast<std::size_t>(i)].name = names[i].toStdString();
  const auto record = [&now](int row, std::uint32_t ticks) {
    buzz::PressRecord p;
    p.row = row;
    p.button = row + 1;
    p.ticks = p.consoleTicks = ticks;
    p.eligible = true;
    now.presses.record(p);
  };
  const std::uint32_t tie = now.presses.nextEvent();
  record(0, 1000);
  record(1, 1000);
  const QString ms = english ? "ms" : "мс";
  QStringList gaps;
  static constexpr std::uint32_t kGaps[] = {123, 4051, 7777, 12345, 20202, 33333};
  for (int row = 2; row < names.size(); ++row) {
    const std::uint32_t gap = kGaps[row - 2];
    now.presses.nextEvent();
    record(row, 1000 + gap);
    gaps << QString("+%1.%2 %3").arg(gap / 10).arg(gap % 10).arg(ms);
  }
  now.presses.markJudged(1, tie);
  page->onFact(buzz::fact::PressesChanged{now.presses}, now);

  auto* view = child<PressOrderView>(page, "pressOrder");
  const QFontMetrics fm(view->shownFont());
  QStringList lines;
  for (qsizetype i = 0; i < view->shownLines().size(); ++i) {
    const QString line = view->shownLines()[i];
    QVERIFY2(view->lineIndents()[static_cast<std::size_t>(i)] + fm.horizontalAdvance(line) <=
                 view->contentsRect().width(),
             qPrintable(line));
    lines << QString(line).replace(QChar(0x00A0), ' ');
  }
  QVERIFY(view->shownLines().size() * fm.lineSpacing() <= view->contentsRect().height());
  const QString all = lines.join('\n');
  for (const QString& gap : gaps) {
    QVERIFY2(lines.filter(gap).size() == 1, qPrintable(gap + " not whole in\n" + all));
  }
  // The draw's choice, wrapped or not, marked as the draw's: whole, or
  // shortened so that it still tells the chosen team from the other.
  const QString marker = english ? "drawn by lot: " : "жребий: ";
  const QString joined = lines.join(' ');
  QVERIFY2(joined.contains(marker), qPrintable(all));
  const QString shown = joined.mid(joined.indexOf(marker) + marker.size());
  if (!shown.startsWith(names[1])) {
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    QVERIFY2(cut > 0 && names[1].startsWith(shown.left(cut)), qPrintable(all));
    const QString head = shown.left(cut);
    const QString tail = shown.mid(cut + 1);
    qsizetype end = std::min(tail.size(), names[1].size());
    while (end > 0 && !names[1].endsWith(tail.left(end))) --end;
    const bool byHead = !names[0].startsWith(head);
    const bool byTail = end > 0 && !names[0].endsWith(tail.left(end));
    QVERIFY2(byHead || byTail, qPrintable(all));
  }
  // Every team shows, the tied ones too, by the start of its name at least.
  for (const QString& name : names) {
    QVERIFY2(all.contains(name.left(6)), qPrintable(name + " missing from\n" + all));
  }
}

void BoardTest::undoByButtonAndKeyTakesTheScoreBack() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  sheet.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  GamePage* page = sheet.gamePage();
  auto* undo = child<QPushButton>(page, "undo");
  auto* redo = child<QPushButton>(page, "redo");
  QVERIFY(undo->isEnabled());  // naming the team can be taken back
  QVERIFY(!redo->isEnabled());

  rig.ctx->teams.setTeamScore(0, 3, true);
  QCOMPARE(child<QLabel>(page, "row0_score")->text(), QString("3"));
  QTest::mouseClick(undo, Qt::LeftButton);
  QCOMPARE(rig.ctx->teams.row(0).score, 0);
  QCOMPARE(child<QLabel>(page, "row0_score")->text(), QString("0"));
  QVERIFY(redo->isEnabled());
  QCOMPARE(rig.logLines().last(), QString("0|Эрудиты|1|200|0"));

  // The keys, with the focus on the page.
  child<QPushButton>(page, "start")->setFocus();
  QTest::keyClick(child<QPushButton>(page, "start"), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(rig.ctx->teams.row(0).score, 3);
  QTest::keyClick(child<QPushButton>(page, "start"), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(rig.ctx->teams.row(0).score, 0);
  // Keyboard mode's keys still press buttons.
  std::vector<buzz::SourcedEvent> events;
  rig.console->keyboard()->drainInto(events);
  events.clear();
  QTest::keyClick(child<QPushButton>(page, "start"), Qt::Key_1);
  rig.console->keyboard()->drainInto(events);
  QCOMPARE(events.size(), std::size_t{1});
}

void BoardTest::undoKeysWorkWithTheBoardOpen_data() {
  QTest::addColumn<int>("screen");  // the board's: -1 the hall's, full screen; 0 the console's
  QTest::addColumn<QString>("focus");
  QTest::addColumn<bool>("inSheet");  // focus is the sheet's control, not the page's
  for (int screen : {-1, 0}) {
    const char* where = screen < 0 ? "hall" : "console";
    for (const char* focus : {"start", "valueBox", "undo", "reset"})
      QTest::addRow("%s, %s", where, focus) << screen << QString(focus) << false;
    for (const char* focus : {"tabs", "ok"})
      QTest::addRow("%s, %s", where, focus) << screen << QString(focus) << true;
  }
}

void BoardTest::undoKeysWorkWithTheBoardOpen() {
  QFETCH(int, screen);
  QFETCH(QString, focus);
  QFETCH(bool, inSheet);
  // Showing the board must not even ask to take the focus.
  QTest::failOnWarning(QRegularExpression("requestActivate"));
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  sheet.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  GamePage* page = sheet.gamePage();
  auto* score = child<QLabel>(page, "row0_score");
  rig.ctx->teams.setTeamScore(0, 3, true);
  sheet.openBoard(screen);
  QVERIFY(QTest::qWaitForWindowExposed(sheet.board()));
  QCOMPARE(sheet.board()->isFullScreen(), screen < 0);

  QWidget* target = inSheet ? sheet.findChild<QWidget*>(focus) : page->findChild<QWidget*>(focus);
  QVERIFY(target != nullptr);
  if (auto* tabs = qobject_cast<QTabWidget*>(target)) target = tabs->tabBar();
  target->setFocus(Qt::TabFocusReason);
  QCOMPARE(sheet.focusWidget(), target);
  // The keys go where a keyboard sends them: to the focused control of the
  // active window. The offscreen platform activates the board all the same,
  // as some window managers do.
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(score->text(), QString("0"));
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(score->text(), QString("3"));
}

void BoardTest::escapeOnTheBoardClosesNothing() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  sheet.openBoard();
  AudienceBoard* board = sheet.board();
  QVERIFY(QTest::qWaitForWindowExposed(board));
  QTest::keyClick(board, Qt::Key_Escape);
  QTest::qWait(50);
  QVERIFY(sheet.board() != nullptr && sheet.board()->isVisible());
  QVERIFY(sheet.isVisible());
}

// Two screens (tests/ui/two_screens.json): "console" and "hall".
void BoardTest::boardFollowsTheScreens() {
  if (QGuiApplication::screens().size() < 2) QSKIP("needs the two-screen offscreen platform");
  ConsoleRig rig(buzz::GameType::MultiBrain);
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QScreen* console = sheet.screen();
  QScreen* hall = AudienceBoard::screenFor(-1, &sheet);
  QVERIFY(hall != console);
  QCOMPARE(AudienceBoard::screenFor(1, &sheet), QGuiApplication::screens().at(1));

  sheet.openBoard();
  AudienceBoard* board = sheet.board();
  QTRY_VERIFY(board->isFullScreen());
  QCOMPARE(board->screen(), hall);
  QCOMPARE(board->geometry(), hall->geometry());
  QVERIFY(!sheet.isFullScreen());

  // The hall's screen is unplugged: a window on the console's screen.
  board->onScreenRemoved(hall);
  QTRY_VERIFY(!board->isFullScreen());
  QCOMPARE(board->screen(), console);
  QVERIFY(board->isVisible());
  // A screen comes back: full screen on it again.
  board->onScreenAdded(hall);
  QTRY_VERIFY(board->isFullScreen());
  QCOMPARE(board->screen(), hall);
  // Another screen of the console's going changes nothing for the board.
  board->onScreenRemoved(console);
  QVERIFY(board->isFullScreen());
}

QTEST_MAIN(BoardTest)
#include "tst_board.moc"
