// The console remembers the last game: the dialog preselects its format and
// port, and a restarted console puts the question-value box back where it
// stood. Every run uses a settings file in a scratch folder, never the user's.

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "app/ConsoleApp.h"
#include "app/GameChoiceDialog.h"
#include "app/LastGame.h"
#include "app/MainWindow.h"
#include "console/Console.h"
#include "engine/BrainzionEngine.h"
#include "engine/QuestionEngine.h"
#include "game/GamePage.h"
#include "support/ConsoleInternals.h"

Q_DECLARE_METATYPE(buzz::GameType)

namespace {

// Runs the console in its own folder with its own settings file: onDialog
// gets the selection dialog (and must end it), onSheet the main window once
// it stands, which is then closed with "Да" to the exit question.
struct Run {
  QTemporaryDir dir;
  QString settings() const { return dir.filePath("buzzpanel.ini"); }

  int run(const QStringList& args, const std::function<void(GameChoiceDialog&)>& onDialog,
          const std::function<void(MainWindow&)>& onSheet = {}) {
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    bool sheetDone = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dlg = qobject_cast<GameChoiceDialog*>(modal)) {
        onDialog(*dlg);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (box->objectName() == "exitQuestion") box->findChild<QPushButton*>("yes")->click();
      } else if (MainWindow* sheet = modal == nullptr ? shownSheet() : nullptr) {
        if (sheetDone) return;
        sheetDone = true;
        if (onSheet) onSheet(*sheet);
        // The exit question opens and is answered by a later tick.
        QTest::mouseClick(sheet->findChild<QPushButton*>("cancel"), Qt::LeftButton);
      }
    });
    poll.start(30);
    ConsoleApp app(settings());
    const int rc = app.run(args);
    QDir::setCurrent(oldCwd);
    return rc;
  }
};

QString checkedGame(GameChoiceDialog& dlg) {
  for (QRadioButton* b : dlg.findChildren<QRadioButton*>()) {
    if (b->isChecked()) return b->objectName();
  }
  return QString();
}

void enter(GameChoiceDialog& dlg) {
  QTest::mouseClick(dlg.findChild<QPushButton*>("enter"), Qt::LeftButton);
}

}  // namespace

class ResumeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void lastGameReadsBackOnlyWhatTheDialogGives_data();
  void lastGameReadsBackOnlyWhatTheDialogGives();
  void dialogPreselectsTheLastGame_data();
  void dialogPreselectsTheLastGame();
  void restartComesBackToTheSameBox_data();
  void restartComesBackToTheSameBox();
};

void ResumeTest::initTestCase() {
  // Belt and braces: anything that still asked for the user's settings would
  // land in a test folder.
  QStandardPaths::setTestModeEnabled(true);
}

void ResumeTest::lastGameReadsBackOnlyWhatTheDialogGives_data() {
  QTest::addColumn<QVariant>("format");
  QTest::addColumn<QVariant>("port");
  QTest::addColumn<QVariant>("position");
  QTest::addColumn<int>("readFormat");
  QTest::addColumn<QString>("readPort");
  QTest::addColumn<int>("readPosition");  // -1: nothing remembered
  QTest::newRow("as written") << QVariant(3) << QVariant("CON") << QVariant(4) << 3 << "CON" << 4;
  QTest::newRow("device path") << QVariant(2) << QVariant("/dev/ttyUSB0") << QVariant(0) << 2
                               << "/dev/ttyUSB0" << 0;
  QTest::newRow("Windows device") << QVariant(1) << QVariant("\\\\.\\COM7") << QVariant(1) << 1
                                  << "\\\\.\\COM7" << 1;
  QTest::newRow("nothing yet") << QVariant() << QVariant() << QVariant() << 0 << "" << -1;
  QTest::newRow("unknown format") << QVariant(7) << QVariant("com1") << QVariant(2) << 0 << "com1"
                                  << 2;
  QTest::newRow("not a port") << QVariant(4) << QVariant("rm -rf ~") << QVariant(2) << 4 << "" << 2;
  QTest::newRow("port with a line end")
      << QVariant(4) << QVariant("/dev/tty\nS0") << QVariant(2) << 4 << "" << 2;
  QTest::newRow("position past any box")
      << QVariant(3) << QVariant("CON") << QVariant(42) << 3 << "CON" << -1;
  QTest::newRow("position not a number")
      << QVariant("x") << QVariant("CON") << QVariant("two") << 0 << "CON" << -1;
}

void ResumeTest::lastGameReadsBackOnlyWhatTheDialogGives() {
  QFETCH(QVariant, format);
  QFETCH(QVariant, port);
  QFETCH(QVariant, position);
  QFETCH(int, readFormat);
  QFETCH(QString, readPort);
  QFETCH(int, readPosition);
  QTemporaryDir dir;
  const QString file = dir.filePath("buzzpanel.ini");
  {
    QSettings raw(file, QSettings::IniFormat);
    if (format.isValid()) raw.setValue("game/format", format);
    if (port.isValid()) raw.setValue("game/port", port);
    if (position.isValid()) raw.setValue("valueBox3/position", position);
    raw.setValue("valueBox3/doubled", true);
  }
  const LastGame last(file);
  QCOMPARE(last.format(), readFormat);
  QCOMPARE(last.port(), readPort);
  const auto box = last.valueBox(buzz::GameType::OwnGame);
  QCOMPARE(box.has_value(), readPosition >= 0);
  if (box) QCOMPARE(*box, (buzz::ValueBoxChoice{readPosition, true}));
  // Another format has its own.
  QVERIFY(!last.valueBox(buzz::GameType::BrainRing));
}

