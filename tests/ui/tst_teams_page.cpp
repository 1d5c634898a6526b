// The registration page driven as the quiz master drives it: typing, leaving
// fields, choosing in lists, answering boxes, and a presentation fed by presses
// through the question engine's poll.

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <memory>
#include <sstream>

#include "console/Console.h"
#include "engine/QuestionEngine.h"
#include "link/KeyboardSource.h"
#include "log/LogLine.h"
#include "pages_test_support.h"
#include "support/ConsoleInternals.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"

using namespace buzz::testing;
using buzz::BeepKind;
using buzz::GameType;

namespace {

// One page on its own window, on a console whose score log lives in memory
// and is recorded line by line.
struct Rig {
  explicit Rig(GameType type)
      : console(settings(type),
                buzz::ConsolePorts{clock, random, sounds, beeper, nullptr, files, out}),
        ctx(buzz::ConsoleInternals::context(console)) {
    files.failAppend = [this](const std::string&) { return log.failing; };
    console.onLineAppended([this](int index, const buzz::TeamRecord& row) {
      log.lines.push_back(buzz::cp1251ToUtf8(buzz::LogLine::format(index, row)));
    });
    console.setTeamViews(&views);
    page = std::make_unique<RegistrationPage>(console);
    page->setBeeper(&beeper);
    views.page = page.get();
  }
  ~Rig() { console.setTeamViews(nullptr); }
  static buzz::ConsoleSettings settings(GameType type) {
    buzz::ConsoleSettings s;
    s.format = &buzz::FormatCatalog::builtIn(type);
    return s;
  }

  // Fills rows without logging, as a replay would, before the page exists.
  void seed(int i, const QString& name, int button) {
    ctx.teams.setTeamName(i, name.toStdString(), false);
    ctx.teams.mutableRow(i).button = button;
  }
  bool show() { return showActive(*page); }

  QLineEdit* name(int i) {
    return page->findChild<QLineEdit*>(QStringLiteral("nameEdit%1").arg(i));
  }
  QComboBox* list(int i) {
    return page->findChild<QComboBox*>(QStringLiteral("buttonList%1").arg(i));
  }
  QLineEdit* capital() { return page->findChild<QLineEdit*>(QStringLiteral("capitalEdit")); }
  QPushButton* button(const char* objectName) {
    return page->findChild<QPushButton*>(QString::fromLatin1(objectName));
  }
  QLabel* label(const char* objectName) {
    return page->findChild<QLabel*>(QString::fromLatin1(objectName));
  }

  // Types text into the focused widget as key presses carrying that text
  // (QTest::keyClicks only knows Latin-1).
  void type(QWidget* w, const QString& text) {
    w->setFocus();
    for (char32_t cp : text.toUcs4())
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUcs4(&cp, 1),
                          Qt::NoModifier);
  }
  // Replaces the whole text of an edit as a user would: select all, type.
  void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Backspace);
    else
      type(edit, text);
  }
  // Moves the focus off whatever holds it, to a field that does nothing on its own.
  void leave() { button("presentation")->setFocus(Qt::TabFocusReason); }

  RecordingLog log;
  CountingBeeper beeper;
  buzz::testing::FakeClock clock{5'000'000};
  buzz::testing::ScriptedRandom random;  // 0: the first of a tie
  buzz::testing::FakeSounds sounds;
  buzz::testing::MemoryFileSystem files;
  std::ostringstream out;
  buzz::Console console;
  buzz::AppContext& ctx;
  PageViews views;
  std::unique_ptr<RegistrationPage> page;
};

QStringList lines(const RecordingLog& log) {
  QStringList out;
  for (const auto& l : log.lines) out << QString::fromStdString(l);
  return out;
}

}  // namespace

class TeamsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void setUpPerFormat_data();
  void setUpPerFormat();
  void namingAndRenaming();
  void namesOfInactiveRows();
  void refreshKeepsNameBeingTyped();
  void buttonChoice();
  void listMovedWithoutFocusChangesNothing();
  void capitalKeystrokes_data();
  void capitalKeystrokes();
  void resetQuestion_data();
  void resetQuestion();
  void refusedNameCharacters_data();
  void refusedNameCharacters();
  void refusalTipGoesAfterAFewSeconds();
  void presentationThroughThePoll_data();
  void presentationThroughThePoll();
  void leavingEndsPresentation();
  void applyIsRefused();
  void logFailureShowsBoxAndKeepsWorking();
};

