// No text cut off: the longest texts the console shows, in every display label
// and team-row label, at every number of named rows, lie whole inside their
// label; the size the page gives is the largest used, and a text is elided
// only once it is drawn at the smallest readable size.

#include <QLabel>
#include <QtTest>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "console/Console.h"
#include "game/GamePage.h"
#include "widgets/DisplayLabel.h"
#include "widgets/FitText.h"

// Checks text by geometry: the ink rectangle of a label's font and text is computed and must lie
// within the label's box. Two helpers turn a label into a problem string, empty when all is well,
// so a failed comparison prints which label is wrong. Two tests run over data tables against a
// shown window, because the labels get their real sizes only from its layout. The third calls the
// fitting function directly on fixed boxes. The game type is declared a metatype so that a data
// column can carry it.
Q_DECLARE_METATYPE(buzz::GameType)

namespace {

const QString kLongName = QStringLiteral("Знатоки Северо-Запада и Дальнего Востока");  // 40

bool inside(const QRect& ink, const QRect& box) {
  // QRect::contains is false for a null rectangle, so without the first test a blank label would
  // count as clipped.
  return ink.isEmpty() || box.contains(ink);
}

// A row label's text as drawn: its (fitted) font and text in its contents.
QString rowProblem(const QLabel* l) {
  // Only a positive indent narrows the box; QLabel's default of -1 would otherwise push the left
  // edge outwards and hide a clipped first letter.
  const QRect box = l->contentsRect().adjusted(l->indent() > 0 ? l->indent() : 0, 0, 0, 0);
  const QRect ink = buzzui::inkRect(l->font(), l->text(), box, l->alignment());
  if (!inside(ink, box)) return l->objectName() + " clipped";
  // The label holds the text already cut, so a difference from its full text means elision, which
  // is allowed only at kMinRowPixels or below.
  if (l->text() != buzzui::fullText(l) && l->font().pixelSize() > GamePage::kMinRowPixels)
    return l->objectName() + " elided above the smallest size";
  return {};
}

QString displayProblem(const DisplayLabel* l) {
  const buzzui::FittedText f = l->fitted();
  const QRect ink = buzzui::inkRect(f.font, f.text, l->rect(), l->alignment());
  if (!inside(ink, l->rect())) return l->objectName() + " clipped: " + f.text;
  // Fitting may only shrink: a label set to 72 pixels may draw at 50, but never at 73.
  if (f.font.pixelSize() > l->displayFont().pixelSize()) return l->objectName() + " grew";
  return {};
}

}  // namespace

// QtTest runs the slot ending in _data first, then its namesake once for each row it added.
class FittingTest : public QObject {
  Q_OBJECT
 private slots:
  void displayLabelsKeepEveryStatusWhole_data();
  void displayLabelsKeepEveryStatusWhole();
  void teamRowsKeepTheLongestTextsWhole_data();
  void teamRowsKeepTheLongestTextsWhole();
  void fitShrinksOnlyWhenItMustAndElidesOnlyAtTheBottom();
};

void FittingTest::displayLabelsKeepEveryStatusWhole_data() {
  QTest::addColumn<buzz::GameType>("type");
  QTest::addColumn<int>("height");
  QTest::addColumn<QString>("status");
  // Four statuses by three game types give twelve rows, each name unique by its type and status.
  for (const char* status : {"фальстарт", "отвечает команда", "отвечает", "продано"}) {
    QTest::addRow("Брейн-Ринг %s 72", status) << buzz::GameType::BrainRing << 72 << status;
    QTest::addRow("Мультибрейн %s 72", status) << buzz::GameType::MultiBrain << 72 << status;
    QTest::addRow("Своя Игра %s 44", status) << buzz::GameType::OwnGame << 44 << status;
  }
}

