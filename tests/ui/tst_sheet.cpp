// The main window as a quiz master drives it: formats, tabs, closing, the key
// filter, a whole question through the verdict box, the row layout and the
// picture checkbox.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "console/Console.h"
#include "engine/BrainzionEngine.h"
#include "engine/QuestionEngine.h"
#include "game/BrainRingPage.h"
#include "game/GameBoxes.h"
#include "game/GamePage.h"
#include "link/KeyboardSource.h"
#include "link/Link.h"
#include "support/ConsoleInternals.h"
#include "teams/RegistrationPage.h"
#include "widgets/DisplayLabel.h"

// Runs the real MainWindow against a ConsoleRig, with both built anew inside each test for one
// game format. Teams that matter from the start are named before the window is constructed, then
// the window is shown and input goes in as synthetic clicks and keys or through the keyboard
// source's injectPress. Results are read back from child widgets looked up by object name and from
// the rig's teams, log and sounds. The rig's clock moves only when a test changes it, while Qt
// timers run in real time, so tests advance the clock and then poll with the QTRY macros. A helper
// that answers a box has to be armed before the action that opens the box.
Q_DECLARE_METATYPE(buzz::GameType)

namespace {

// Puts a bar between the two-digit pair and the single digit, so one string shows which of the two
// is lit: "60|" is a pair reading 60 with the single digit blank, and "|" is a fully blank clock.
QString digits(GamePage* page) {
  return child<DisplayLabel>(page, "clockTens")->text() +
         child<DisplayLabel>(page, "clockOnes")->text() + "|" +
         child<DisplayLabel>(page, "clockSingle")->text();
}

}  // namespace

// Qt Test finds the private slots through the meta-object and pairs a test with its rows by name,
// so a slot and its _data twin must be renamed together. There is no init or cleanup slot, and no
// state passes from one test to the next.
class SheetTest : public QObject {
  Q_OBJECT
 private slots:
  void formatShowsItsCaptionTabsAndFirstPage_data();
  void formatShowsItsCaptionTabsAndFirstPage();
  void okClosesOnlyWhileRegistrationNeverShown_data();
  void okClosesOnlyWhileRegistrationNeverShown();
  void escapeIsSwallowedOnTheGamePageOnly();
  void keysPressButtonsOnlyOnTheGamePageInKeyboardMode_data();
  void keysPressButtonsOnlyOnTheGamePageInKeyboardMode();
  void keyboardQuestionRunsThroughTheVerdict();
  void timersKeepFiringWhileAVerdictBoxIsOpen();
  void rowLayoutSharesTheBandByNamedTeams_data();
  void rowLayoutSharesTheBandByNamedTeams();
  void brainRingPageKeepsItsTemplatePlaces();
  void pictureCheckboxMakesTheWindowHalfTransparent();
  void unreadableLogIsReportedAndTheConsoleStarts();
  void verdictBoxAnswers_data();
  void verdictBoxAnswers();
  void verdictGivenElsewhereClosesTheBox();
  void undoKeysAreOffWhileTheVerdictBoxIsOpen();
  void aboutBoxOpensFromF1AndTheContextMenu();
  void onlyTheQuizMasterChangesSpeedAndBlitz();
};

// The values streamed into a row must follow the addColumn calls in order and type, because Qt
// Test checks this only at run time.
void SheetTest::formatShowsItsCaptionTabsAndFirstPage_data() {
  QTest::addColumn<buzz::GameType>("type");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("templateId");
  QTest::addColumn<QString>("startText");
  QTest::addColumn<bool>("moneyShown");
  QTest::addColumn<bool>("x2Shown");
  QTest::addColumn<QStringList>("values");
  QTest::newRow("Брейнцион") << buzz::GameType::Brainzion << "Брейнцион" << 107 << "Старт" << true
                             << true << QStringList{"x1", "x2", "x3", "x4"};
  // The only row with template 108, the number that the test below ties to the BrainRingPage
  // class.
  QTest::newRow("Брейн-Ринг") << buzz::GameType::BrainRing << "Брейн-Ринг" << 108 << "Вопрос"
                              << false << false << QStringList{"1", "2", "3"};
  QTest::newRow("Своя Игра") << buzz::GameType::OwnGame << "Своя Игра" << 107 << "Время!" << false
                             << true << QStringList{"10", "20", "30", "40", "50"};
  QTest::newRow("Мультибрейн") << buzz::GameType::MultiBrain << "Мультибрейн" << 107 << "Вопрос"
                               << false << false << QStringList{"1", "2", "3"};
}