void TeamsPageTest::setUpPerFormat_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("capitalShown");
  QTest::addColumn<QString>("nameHeader");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("items");
  const QStringList eight = {"  ", "1", "2", "3", "4", "5", "6", "7", "8"};
  QTest::newRow("Брейнцион") << 1 << true << "Название команды"
                             << "представление команд" << eight;
  QTest::newRow("Брейн-Ринг") << 2 << false << "Название команды"
                              << "представление команд" << QStringList{"  ", "1", "2"};
  QTest::newRow("Своя Игра") << 3 << false << "Имя участника"
                             << "представление участников" << eight;
  QTest::newRow("Мультибрейн") << 4 << false << "Название команды"
                               << "представление команд" << eight;
}

void TeamsPageTest::setUpPerFormat() {
  QFETCH(int, type);
  QFETCH(bool, capitalShown);
  QFETCH(QString, nameHeader);
  QFETCH(QString, caption);
  QFETCH(QStringList, items);
  Rig rig(static_cast<GameType>(type));
  rig.seed(0, "Сова", 2);
  rig.ctx.teams.setPresentationMode(true);

  // Before the page is first shown it has nothing to fill.
  QVERIFY(!rig.page->pageExists());
  rig.page->refreshFromTable();
  QCOMPARE(rig.name(0)->text(), QString());

  QVERIFY(rig.show());
  QVERIFY(rig.page->pageExists());
  QVERIFY(!rig.ctx.teams.presentationMode());
  QCOMPARE(rig.label("capitalLabel")->isVisible(), capitalShown);
  QCOMPARE(rig.capital()->isVisible(), capitalShown);
  QCOMPARE(rig.capital()->text(), QStringLiteral("200"));
  QCOMPARE(rig.label("nameHeader")->text(), nameHeader);
  QCOMPARE(rig.label("presentationCaption")->text(), caption);
  QCOMPARE(rig.button("presentation")->text(), QStringLiteral("Начать"));
  QCOMPARE(rig.button("resetScore")->text(), QStringLiteral("Обнулить счет"));
  for (int i = 0; i < RegistrationPage::kRows; ++i) {
    QStringList seen;
    for (int k = 0; k < rig.list(i)->count(); ++k) seen << rig.list(i)->itemText(k);
    QCOMPARE(seen, items);
    QCOMPARE(rig.name(i)->font().family(), QStringLiteral("Arial"));
  }
  // The first show fills the rows from the table.
  QCOMPARE(rig.name(0)->text(), QStringLiteral("Сова"));
  QCOMPARE(rig.list(0)->currentIndex(), 2);
  QCOMPARE(rig.list(1)->currentIndex(), -1);
  QVERIFY(rig.log.lines.empty());
}

void TeamsPageTest::namingAndRenaming() {
  Rig rig(GameType::Brainzion);
  QVERIFY(rig.show());

  rig.retype(rig.capital(), "150");
  rig.type(rig.name(2), "Сова");
  QVERIFY(rig.log.lines.empty());  // nothing until the edit is left
  rig.leave();
  QCOMPARE(lines(rig.log), QStringList{"2|Сова|0|150|0"});

  // Leaving again with the same text: nothing changes, nothing is logged.
  rig.name(2)->setFocus();
  rig.leave();
  QCOMPARE(rig.log.lines.size(), std::size_t{1});

  // A renamed row keeps its money; a cleared one keeps button, money and score
  // and shows no selection; named again it starts from the capital, score kept.
  rig.ctx.teams.setTeamMoney(2, 90, false);
  rig.ctx.teams.setTeamScore(2, 4, false);
  rig.ctx.teams.mutableRow(2).button = 3;
  rig.retype(rig.name(2), "Филин");
  rig.leave();
  rig.retype(rig.name(2), "");
  rig.leave();
  QCOMPARE(rig.list(2)->currentIndex(), -1);
  QCOMPARE(rig.ctx.teams.row(2).button, 3);
  rig.retype(rig.capital(), "300");
  rig.type(rig.name(2), "Сова");
  rig.leave();
  QCOMPARE(lines(rig.log),
           (QStringList{"2|Сова|0|150|0", "2|Филин|3|90|4", "2||3|90|4", "2|Сова|3|300|4"}));
  QCOMPARE(rig.list(2)->currentIndex(), 3);
  QCOMPARE(rig.beeper.total(), 0);
}