void FittingTest::displayLabelsKeepEveryStatusWhole() {
  QFETCH(buzz::GameType, type);
  QFETCH(int, height);
  QFETCH(QString, status);
  ConsoleRig rig(type);
  MainWindow sheet("Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  GamePage* page = sheet.gamePage();
  auto* statusLabel = page->findChild<DisplayLabel*>("status");
  auto* team = page->findChild<DisplayLabel*>("answering");
  // The height is set before the text is measured, as the fitted size is held against it.
  statusLabel->SetCharHeight(height);
  statusLabel->ShowText(status);
  team->ShowText(kLongName);
  QCOMPARE(displayProblem(statusLabel), QString());
  QCOMPARE(displayProblem(team), QString());
  for (const char* digit : {"clockTens", "clockOnes", "clockSingle"}) {
    QCOMPARE(displayProblem(page->findChild<DisplayLabel*>(digit)), QString());
  }
}

void FittingTest::teamRowsKeepTheLongestTextsWhole_data() {
  QTest::addColumn<buzz::GameType>("type");
  QTest::addColumn<int>("named");
  // Both types run with 1 to 8 named rows, which with the single Brain-Ring row makes 17 cases.
  for (int n = 1; n <= 8; ++n) {
    QTest::addRow("Брейнцион %d", n) << buzz::GameType::Brainzion << n;
    QTest::addRow("Своя Игра %d", n) << buzz::GameType::OwnGame << n;
  }
  QTest::newRow("Брейн-Ринг 2") << buzz::GameType::BrainRing << 2;
}

void FittingTest::teamRowsKeepTheLongestTextsWhole() {
  QFETCH(buzz::GameType, type);
  QFETCH(int, named);
  ConsoleRig rig(type);
  // Teams are named before the window is built, so it opens with this number of named rows.
  for (int i = 0; i < named; ++i) rig.nameTeam(i, kLongName.toStdString());
  MainWindow sheet("Игра", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  buzz::TeamTable& t = rig.ctx->teams;
  for (int i = 0; i < named; ++i) {
    t.setTeamMoney(i, 99999, true);
    // Even rows get 99999 and odd ones -9999: both are five characters, but the minus sign has a
    // width of its own.
    t.setTeamScore(i, i % 2 == 0 ? 99999 : -9999, true);
  }
  t.setTeamButton(0, 12, true);
  GamePage* page = sheet.gamePage();
  for (int i = 0; i < named; ++i) {
    const TeamRowLabels& r = page->row(i);
    // Makes sure the row stands for the whole long name; otherwise a shorter text could pass the
    // fit checks.
    QCOMPARE(buzzui::fullText(r.name), kLongName);
    QCOMPARE(rowProblem(r.name), QString());
    QCOMPARE(rowProblem(r.score), QString());
    if (type == buzz::GameType::Brainzion) QCOMPARE(rowProblem(r.money), QString());
    if (type != buzz::GameType::BrainRing) QCOMPARE(rowProblem(r.button), QString());
  }
}

void FittingTest::fitShrinksOnlyWhenItMustAndElidesOnlyAtTheBottom() {
  QFont base(QStringLiteral("Liberation Sans"));
  base.setPixelSize(60);
  const QRect box(0, 0, 300, 70);
  const auto fitted = buzzui::fitText(base, QStringLiteral("Совы"), box, Qt::AlignCenter, 12);
  QCOMPARE(fitted.font.pixelSize(), 60);
  QVERIFY(!fitted.elided);
  const auto smaller = buzzui::fitText(base, kLongName, box, Qt::AlignCenter, 12);
  QVERIFY(smaller.font.pixelSize() < 60 && smaller.font.pixelSize() >= 12);
  QVERIFY(!smaller.elided);
  QFont bigger = smaller.font;
  bigger.setPixelSize(smaller.font.pixelSize() + 1);
  // One pixel more must spill out of the box, which proves the chosen size is the largest: if 14
  // was chosen, 15 must not fit.
  QVERIFY(!box.contains(buzzui::inkRect(bigger, kLongName, box, Qt::AlignCenter)));
  // Forty characters in 60 pixels leave 1.5 pixels each, too few even at size 12, so the text has
  // to be elided; the 300-pixel box left 7.5.
  const auto tiny = buzzui::fitText(base, kLongName, QRect(0, 0, 60, 70), Qt::AlignCenter, 12);
  QCOMPARE(tiny.font.pixelSize(), 12);
  QVERIFY(tiny.elided);
  const QRect narrow(0, 0, 60, 70);
  QVERIFY(narrow.contains(buzzui::inkRect(tiny.font, tiny.text, narrow, Qt::AlignCenter)));
}

// Supplies main with the application object that widgets and fonts need.
QTEST_MAIN(FittingTest)
#include "tst_fitting.moc"