// Checks one format from the outside in: window title, tabs, template, then the widgets whose text
// or visibility depends on the format.
void SheetTest::formatShowsItsCaptionTabsAndFirstPage() {
  QFETCH(buzz::GameType, type);
  QFETCH(QString, caption);
  QFETCH(int, templateId);
  QFETCH(QString, startText);
  QFETCH(bool, moneyShown);
  QFETCH(bool, x2Shown);
  QFETCH(QStringList, values);
  ConsoleRig rig(type);
  rig.nameTeam(0, "Эрудиты");
  MainWindow sheet(caption, *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));

  QCOMPARE(sheet.windowTitle(), caption);
  QTabWidget* tabs = sheet.tabs();
  QCOMPARE(tabs->count(), 3);
  QCOMPARE(tabs->tabText(0), QString("Игра"));
  QCOMPARE(tabs->tabText(1), QString("Регистрация"));
  QCOMPARE(tabs->tabText(2), QString("Протокол"));
  QCOMPARE(tabs->currentIndex(), 0);
  GamePage* page = sheet.gamePage();
  QCOMPARE(tabs->widget(0), static_cast<QWidget*>(page));
  QCOMPARE(page->templateId(), templateId);
  // Compares two booleans so the check works both ways: template 108 must be a BrainRingPage, and
  // 107 must not be one.
  QCOMPARE(qobject_cast<BrainRingPage*>(page) != nullptr, templateId == 108);
  // The rig's captured output has to open with the same template number, so the text output and
  // the page agree on the format.
  QVERIFY(QString::fromStdString(rig.out.str()).startsWith(QString::number(templateId)));

  QCOMPARE(child<QPushButton>(page, "start")->text(), startText);
  QCOMPARE(child<QPushButton>(page, "reset")->text(), QString("Сбросить"));
  QCOMPARE(child<QLabel>(page, "row0_name")->text(), QString("Эрудиты"));
  // isVisible() is true only when all parents are visible too, so this check depends on the window
  // being shown and the game page being the current tab.
  QCOMPARE(child<QLabel>(page, "row0_money")->isVisible(), moneyShown);
  QCOMPARE(child<QCheckBox>(page, "x2")->isVisible(), x2Shown);
  auto* box = child<QComboBox>(page, "valueBox");
  QStringList items;
  // Gathers the whole list first, so a missing, extra or reordered value fails in a single
  // comparison.
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  QCOMPARE(items, values);
  QCOMPARE(box->currentIndex(), 0);
  // No Apply and no Help: exactly OK and Cancel.
  QCOMPARE(sheet.findChildren<QDialogButtonBox*>().size(), 1);
  QCOMPARE(sheet.findChild<QDialogButtonBox*>()->buttons().size(), 2);
}

// Only a visit to the registration page makes OK refuse; the protocol row shows that changing tabs
// alone does not.
void SheetTest::okClosesOnlyWhileRegistrationNeverShown_data() {
  QTest::addColumn<bool>("visitRegistration");
  QTest::addColumn<bool>("visitProtocol");
  QTest::addColumn<bool>("closes");
  QTest::newRow("game page only") << false << false << true;
  QTest::newRow("protocol visited") << false << true << true;
  QTest::newRow("registration visited") << true << false << false;
}

// Visits pages, returns to the game page and presses OK. Where OK must refuse, the wait for a
// modal box has to run its full 200 ms without finding one, and Cancel then shows that the window
// can still be closed.
void SheetTest::okClosesOnlyWhileRegistrationNeverShown() {
  QFETCH(bool, visitRegistration);
  QFETCH(bool, visitProtocol);
  QFETCH(bool, closes);
  ConsoleRig rig(buzz::GameType::MultiBrain);
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  if (visitRegistration) sheet.tabs()->setCurrentIndex(1);
  if (visitProtocol) sheet.tabs()->setCurrentIndex(2);
  // Going back to the first tab means the outcome depends on what was visited earlier, not on the
  // page showing when OK is pressed.
  sheet.tabs()->setCurrentIndex(0);
  // Where OK would close, the exit question comes first.
  BoxSeen exit;
  if (closes) answerNextBox("Да", &exit);
  QTest::mouseClick(child<QPushButton>(&sheet, "ok"), Qt::LeftButton);
  if (closes) {
    // The box is answered from the event loop, so both the flag and the closing are polled rather
    // than checked straight after the click.
    QTRY_VERIFY(exit.seen);
    QTRY_VERIFY(!sheet.isVisible());
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
  } else {
    // Refused by the registration page: no question opens at all.
    QVERIFY(!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 200));
    QVERIFY(sheet.isVisible());
    QVERIFY(!exit.seen);
  }

  // Cancel closes in every state, once the question is answered "Да".
  if (!closes) {
    // The same record can be used again here because this branch has not armed it yet, so its flag
    // is still false.
    answerNextBox("Да", &exit);
    QTest::mouseClick(child<QPushButton>(&sheet, "cancel"), Qt::LeftButton);
    QTRY_VERIFY(exit.seen);
    QTRY_VERIFY(!sheet.isVisible());
  }
}