void TeamsPageTest::namesOfInactiveRows() {
  // Brain-Ring plays two rows, but all eight names are stored and logged.
  Rig rig(GameType::BrainRing);
  QVERIFY(rig.show());
  rig.type(rig.name(4), "Запас");
  rig.leave();
  QCOMPARE(lines(rig.log), QStringList{"4|Запас|0|200|0"});
  QCOMPARE(rig.ctx.teams.row(4).name, std::string("Запас"));
}

void TeamsPageTest::refreshKeepsNameBeingTyped() {
  // A verdict on the game page refreshes every view while a name is typed here.
  Rig rig(GameType::MultiBrain);
  rig.seed(0, "Сова", 1);
  QVERIFY(rig.show());
  rig.type(rig.name(1), "Фил");
  rig.ctx.teams.setTeamScore(0, 1, true);
  QCOMPARE(rig.name(1)->text(), QStringLiteral("Фил"));
  rig.type(rig.name(1), "ин");
  rig.leave();
  QCOMPARE(lines(rig.log), (QStringList{"0|Сова|1|200|1", "1|Филин|0|200|0"}));
}

void TeamsPageTest::buttonChoice() {
  Rig rig(GameType::MultiBrain);
  rig.seed(1, "Сова", 2);
  rig.seed(3, "Филин", 0);
  QVERIFY(rig.show());

  // Row 3 takes row 1's button: one beep, the loser is logged first.
  rig.list(3)->setFocus();
  QTest::keyClicks(rig.list(3), "2");
  QCOMPARE(lines(rig.log), (QStringList{"1|Сова|0|200|0", "3|Филин|2|200|0"}));
  QCOMPARE(rig.beeper.count(BeepKind::Information), 1);
  QCOMPARE(rig.list(1)->currentIndex(), 0);  // named, now the blank item
  QCOMPARE(rig.list(3)->currentIndex(), 2);

  // The blank item gives the row button 0.
  QTest::keyClick(rig.list(3), Qt::Key_Home);
  QCOMPARE(rig.ctx.teams.row(3).button, 0);
  QCOMPARE(rig.log.lines.back(), std::string("3|Филин|0|200|0"));

  // Through the dropped list: the popup holds the focus while the choice is made.
  rig.list(3)->showPopup();
  QAbstractItemView* view = rig.list(3)->view();
  QTRY_VERIFY(view->isVisible());
  QCOMPARE(rig.page->focusedButtonListRow(), 3);
  view->setCurrentIndex(view->model()->index(4, 0));
  QTest::keyClick(view, Qt::Key_Return);
  QTRY_VERIFY(!view->isVisible());
  QCOMPARE(rig.ctx.teams.row(3).button, 4);
  QCOMPARE(rig.list(3)->currentIndex(), 4);

  // An unnamed row stores the button but shows no selection.
  rig.list(5)->setFocus();
  QTest::keyClicks(rig.list(5), "7");
  QCOMPARE(rig.ctx.teams.row(5).button, 7);
  QCOMPARE(rig.list(5)->currentIndex(), -1);
  QCOMPARE(rig.beeper.count(BeepKind::Information), 1);
}

void TeamsPageTest::listMovedWithoutFocusChangesNothing() {
  Rig rig(GameType::MultiBrain);
  rig.seed(0, "Сова", 1);
  rig.seed(1, "Филин", 2);
  QVERIFY(rig.show());
  rig.list(0)->setFocus();
  // Row 1's list changes behind the quiz master's back (not through its focus).
  rig.list(1)->setCurrentIndex(5);
  emit rig.list(1)->activated(5);
  QCOMPARE(rig.ctx.teams.row(1).button, 2);
  QCOMPARE(rig.ctx.teams.row(0).button, 1);
  QVERIFY(rig.log.lines.empty());
  QCOMPARE(rig.list(1)->currentIndex(), 2);  // the refresh put the table back
}