void ResumeTest::dialogPreselectsTheLastGame_data() {
  QTest::addColumn<bool>("remembered");  // "Своя Игра" on "CON" was chosen last
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("game");
  QTest::addColumn<QString>("port");
  QTest::newRow("first start") << false << QStringList{} << "game1"
                               << "COM2";
  QTest::newRow("the last game") << true << QStringList{} << "game3"
                                 << "CON";
  QTest::newRow("a port named wins") << true << QStringList{"com1"} << "game3"
                                     << "COM1";
  QTest::newRow("a device path wins") << true << QStringList{"/dev/pts/99"} << "game3"
                                      << "/dev/pts/99";
  QTest::newRow("an unknown port does not") << true << QStringList{"com3"} << "game3"
                                            << "CON";
  QTest::newRow("--game still ticks") << true << QStringList{"--game", "2"} << "game2"
                                      << "CON";
}

void ResumeTest::dialogPreselectsTheLastGame() {
  QFETCH(bool, remembered);
  QFETCH(QStringList, args);
  QFETCH(QString, game);
  QFETCH(QString, port);
  Run r;
  if (remembered) {
    // Chosen by hand in an earlier run.
    QCOMPARE(r.run({},
                   [](GameChoiceDialog& dlg) {
                     QTest::mouseClick(dlg.findChild<QRadioButton*>("game3"), Qt::LeftButton, {},
                                       QPoint(5, 5));
                     auto* list = dlg.findChild<QComboBox*>("port");
                     list->setCurrentIndex(list->findText("CON"));
                     enter(dlg);
                   }),
             0);
  }
  QString seenGame, seenPort;
  QCOMPARE(r.run(args,
                 [&](GameChoiceDialog& dlg) {
                   seenGame = checkedGame(dlg);
                   seenPort = dlg.findChild<QComboBox*>("port")->currentText();
                   QTest::mouseClick(dlg.findChild<QPushButton*>("leave"), Qt::LeftButton);
                 }),
           0);
  QCOMPARE(seenGame, game);
  QCOMPARE(seenPort, port);
}

void ResumeTest::restartComesBackToTheSameBox_data() {
  QTest::addColumn<buzz::GameType>("type");
  QTest::addColumn<int>("position");
  QTest::addColumn<bool>("ticked");
  QTest::addColumn<QString>("shown");
  QTest::newRow("Своя Игра: cost 80 of the doubled")
      << buzz::GameType::OwnGame << 3 << true << "80";
  QTest::newRow("Своя Игра: cost 30") << buzz::GameType::OwnGame << 2 << false << "30";
  QTest::newRow("Брейнцион: blitz at x4") << buzz::GameType::Brainzion << 3 << true << "x4";
  QTest::newRow("Мультибрейн: stake 3") << buzz::GameType::MultiBrain << 2 << false << "3";
}

void ResumeTest::restartComesBackToTheSameBox() {
  QFETCH(buzz::GameType, type);
  QFETCH(int, position);
  QFETCH(bool, ticked);
  QFETCH(QString, shown);
  const QString gameArg = QString::number(static_cast<int>(type));
  Run r;
  // The quiz master ticks the box and chooses an item, then leaves.
  QCOMPARE(r.run({"con", "--game", gameArg}, enter,
                 [&](MainWindow& sheet) {
                   GamePage* page = sheet.gamePage();
                   if (ticked) page->findChild<QCheckBox*>("x2")->click();
                   page->findChild<QComboBox*>("valueBox")->setCurrentIndex(position);
                 }),
           0);

  // Started again with nothing on the command line.
  QString text;
  int index = -1;
  bool checked = false;
  bool blitz = false;
  std::int32_t speed = 0;
  QCOMPARE(r.run({}, enter,
                 [&](MainWindow& sheet) {
                   GamePage* page = sheet.gamePage();
                   auto* box = page->findChild<QComboBox*>("valueBox");
                   text = box->currentText();
                   index = box->currentIndex();
                   checked = page->findChild<QCheckBox*>("x2")->isChecked();
                   const buzz::QuestionEngine& engine =
                       buzz::ConsoleInternals::engine(page->console());
                   speed = engine.state().clockSpeed;
                   if (auto* b = dynamic_cast<const buzz::BrainzionEngine*>(&engine))
                     blitz = b->blitzActive();
                 }),
           0);
  QCOMPARE(index, position);
  QCOMPARE(text, shown);
  QCOMPARE(checked, ticked);
  if (type == buzz::GameType::Brainzion) {
    QCOMPARE(blitz, ticked);
    QCOMPARE(speed, position + 1);
  }
}

QTEST_MAIN(ResumeTest)
#include "tst_resume.moc"