// A QDialog rejects itself on Esc by default. The test sends Esc twice on the game page, before
// and after a tab change, and expects nothing; from the registration page the same key must lead
// to the exit question.
void SheetTest::escapeIsSwallowedOnTheGamePageOnly() {
  ConsoleRig rig(buzz::GameType::OwnGame);
  MainWindow sheet("Своя Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  auto* start = child<QPushButton>(sheet.gamePage(), "start");
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Escape);
  // The exit question would be open by now: boxes open and return.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QVERIFY(sheet.isVisible());

  // Back from another page the keys go to the game page again.
  sheet.tabs()->setCurrentIndex(1);
  sheet.tabs()->setCurrentIndex(0);
  // The key has to go to whatever widget the page focused on return, so the test first checks that
  // the focus lies within the page. With no focus widget this check fails.
  QVERIFY(sheet.gamePage()->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QVERIFY(sheet.isVisible());

  sheet.tabs()->setCurrentIndex(1);
  QLineEdit* edit = sheet.teamsPage()->findChild<QLineEdit*>();
  QVERIFY(edit != nullptr);
  edit->setFocus();
  // Elsewhere Esc reaches the window, which asks before it closes.
  BoxSeen exit;
  answerNextBox("Да", &exit);
  QTest::keyClick(edit, Qt::Key_Escape);
  QTRY_VERIFY(exit.seen);
  QTRY_VERIFY(!sheet.isVisible());
  // Rejected tells this way out from OK, which ends with Accepted.
  QCOMPARE(sheet.result(), int(QDialog::Rejected));
}

// The mask has one bit per button, bit n - 1 for button n: key 9 gives bit 8, 0x0100, and C stands
// for button 12, bit 11, 0x0800. Keys 1 to 9 are followed by A to C for buttons 10 to 12, so 0 and
// D fall outside.
void SheetTest::keysPressButtonsOnlyOnTheGamePageInKeyboardMode_data() {
  QTest::addColumn<QString>("port");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("onGamePage");
  QTest::addColumn<int>("mask");  // 0: no press buffered
  QTest::newRow("1 presses button 1") << "CON" << int(Qt::Key_1) << 0 << true << 0x0001;
  QTest::newRow("9 presses button 9") << "CON" << int(Qt::Key_9) << 0 << true << 0x0100;
  QTest::newRow("C presses button 12") << "CON" << int(Qt::Key_C) << 0 << true << 0x0800;
  // Shift does not change which button a letter presses, while the keypad modifier below turns a
  // digit into no press at all.
  QTest::newRow("shift A presses button 10")
      << "CON" << int(Qt::Key_A) << int(Qt::ShiftModifier) << true << 0x0200;
  QTest::newRow("0 is no button") << "CON" << int(Qt::Key_0) << 0 << true << 0;
  QTest::newRow("D is no button") << "CON" << int(Qt::Key_D) << 0 << true << 0;
  QTest::newRow("keypad 1 is no button")
      << "CON" << int(Qt::Key_1) << int(Qt::KeypadModifier) << true << 0;
  QTest::newRow("box mode: keys stay keys") << "COM2" << int(Qt::Key_1) << 0 << true << 0;
  QTest::newRow("other page") << "CON" << int(Qt::Key_1) << 0 << false << 0;
}

// Sends one key to a focused widget and looks straight into the keyboard source's buffer, before
// the console has a chance to consume the press.
void SheetTest::keysPressButtonsOnlyOnTheGamePageInKeyboardMode() {
  QFETCH(QString, port);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, onGamePage);
  QFETCH(int, mask);
  ConsoleRig rig(buzz::GameType::MultiBrain, port.toStdString());
  MainWindow sheet("Мультибрейн", *rig.console);
  if (port != "CON") {
    // No box answers: the link's waits pass on the fake clock, and the reset
    // reports the silent box.
    rig.console->box()->setIdle([&rig](std::uint32_t ms) { rig.clock.now += ms; });
    // Armed before the window is shown, so the report finds an answer waiting however early it
    // opens.
    answerNextBox("OK", nullptr);
  }
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QWidget* target = child<QPushButton>(sheet.gamePage(), "start");
  if (!onGamePage) {
    sheet.tabs()->setCurrentIndex(1);
    target = sheet.teamsPage()->findChild<QLineEdit*>();
  }
  // The report box must be gone before the focus is set, since a modal box holds the input. In
  // keyboard mode no box is expected and this passes at once.
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  target->setFocus();
  // The key events are delivered at once; the poll timer cannot drain in between.
  std::vector<buzz::SourcedEvent> events;
  buzz::KeyboardSource* keys = rig.console->keyboard();
  // Throws away anything buffered while the window came up, so that the second drain returns only
  // what this one key produced.
  if (keys != nullptr) keys->drainInto(events);
  events.clear();
  QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // Without a keyboard source the list stays empty, which is what the rows with mask 0 expect.
  if (keys != nullptr) keys->drainInto(events);
  if (mask == 0) {
    QCOMPARE(events.size(), std::size_t{0});
  } else {
    QCOMPARE(events.size(), std::size_t{1});
    QCOMPARE(int(events.at(0).event.mask), mask);
    QCOMPARE(int(events.at(0).event.type), int(buzz::MCR_EV_KEY));
    // The event time is the clock reading times ten. Exact equality is possible because the fake
    // clock stands still between the press and this check.
    QCOMPARE(events.at(0).event.time, rig.clock.now * 10);
    QVERIFY(events.at(0).source == buzz::KeyboardSource::kDescriptor);
  }
}