void TeamsPageTest::capitalKeystrokes_data() {
  QTest::addColumn<QString>("typed");    // replaces the text; "" deletes it all
  QTest::addColumn<QList<int>>("seen");  // capital after each keystroke
  QTest::addColumn<int>("beeps");
  QTest::addColumn<QString>("shownAfterLeaving");
  QTest::newRow("250") << "250" << QList<int>{2, 25, 250} << 0 << "250";
  QTest::newRow("zero") << "0" << QList<int>{200} << 1 << "200";
  QTest::newRow("fourth digit") << "1000" << QList<int>{1, 10, 100, 100} << 1 << "100";
  QTest::newRow("999") << "999" << QList<int>{9, 99, 999} << 0 << "999";
  QTest::newRow("emptied") << "" << QList<int>{200} << 1 << "200";
  QTest::newRow("letter") << "a" << QList<int>{200} << 1 << "200";
}

void TeamsPageTest::capitalKeystrokes() {
  QFETCH(QString, typed);
  QFETCH(QList<int>, seen);
  QFETCH(int, beeps);
  QFETCH(QString, shownAfterLeaving);
  Rig rig(GameType::Brainzion);
  QVERIFY(rig.show());
  QLineEdit* edit = rig.capital();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QList<int> values;
  if (typed.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Backspace);
    values << rig.ctx.teams.startingCapital();
  }
  for (QChar c : typed) {
    QTest::keyClick(edit, c.toLatin1());
    values << rig.ctx.teams.startingCapital();
  }
  QCOMPARE(values, seen);
  QCOMPARE(rig.beeper.count(BeepKind::Information), beeps);
  rig.leave();
  QCOMPARE(edit->text(), shownAfterLeaving);
  // Money already held is not touched by a new capital.
  QVERIFY(rig.log.lines.empty());
}

void TeamsPageTest::resetQuestion_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QStringList>("logged");
  QTest::newRow("yes") << "Да" << QStringList{"0|Сова|0|200|0", "2|Филин|3|200|0"};
  QTest::newRow("no") << "Нет" << QStringList{};
}

void TeamsPageTest::resetQuestion() {
  QFETCH(QString, answer);
  QFETCH(QStringList, logged);
  Rig rig(GameType::MultiBrain);
  rig.seed(0, "Сова", 0);
  rig.seed(2, "Филин", 3);
  rig.ctx.teams.mutableRow(0).score = 5;
  rig.ctx.teams.mutableRow(1).score = 7;  // unnamed: reset too, never logged
  rig.ctx.teams.mutableRow(2).money = 40;
  QVERIFY(rig.show());

  SeenBox box;
  answerNextBox(box, answer);
  QTest::mouseClick(rig.button("resetScore"), Qt::LeftButton);
  QTRY_VERIFY(box.seen);
  QCOMPARE(box.caption, QStringLiteral("Вопрос"));
  QCOMPARE(box.text, QStringLiteral("Вы уверены, что хотите сбросить текущий счет?"));
  QCOMPARE(lines(rig.log), logged);
  const bool yes = answer == QStringLiteral("Да");
  QCOMPARE(rig.ctx.teams.row(1).score, yes ? 0 : 7);
  QCOMPARE(rig.ctx.teams.row(2).money, yes ? 200 : 40);
}

void TeamsPageTest::refusedNameCharacters_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<bool>("paste");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("beeps");
  QTest::addColumn<QString>("tip");  // the last refusal's tooltip; empty: none
  const QString bar = "Символ «|» нельзя использовать в названии";
  QTest::newRow("bar typed") << "A|B" << false << "AB" << 1 << bar;
  QTest::newRow("outside 1251 typed")
      << "Zoë ё №" << false << "Zo ё №" << 1 << "Символа «ë» (U+00EB) нет в кодировке Windows-1251";
  QTest::newRow("kept as typed") << "  №1 «Сова» €" << false << "  №1 «Сова» €" << 0 << QString();
  // A paste keeps what can be stored and drops only the rest.
  QTest::newRow("bar pasted") << "Сова|Филин" << true << "СоваФилин" << 1 << bar;
  QTest::newRow("line end pasted") << "Сова\r\nФилин" << true << "СоваФилин" << 1
                                   << "Перевод строки нельзя использовать в названии";
  QTest::newRow("outside 1251 pasted") << "Zoë|Ωmega" << true << "Zomega" << 1
                                       << "Символа «ë» (U+00EB) нет в кодировке Windows-1251";
  QTest::newRow("outside the 16-bit plane pasted")
      << "Сова 🦉" << true << "Сова " << 1
      << "Символа «🦉» (U+1F989) нет в кодировке Windows-1251";
  QTest::newRow("good paste") << "Сова и Филин" << true << "Сова и Филин" << 0 << QString();
}

