// No box of the game runs an event loop of its own: each one opens and
// returns, and while it is open the application's one loop goes on driving
// the console (its poll timer fires, the hall's facts arrive), as the LAN and
// the box's serial line need.

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "app/ConsoleTimers.h"
#include "app/MainWindow.h"
#include "console/Console.h"
#include "engine/FactListener.h"
#include "engine/GameFact.h"
#include "game/GamePage.h"
#include "link/KeyboardSource.h"
#include "log/ProtocolPage.h"
#include "results/ResultsWindow.h"
#include "teams/RegistrationPage.h"

namespace {

constexpr int kGameTab = 0;
constexpr int kTeamsTab = 1;
constexpr int kLogTab = 2;

// Counts the clock's facts the hall gets.
struct ClockFacts : buzz::FactListener {
  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot&) override {
    if (std::holds_alternative<buzz::fact::Clock>(fact)) ++count;
  }
  int count = 0;
};

// The deepest event loop a timer of the application fired in.
struct LoopDepth {
  LoopDepth() {
    QObject::connect(&probe, &QTimer::timeout, [this] {
      deepest = std::max(deepest, QThread::currentThread()->loopLevel());
    });
    probe.start(5);
  }
  QTimer probe;
  int deepest = 0;
};

}  // namespace

class EventLoopTest : public QObject {
  Q_OBJECT
 private slots:
  void everyBoxOpensAndReturns_data();
  void everyBoxOpensAndReturns();
};

void EventLoopTest::everyBoxOpensAndReturns_data() {
  QTest::addColumn<QString>("box");     // what opens it
  QTest::addColumn<QString>("name");    // the open box's object name
  QTest::addColumn<bool>("clockRuns");  // the question's clock runs meanwhile
  QTest::newRow("exit question") << "close"
                                 << "exitQuestion" << true;
  QTest::newRow("protocol's save question") << "leave edited protocol"
                                            << "protocolQuestion" << true;
  QTest::newRow("unwritable protocol") << "save unwritable protocol"
                                       << "unwritableText" << true;
  QTest::newRow("reset question") << "reset scores"
                                  << "resetQuestion" << true;
  QTest::newRow("About") << "F1"
                         << "about" << true;
  QTest::newRow("results' file dialog") << "save results"
                                        << "saveResultsDialog" << true;
  // The verdict stops the clock; the poll goes on.
  QTest::newRow("verdict") << "press"
                           << "verdict" << false;
}

void EventLoopTest::everyBoxOpensAndReturns() {
  QFETCH(QString, box);
  QFETCH(QString, name);
  QFETCH(bool, clockRuns);
  ConsoleRig rig(buzz::GameType::OwnGame);
  rig.nameTeam(0, "Эрудиты");
  rig.nameTeam(1, "Знатоки");
  ConsoleTimers timers(*rig.console);
  MainWindow sheet("Своя Игра", *rig.console, nullptr, &timers);
  ClockFacts clock;
  rig.console->facts().subscribe(clock);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowActive(&sheet));
  // "Время!": the five seconds run on the test's clock.
  QTest::mouseClick(child<QPushButton>(sheet.gamePage(), "start"), Qt::LeftButton);
  QTRY_COMPARE(rig.console->facts().snapshot().phase, buzz::Phase::TimeCalled);

  QTabWidget* tabs = sheet.tabs();
  if (box == "leave edited protocol" || box == "save unwritable protocol") {
    tabs->setCurrentIndex(kLogTab);
    auto* editor = child<QPlainTextEdit>(sheet.logPage(), "logEditor");
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(box == "leave edited protocol" ? "1|Знатоки|2|0|5" : "1|x☃|2|0|5");
  } else if (box == "reset scores") {
    tabs->setCurrentIndex(kTeamsTab);
  } else if (box == "save results") {
    sheet.showResults();
    QVERIFY(QTest::qWaitForWindowExposed(sheet.resultsWindow()));
  }

  // Had the box a loop of its own, the action would return only once it is
  // closed: this hand closes it then, so the test ends and fails.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  rescue.start(3000);
  LoopDepth depth;
  QTest::qWait(20);
  const int level = depth.deepest;

  if (box == "close") {
    sheet.close();
  } else if (box == "leave edited protocol") {
    tabs->setCurrentIndex(kGameTab);
  } else if (box == "save unwritable protocol") {
    QTest::mouseClick(child<QPushButton>(sheet.logPage(), "saveLog"), Qt::LeftButton);
  } else if (box == "reset scores") {
    QTest::mouseClick(child<QPushButton>(sheet.teamsPage(), "resetScore"), Qt::LeftButton);
  } else if (box == "F1") {
    QTest::keyClick(&sheet, Qt::Key_F1);
  } else if (box == "save results") {
    QTest::mouseClick(child<QPushButton>(sheet.resultsWindow(), "saveResults"), Qt::LeftButton);
  } else {
    // Opened by the poll timer, not by a click.
    rig.console->keyboard()->injectPress(0);
    QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
  }
  const bool openedAndReturned = rescue.isActive();
  QWidget* open = QApplication::activeModalWidget();
  QVERIFY2(openedAndReturned, "the box ran a loop of its own");
  QVERIFY(open != nullptr);
  QCOMPARE(open->objectName(), name);

  // While it is open the console runs on: its timers fire, and the clock's
  // second reaches the hall.
  const quint64 fired = timers.fired();
  const int ticks = clock.count;
  rig.clock.now += 1000;
  QTRY_VERIFY(timers.fired() > fired + 10);
  if (clockRuns) QTRY_VERIFY(clock.count > ticks);
  QCOMPARE(QApplication::activeModalWidget(), open);
  QCOMPARE(depth.deepest, level);

  qobject_cast<QDialog*>(open)->reject();
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(depth.deepest, level);
  QVERIFY(sheet.isVisible());
  rig.console->facts().unsubscribe(clock);
}

QTEST_MAIN(EventLoopTest)
#include "tst_event_loop.moc"