// One question from stake to score: stake "2", question started, answer time started, button 2
// pressed, "Да" given. It then checks the score, the label, the log line and the reset that
// follows.
void SheetTest::keyboardQuestionRunsThroughTheVerdict() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  auto* value = child<QComboBox>(page, "valueBox");
  // Index 1 is the second entry of "1", "2", "3". A stake other than the default lets the final
  // check prove that it went back.
  value->setCurrentIndex(1);  // stake "2"

  QTest::mouseClick(child<QPushButton>(page, "start"), Qt::LeftButton);  // "Вопрос"
  QTRY_COMPARE(digits(page), QString("60|"));
  QCOMPARE(child<DisplayLabel>(page, "clockTens")->textColour(), QColor(255, 0, 0));
  QTest::mouseClick(child<QPushButton>(page, "restart"), Qt::LeftButton);  // "Время!"
  QVERIFY(!rig.sounds.played.empty());
  QCOMPARE(rig.sounds.played.back(), std::string("1sec.wav"));
  // The signal's second passes, then 3 s of the answer window.
  rig.clock.now += 1100;
  // Gives the timers real time to notice that the signal has ended before the clock jumps again.
  // The next 3000 ms then count against the answer window alone: 60 - 3 = 57.
  QTest::qWait(50);
  rig.clock.now += 3000;
  QTRY_COMPARE(digits(page), QString("57|"));

  BoxSeen box;
  // Armed before the key press, because the press is what opens the box.
  answerNextBox("Да", &box);
  auto* start = child<QPushButton>(page, "start");
  start->setFocus();
  QTest::keyClick(start, Qt::Key_2);  // team "Знатоки" holds button 2
  QTRY_VERIFY(box.seen);
  QCOMPARE(box.text, QString("Отвечает команда \"Знатоки\" (кнопка 2). Ответ зачтен?"));
  QVERIFY2(box.caption.startsWith("Вопрос"), qPrintable(box.caption));
  QTRY_COMPARE(rig.ctx->teams.row(1).score, 2);
  QCOMPARE(child<QLabel>(page, "row1_score")->text(), QString("2"));
  // The line starts with row 1, counted from zero, while the team's button is 2, counted from one.
  // The last field is the stake won.
  QCOMPARE(rig.logLines().last(), QString("1|Знатоки|2|200|2"));
  // The verdict reset the question: blank clock, stake back to "1".
  QTRY_COMPARE(digits(page), QString("|"));
  QCOMPARE(value->currentIndex(), 0);
}