void TeamsPageTest::refusedNameCharacters() {
  QFETCH(QString, input);
  QFETCH(bool, paste);
  QFETCH(QString, stored);
  QFETCH(int, beeps);
  QFETCH(QString, tip);
  Rig rig(GameType::MultiBrain);
  QVERIFY(rig.show());
  QToolTip::hideText();
  QLineEdit* edit = rig.name(0);
  if (paste) {
    QApplication::clipboard()->setText(input);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  } else {
    rig.type(edit, input);
  }
  QCOMPARE(edit->text(), stored);
  QCOMPARE(rig.beeper.count(BeepKind::Information), beeps);
  QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
  if (!tip.isEmpty()) QCOMPARE(QToolTip::text(), tip);
  rig.leave();
  QCOMPARE(QString::fromStdString(rig.ctx.teams.row(0).name), stored);
}

void TeamsPageTest::refusalTipGoesAfterAFewSeconds() {
  Rig rig(GameType::OwnGame);
  QVERIFY(rig.show());
  rig.type(rig.name(2), "|");
  QVERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QString("Символ «|» нельзя использовать в названии"));
  QTest::qWait(RegistrationPage::kRefusalTipMs / 2);
  QVERIFY(QToolTip::isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), RegistrationPage::kRefusalTipMs);
  // A name the table holds (from a hand-edited log) is shown as it is, without a word.
  rig.ctx.teams.setTeamName(3, "Tab\there", true);
  rig.ctx.teams.refreshTeamViews();
  QCOMPARE(rig.name(3)->text(), QString("Tab\there"));
  QCOMPARE(rig.beeper.count(BeepKind::Information), 1);
  QVERIFY(!QToolTip::isVisible());
}

void TeamsPageTest::presentationThroughThePoll_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QList<int>>("buttons");  // before the presentation
  QTest::addColumn<QList<int>>("presses");
  QTest::addColumn<QStringList>("logged");
  QTest::addColumn<QStringList>("sounds");
  QTest::addColumn<int>("warnings");
  QTest::addColumn<QList<int>>("after");

  // Row 5 is outside the game in Brain-Ring but still gives up its button.
  // The second press of 2 is refused: row 0 above already holds it.
  QTest::newRow("Брейн-Ринг, last row ends it")
      << 2 << QStringList{"A", "B", "", "", "", "X", "", ""} << QList<int>{1, 2, 0, 0, 0, 7, 0, 0}
      << QList<int>{2, 2, 1}
      << QStringList{"0|A|0|200|0", "1|B|0|200|0", "5|X|0|200|0", "0|A|2|200|0", "1|B|1|200|0"}
      << QStringList{"hammer0.wav", "hammer1.wav"} << 3 + 1 << QList<int>{2, 1, 0, 0, 0, 0, 0, 0};
  QTest::newRow("Мультибрейн, unnamed row ends it")
      << 4 << QStringList{"A", "B", "C", "", "", "", "", ""} << QList<int>{0, 0, 0, 0, 0, 0, 5, 0}
      << QList<int>{5, 3, 8} << QStringList{"6||0|0|0", "0|A|5|200|0", "1|B|3|200|0", "2|C|8|200|0"}
      << QStringList{"click0.wav", "click1.wav", "click2.wav"} << 3
      << QList<int>{5, 3, 8, 0, 0, 0, 0, 0};
}

