// The pages of the main window built from a format's descriptor alone: a
// format the console does not ship gets its own words, columns and buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "board/AudienceBoard.h"
#include "console/Console.h"
#include "game/GamePage.h"
#include "link/KeyboardSource.h"
#include "support/FirstPressFormat.h"

class FormatPagesTest : public QObject {
  Q_OBJECT
 private slots:
  void pagesFollowTheDescriptor();
  void theBoardFollowsTheDescriptor();
};

void FormatPagesTest::pagesFollowTheDescriptor() {
  const buzz::FormatCatalog catalog = buzz::testing::catalogWithFirstPress();
  ConsoleRig rig(buzz::GameType::MultiBrain);
  rig.format = catalog.find("firstpress");
  rig.restart();
  buzz::Console& console = *rig.console;
  MainWindow sheet(QStringLiteral("Первый"), console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));

  QWidget* game = sheet.findChild<QWidget*>("gamePage");
  QVERIFY(game != nullptr);
  auto* start = game->findChild<QPushButton*>("start");
  QVERIFY(start != nullptr);
  QCOMPARE(start->text(), QStringLiteral("Жми"));
  QVERIFY(!game->findChild<QPushButton*>("restart")->isVisible());
  QVERIFY(!game->findChild<QLabel*>("moneyHeader")->isVisible());
  QCOMPARE(game->findChild<QLabel*>("nameHeader")->text(), QStringLiteral("Имя участника"));
  auto* values = game->findChild<QComboBox*>("valueBox");
  QVERIFY(values->isVisible());
  QCOMPARE(values->count(), 1);
  QVERIFY(!game->findChild<QCheckBox*>("x2")->isVisible());

  // The registration page: three buttons to give, players not teams.
  auto* tabs = sheet.findChild<QTabWidget*>("tabs");
  tabs->setCurrentIndex(1);
  QWidget* teams = sheet.findChild<QWidget*>("teamsPage");
  auto* list = teams->findChild<QComboBox*>("buttonList0");
  QTRY_COMPARE(list->count(), 1 + 3);
  QVERIFY(!teams->findChild<QLineEdit*>("capitalEdit")->isVisible());
  QCOMPARE(teams->findChild<QLabel*>("nameHeader")->text(), QStringLiteral("Имя участника"));

  // The start button runs the format's own rules.
  tabs->setCurrentIndex(0);
  start->click();
  QCOMPARE(console.facts().snapshot().phase, buzz::Phase::Question);
}

// The hall's board opened from the main window draws the format's rows and
// columns: its three players' scores and no money, and the point the rules give.
void FormatPagesTest::theBoardFollowsTheDescriptor() {
  const buzz::FormatCatalog catalog = buzz::testing::catalogWithFirstPress();
  ConsoleRig rig(buzz::GameType::Brainzion);
  rig.format = catalog.find("firstpress");
  rig.restart();
  rig.nameTeam(0, "Аня");
  rig.nameTeam(1, "Борис");
  MainWindow sheet(QStringLiteral("Первый"), *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  sheet.openBoard();
  AudienceBoard* board = sheet.board();
  QVERIFY(board != nullptr);
  QCOMPARE(&board->snapshot().game(), &buzz::testing::kFirstPress);

  QTest::mouseClick(sheet.gamePage()->findChild<QPushButton*>("start"), Qt::LeftButton);
  rig.clock.now += 500;
  rig.console->keyboard()->injectPress(1);
  QTRY_COMPARE(board->snapshot().teams[1].score, 1);
  const QStringList lines = board->drawnText().split('\n');
  // Brainzion's money column would put 200 between name and score.
  QVERIFY2(lines.contains("Аня 0") && lines.contains("Борис 1"), qPrintable(lines.join(" / ")));
}

QTEST_MAIN(FormatPagesTest)
#include "tst_format_pages.moc"