// Runs checks from inside the answering callback, while the verdict box is still open, and keeps
// their results in flags that are tested once the box has gone.
void SheetTest::timersKeepFiringWhileAVerdictBoxIsOpen() {
  ConsoleRig rig(buzz::GameType::OwnGame);
  rig.nameTeam(0, "Анна");
  rig.nameTeam(1, "Борис");
  MainWindow sheet("Своя Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  QLabel* borisName = child<QLabel>(page, "row1_name");
  // The row has to start enabled, otherwise finding it greyed later would prove nothing.
  QVERIFY(borisName->isEnabled());

  bool drainedInside = false;
  bool greyedInside = false;
  BoxSeen box;
  answerNextBox("Отмена", &box, [&] {
    // Poll timer: a press made while the box is open is drained (and lost).
    rig.console->keyboard()->injectPress(1);
    // qWaitFor runs the event loop, so the buffer can empty only if the console's own polling
    // still works behind the box.
    drainedInside = QTest::qWaitFor([&] { return !rig.console->keyboard()->hasEvents(); }, 2000);
    // Refresh timer: the row enable rule keeps running.
    buzz::ConsoleInternals::engine(*rig.console).barFromQuestion(1);
    // The bar is set directly on the engine, which leaves the refresh timer to carry it over to
    // the label.
    greyedInside = QTest::qWaitFor([&] { return !borisName->isEnabled(); }, 2000);
  });
  auto* start = child<QPushButton>(page, "start");
  start->setFocus();
  QTest::keyClick(start, Qt::Key_1);  // "Своя Игра" takes a press while the question is read
  QTRY_VERIFY(box.seen);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QVERIFY(drainedInside);
  QVERIFY(greyedInside);
  // Cancel: nobody scored, and the lost press was not judged afterwards.
  QTest::qWait(100);
  // The wait above gives the poll timer time to bring up a late press; both scores still at 0 and
  // no new box show that none was kept.
  QCOMPARE(rig.ctx->teams.row(0).score, 0);
  QCOMPARE(rig.ctx->teams.row(1).score, 0);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// The expected height is the band divided by the number of named rows, with at least 3 as divisor
// and 60 as the upper limit. Three rows give 219 / 3 = 73, cut to 60; four give 54 and eight give
// 27, both rounded down.
void SheetTest::rowLayoutSharesTheBandByNamedTeams_data() {
  // The band between the column titles and the start button is 219 px
  // (start button top 252, title bottom 20, less 13); the title is 13 px high.
  QTest::addColumn<QList<int>>("named");
  QTest::addColumn<int>("height");
  QTest::newRow("none: divisor 3, nothing moves") << QList<int>{} << 60;
  QTest::newRow("one: divisor 3, at most 60") << QList<int>{0} << 60;
  QTest::newRow("three") << QList<int>{0, 1, 2} << 60;
  QTest::newRow("four") << QList<int>{0, 1, 2, 3} << 54;
  QTest::newRow("eight") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 27;
  QTest::newRow("gap rows close up") << QList<int>{0, 1, 5, 6} << 54;
}

// Names the given rows, then checks the place and height of their labels and the font that follows
// from the height.
void SheetTest::rowLayoutSharesTheBandByNamedTeams() {
  QFETCH(QList<int>, named);
  QFETCH(int, height);
  ConsoleRig rig(buzz::GameType::Brainzion);
  for (int r : named) rig.nameTeam(r, "Команда " + std::to_string(r));
  MainWindow sheet("Брейнцион", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();

  // Counts named rows rather than row numbers, which is what closes the gaps. With rows 0, 1, 5
  // and 6 named, row 5 has k = 2 and its top is 23 + 2 * 56 = 135.
  int k = 0;
  for (int r : named) {
    const int y = 13 + 10 + k * (height + 2);
    for (const char* part : {"name", "button", "score", "money"}) {
      auto* l = child<QLabel>(page, qPrintable(QString("row%1_%2").arg(r).arg(part)));
      QCOMPARE(l->geometry().top(), y);
      QCOMPARE(l->height(), height);
    }
    ++k;
  }
  // Unnamed rows keep the template's place and are hidden.
  if (named.isEmpty()) {
    // These places follow from 13/8 px per vertical dialog unit: 14 units are 22.75, rounded to
    // 23, and 66 units are 107.25, rounded to 107.
    QCOMPARE(child<QLabel>(page, "row0_name")->geometry().top(), 23);   // 14 du
    QCOMPARE(child<QLabel>(page, "row3_name")->geometry().top(), 107);  // 66 du
    QVERIFY(!child<QLabel>(page, "row0_name")->isVisible());
  }
  // The row font is rebuilt to the row height less 3, as a line height.
  QCOMPARE(page->rowFontCellHeight(), height - 3);
  const QFont f = child<QLabel>(page, "row0_name")->font();
  // family() returns the name that was asked for, not the font found for it, so this holds even
  // where Arial is not installed.
  QCOMPARE(f.family(), QString("Arial"));
  // A real font seldom hits the wanted line height exactly, so up to 3 px less is accepted but
  // nothing more: a 27 px row allows 21 to 24.
  const int lineHeight = QFontMetrics(f).height();
  QVERIFY2(lineHeight <= height - 3 && lineHeight >= height - 3 - 3,
           qPrintable(QString::number(lineHeight)));
}

// Unlike the rows of the other template, the two names here must not move or resize, whatever
// their length and after a score refresh.
void SheetTest::brainRingPageKeepsItsTemplatePlaces() {
  ConsoleRig rig(buzz::GameType::BrainRing);
  rig.nameTeam(0, "Эрудиты с очень длинным названием команды");
  rig.nameTeam(1, "Знатоки");
  MainWindow sheet("Брейн-Ринг", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  auto* name0 = child<QLabel>(page, "row0_name");
  auto* name1 = child<QLabel>(page, "row1_name");
  const QRect before = name0->geometry();
  QVERIFY(name0->x() < name1->x());         // row 0 left, row 1 right
  // A horizontal unit is 1.5 px, so 202 units make 303; 30 vertical units make 48.75, rounded to
  // 49.
  QCOMPARE(before.size(), QSize(303, 49));  // 202 x 30 du from 7, 35
  rig.ctx->teams.setTeamScore(0, 3, true);  // refreshes the views
  QCOMPARE(name0->geometry(), before);
  QCOMPARE(child<QLabel>(page, "row0_score")->text(), QString("3"));
  QVERIFY(!child<QLabel>(page, "row0_button")->isVisible());
  QCOMPARE(child<QLabel>(page, "row0_score")->font().weight(), int(QFont::Bold));
  QCOMPARE(child<QLabel>(page, "row0_name")->font().weight(), int(QFont::Bold));
  auto* colon = child<DisplayLabel>(page, "colon");
  QCOMPARE(colon->displayFont().pixelSize(), 144);
  QCOMPARE(colon->displayFont().family(), QString("Arial"));
  QVERIFY(page->findChild<QCheckBox*>("picture") == nullptr);
}

// Three clicks switch the box on, off and on again, so the window must return to full opacity and
// the effect must be repeatable.
void SheetTest::pictureCheckboxMakesTheWindowHalfTransparent() {
  ConsoleRig rig(buzz::GameType::OwnGame);
  MainWindow sheet("Своя Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  auto* picture = child<QCheckBox>(sheet.gamePage(), "picture");
  for (double expected : {0.5, 1.0, 0.5}) {
    picture->click();
    // Opacity is kept as an 8-bit alpha.
    QVERIFY2(qAbs(sheet.windowOpacity() - expected) < 0.01,
             qPrintable(QString::number(sheet.windowOpacity())));
  }
}

void SheetTest::unreadableLogIsReportedAndTheConsoleStarts() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  // A folder where the log should be: it cannot be opened as a file.
  QVERIFY(QFile::remove(QString::fromStdString(rig.log->path())));  // made by the first start
  // The file has to be removed first, because a folder cannot be created under a name that a file
  // still holds.
  QVERIFY(QDir().mkpath(QString::fromStdString(rig.log->path())));
  rig.restart();  // the console starts again and meets the folder
  BoxSeen box;
  // Armed before the window exists, since the report may open as soon as the window comes up.
  answerNextBox("OK", &box);
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QTRY_VERIFY(box.seen);
  QVERIFY2(box.text.contains("scores.log"), qPrintable(box.text));
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  // The report is only a notice: the window stays open and the game page offers its usual start
  // button.
  QVERIFY(sheet.isVisible());
  QCOMPARE(child<QPushButton>(sheet.gamePage(), "start")->text(), QString("Вопрос"));
}

// Cancel and Esc must behave alike and write nothing, whereas "Нет" does write a line, with the
// value 10 taken off.
void SheetTest::verdictBoxAnswers_data() {
  QTest::addColumn<QString>("button");  // empty: Esc
  QTest::addColumn<QString>("logged");  // the line the verdict wrote, empty: none
  QTest::newRow("Да") << "Да"
                      << "0|Анна|1|200|10";
  QTest::newRow("Нет") << "Нет"
                       << "0|Анна|1|200|-10";
  QTest::newRow("Отмена") << "Отмена" << QString();
  QTest::newRow("Esc") << QString() << QString();
}

// Opens the verdict box with a key press, checks its text and the shared facts, answers it in one
// of four ways and compares the complete log.
void SheetTest::verdictBoxAnswers() {
  QFETCH(QString, button);
  QFETCH(QString, logged);
  ConsoleRig rig(buzz::GameType::OwnGame);
  rig.nameTeam(0, "Анна");
  // Naming the team may already have written to the log, so the expected lines are built on top of
  // what is there now.
  const QStringList before = rig.logLines();
  MainWindow sheet("Своя Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  auto* start = child<QPushButton>(page, "start");
  start->setFocus();
  // A press while the question is read answers it. The key returns with the
  // box open: nothing waits inside it.
  QTest::keyClick(start, Qt::Key_1);
  QTRY_VERIFY(sheet.gameBoxes()->verdictBox() != nullptr);
  QMessageBox* box = sheet.gameBoxes()->verdictBox();
  QTRY_COMPARE(QApplication::activeModalWidget(), box);
  QCOMPARE(box->text(), QString("Отвечает Анна (кнопка 1). Ответ зачтен?"));
  QStringList buttons;
  for (QAbstractButton* b : box->buttons()) buttons << b->text();
  // The order of buttons in a message box depends on the platform style, so the texts are sorted
  // before they are compared.
  buttons.sort();
  QCOMPARE(buttons, (QStringList{"Да", "Нет", "Отмена"}));
  // Every screen sees the same question asked.
  const auto& asked = rig.console->facts().snapshot().verdict;
  QVERIFY(asked.has_value());
  QCOMPARE(asked->row, 0);
  QCOMPARE(QString::fromStdString(asked->text), box->text());
  QCOMPARE(child<DisplayLabel>(page, "status")->text(), QString("отвечает"));

  // A QPointer turns null when the box is deleted, so the later check can tell a destroyed box
  // from one that is merely hidden.
  const QPointer<QMessageBox> open(box);
  if (button.isEmpty()) {
    QTest::keyClick(box, Qt::Key_Escape);
  } else {
    // The loop goes on reading the other buttons after the click, so the box must not be deleted
    // within the click itself, only later from the event loop.
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
    }
  }
  // The page lets go of the box at once, while the deletion on the next line is polled for.
  QCOMPARE(sheet.gameBoxes()->verdictBox(), nullptr);
  QTRY_VERIFY(open.isNull());
  QVERIFY(!rig.console->facts().snapshot().verdict.has_value());
  QCOMPARE(child<DisplayLabel>(page, "status")->text(), QString());
  QStringList expected = before;
  if (!logged.isEmpty()) expected << logged;
  QCOMPARE(rig.logLines(), expected);
}

// Answers through the console instead of the box and checks that the box closes by itself and that
// only one verdict counts.
void SheetTest::verdictGivenElsewhereClosesTheBox() {
  ConsoleRig rig(buzz::GameType::OwnGame);
  rig.nameTeam(0, "Анна");
  MainWindow sheet("Своя Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  QVERIFY(!rig.console->giveVerdict(buzz::Verdict::Yes));  // nothing asked yet
  // injectPress counts from zero, so 0 is button 1, the one held by the team in row 0.
  QVERIFY(rig.console->keyboard()->injectPress(0));
  QTRY_VERIFY(sheet.gameBoxes()->verdictBox() != nullptr);
  const QPointer<QMessageBox> box(sheet.gameBoxes()->verdictBox());
  // A second screen answers first; the page's box closes without answering.
  QVERIFY(rig.console->giveVerdict(buzz::Verdict::Yes));
  // The first verdict ended the question, so a second one is refused and the score stays at 10.
  QVERIFY(!rig.console->giveVerdict(buzz::Verdict::No));
  QCOMPARE(sheet.gameBoxes()->verdictBox(), nullptr);
  QTRY_VERIFY(box.isNull());
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(rig.logLines().last(), QString("0|Анна|1|200|10"));
  QCOMPARE(child<QLabel>(page, "row0_score")->text(), QString("10"));
}

// Tries undo and redo with the box open, then undo again after Esc has closed it. The score of 30
// set beforehand is the change there is to undo.
void SheetTest::undoKeysAreOffWhileTheVerdictBoxIsOpen() {
  ConsoleRig rig(buzz::GameType::OwnGame);
  rig.nameTeam(0, "Анна");
  rig.ctx->teams.setTeamScore(0, 30, true);
  MainWindow sheet("Своя Игра", *rig.console);
  sheet.show();
  sheet.activateWindow();
  // Shortcuts work only in the active window, so being exposed is not enough here.
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  GamePage* page = sheet.gamePage();
  auto* start = child<QPushButton>(page, "start");
  QVERIFY(rig.console->keyboard()->injectPress(0));
  QTRY_VERIFY(sheet.gameBoxes()->verdictBox() != nullptr);
  QTRY_COMPARE(QApplication::activeModalWidget(), sheet.gameBoxes()->verdictBox());
  const QStringList before = rig.logLines();
  QTest::keyClick(sheet.gameBoxes()->verdictBox(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(sheet.gameBoxes()->verdictBox(), Qt::Key_Y, Qt::ControlModifier);
  // An undo or redo that got through would show up as a changed log or a score other than 30.
  QCOMPARE(rig.logLines(), before);
  QCOMPARE(child<QLabel>(page, "row0_score")->text(), QString("30"));
  QVERIFY(sheet.gameBoxes()->verdictBox() != nullptr);
  QTest::keyClick(sheet.gameBoxes()->verdictBox(), Qt::Key_Escape);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  // Without the box the same key takes the score back.
  sheet.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(child<QLabel>(page, "row0_score")->text(), QString("0"));
}

void SheetTest::aboutBoxOpensFromF1AndTheContextMenu() {
  ConsoleRig rig(buzz::GameType::Brainzion);
  MainWindow sheet("Брейнцион", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  QString title;
  // Starts a one-shot timer that looks for the box 50 ms later, so it must be called just before
  // the box is opened. If another modal widget, or none, is up by then, the flag stays false and
  // the caller's wait fails.
  auto closeAbout = [&title](bool* seen) {
    QTimer::singleShot(50, [seen, &title] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr || w->objectName() != "about") return;
      *seen = true;
      title = w->findChild<QLabel*>("title")->text();
      QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
  };
  bool fromF1 = false;
  closeAbout(&fromF1);
  QTest::keyClick(child<QPushButton>(sheet.gamePage(), "start"), Qt::Key_F1);
  QTRY_VERIFY(fromF1);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  // The one version the build sets.
  QCOMPARE(title, QString("buzzpanel " BUZZPANEL_PROJECT_VERSION));

  bool fromMenu = false;
  closeAbout(&fromMenu);
  QAction* action = sheet.findChild<QAction*>("aboutAction");
  // With this menu policy Qt builds the context menu from the window's own actions, so the action
  // has to be in that list to appear. trigger() then stands in for picking it, without opening a
  // menu.
  QVERIFY(sheet.actions().contains(action));
  QCOMPARE(sheet.contextMenuPolicy(), Qt::ActionsContextMenu);
  QCOMPARE(action->text(), QString("&About buzzpanel..."));
  action->trigger();
  QTRY_VERIFY(fromMenu);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QVERIFY(sheet.isVisible());
}

// Changes the same two controls first from code and then by hand; only the second way may reach
// the engine.
void SheetTest::onlyTheQuizMasterChangesSpeedAndBlitz() {
  ConsoleRig rig(buzz::GameType::Brainzion);
  MainWindow sheet("Брейнцион", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  // The cast to a reference throws if the engine is of another type. Both references read the live
  // engine, so later checks see its current state.
  const auto& engine =
      dynamic_cast<const buzz::BrainzionEngine&>(buzz::ConsoleInternals::engine(page->console()));
  const buzz::EngineState& st = engine.state();
  auto* speed = child<QComboBox>(page, "valueBox");
  auto* blitz = child<QCheckBox>(page, "x2");

  // The engine's own writes must not come back to it as the quiz master's.
  page->selectValue(3);
  page->setDoubleChecked(true);
  QCOMPARE(st.clockSpeed, 1);
  QVERIFY(!engine.blitzActive());
  // Cleared again so that the click at the end switches the box on rather than off.
  page->setDoubleChecked(false);

  speed->setFocus();
  // Up moves from index 3 to index 2, which also confirms that the write from code did change the
  // box.
  QTest::keyClick(speed, Qt::Key_Up);  // "x3", chosen by hand
  QCOMPARE(speed->currentIndex(), 2);
  QCOMPARE(st.clockSpeed, 3);
  QTest::mouseClick(blitz, Qt::LeftButton, {}, QPoint(blitz->width() - 6, blitz->height() / 2));
  QVERIFY(blitz->isChecked());
  QVERIFY(engine.blitzActive());
}

// Supplies main() with a QApplication. The moc include after it is needed because a Q_OBJECT class
// is defined in this source file rather than in a header.
QTEST_MAIN(SheetTest)
#include "tst_sheet.moc"