void TeamsPageTest::presentationThroughThePoll() {
  QFETCH(int, type);
  QFETCH(QStringList, names);
  QFETCH(QList<int>, buttons);
  QFETCH(QList<int>, presses);
  QFETCH(QStringList, logged);
  QFETCH(QStringList, sounds);
  QFETCH(int, warnings);
  QFETCH(QList<int>, after);

  Rig rig(static_cast<GameType>(type));
  for (int i = 0; i < 8; ++i) rig.seed(i, names[i], buttons[i]);
  buzz::KeyboardSource* keys = rig.console.keyboard();
  QVERIFY(keys != nullptr);
  buzz::testing::FakePage game;
  buzz::testing::FakeTimers timers(&rig.clock);
  buzz::QuestionEngine& engine = buzz::ConsoleInternals::engine(rig.console);
  engine.setPresentationHooks(rig.page.get());
  rig.console.start(timers, game);
  QVERIFY(rig.show());

  QTest::mouseClick(rig.button("presentation"), Qt::LeftButton);
  QVERIFY(rig.ctx.teams.presentationMode());
  QCOMPARE(rig.button("presentation")->text(), QStringLiteral("Закончить"));
  QCOMPARE(rig.page->focusedButtonListRow(), 0);
  QCOMPARE(rig.beeper.count(BeepKind::Ok), 1);

  for (int button : presses) {
    rig.clock.now += 500;  // past the lock-out of the previous press
    QVERIFY(keys->injectPress(button - 1));
    engine.OnTimer(buzz::QuestionEngine::kPollTimer);
  }
  QCOMPARE(lines(rig.log), logged);
  QStringList played;
  for (const auto& s : rig.sounds.played) played << QString::fromStdString(s);
  QCOMPARE(played, sounds);
  QCOMPARE(rig.beeper.count(BeepKind::Warning), warnings);
  QList<int> held;
  for (int i = 0; i < 8; ++i) held << rig.ctx.teams.row(i).button;
  QCOMPARE(held, after);
  // The last presented row ended the presentation, and the lists show the table.
  QVERIFY(!rig.ctx.teams.presentationMode());
  QCOMPARE(rig.button("presentation")->text(), QStringLiteral("Начать"));
  QCOMPARE(rig.beeper.count(BeepKind::Ok), 2);
  QCOMPARE(rig.list(0)->currentIndex(), after[0]);
  QVERIFY(game.boxes.empty());
}

void TeamsPageTest::leavingEndsPresentation() {
  Rig rig(GameType::MultiBrain);
  rig.seed(0, "A", 1);
  QVERIFY(rig.show());
  rig.page->OnPresentation();
  QVERIFY(rig.ctx.teams.presentationMode());
  QVERIFY(rig.page->OnKillActive());
  QVERIFY(!rig.ctx.teams.presentationMode());
  QCOMPARE(rig.button("presentation")->text(), QStringLiteral("Начать"));
  QCOMPARE(rig.beeper.count(BeepKind::Ok), 2);
  // Leaving without a presentation changes nothing.
  QVERIFY(rig.page->OnKillActive());
  QCOMPARE(rig.beeper.count(BeepKind::Ok), 2);
  QVERIFY(!rig.ctx.teams.presentationMode());
}

void TeamsPageTest::applyIsRefused() {
  Rig rig(GameType::Brainzion);
  QVERIFY(!rig.page->OnApply());
  QVERIFY(rig.show());
  QVERIFY(!rig.page->OnApply());
}

void TeamsPageTest::logFailureShowsBoxAndKeepsWorking() {
  Rig rig(GameType::MultiBrain);
  rig.seed(0, "A", 1);
  QVERIFY(rig.show());
  rig.log.failing = true;

  SeenBox box;
  answerNextBox(box, "OK");
  rig.type(rig.name(1), "B");
  rig.leave();
  QTRY_VERIFY(box.seen);
  QCOMPARE(box.caption, QStringLiteral("Error"));
  QVERIFY2(box.text.contains("scores.log") && box.text.contains("Permission denied"),
           qPrintable(box.text));

  // A presentation that cannot log its first step does not start.
  SeenBox second;
  answerNextBox(second, "OK");
  QTest::mouseClick(rig.button("presentation"), Qt::LeftButton);
  QTRY_VERIFY(second.seen);
  QVERIFY(!rig.ctx.teams.presentationMode());
  QCOMPARE(rig.button("presentation")->text(), QStringLiteral("Начать"));

  // The log comes back: the page goes on as before.
  rig.log.failing = false;
  QVERIFY(rig.show());  // the closed box handed the activation back
  rig.type(rig.name(2), "C");
  rig.leave();
  QCOMPARE(lines(rig.log), QStringList{"2|C|0|200|0"});
}

QTEST_MAIN(TeamsPageTest)
#include "tst_teams_page.moc"
