// The console remembers the last game: the dialog preselects its format and
// port, and a restarted console puts the question-value box back where it
// stood. Every run uses a settings file in a scratch folder, never the user's.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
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
#include "support/FirstPressFormat.h"

// Lets the enum be a column type in the test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(buzz::GameType)

namespace {

// Runs the console in its own folder with its own settings file: onDialog
// gets the selection dialog (and must end it), onSheet the main window once
// it stands, which is then closed with "Да" to the exit question.
struct Run {
  // Lives as long as the Run, so a second run() on the same object finds the settings and record
  // the first one left. That is how these tests restart the console.
  QTemporaryDir dir;
  // The formats the program offers; not owned.
  const buzz::FormatCatalog* catalog = &buzz::FormatCatalog::builtIn();
  QString settings() const { return dir.filePath("buzzpanel.ini"); }

  // ConsoleApp::run() blocks until the program ends, so the user's part is played by a timer that
  // fires inside its event loops. Each tick looks at what is on screen and acts on it. Returns the
  // program's exit code.
  int run(const QStringList& args, const std::function<void(GameChoiceDialog&)>& onDialog,
          const std::function<void(MainWindow&)>& onSheet = {}) {
    const QString oldCwd = QDir::currentPath();
    // Files opened by relative name, such as the game record, land in the scratch folder. The old
    // folder is restored before returning, so the process is not left standing in one that is
    // about to be deleted.
    QDir::setCurrent(dir.path());
    bool sheetDone = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // Called on each tick that finds the dialog open. A callback that leaves it open will be
      // called again 30 ms later.
      if (auto* dlg = qobject_cast<GameChoiceDialog*>(modal)) {
        onDialog(*dlg);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Only the exit question is answered. Any other message box is left standing, so an
        // unexpected one is not silently accepted.
        if (box->objectName() == "exitQuestion") box->findChild<QPushButton*>("yes")->click();
      } else if (MainWindow* sheet = modal == nullptr ? shownSheet() : nullptr) {
        if (sheetDone) return;
        // Set before the callback and the click, so that later ticks that still find the window
        // open neither repeat onSheet nor ask to exit twice.
        sheetDone = true;
        if (onSheet) onSheet(*sheet);
        // The exit question opens and is answered by a later tick.
        QTest::mouseClick(sheet->findChild<QPushButton*>("cancel"), Qt::LeftButton);
      }
    });
    // Has to be started before app.run(), which does not return until the callbacks have brought
    // the program to its end.
    poll.start(30);
    ConsoleApp app(settings(), *catalog);
    const int rc = app.run(args);
    QDir::setCurrent(oldCwd);
    return rc;
  }
};

// Gives the object name of the ticked button, such as "game3", or a null string when none is
// ticked.
QString checkedGame(GameChoiceDialog& dlg) {
  for (QRadioButton* b : dlg.findChildren<QRadioButton*>()) {
    if (b->isChecked()) return b->objectName();
  }
  return QString();
}

// Also passed to run() directly as onDialog, to accept whatever the dialog has preselected.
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
  void aFormatOfItsOwnIsRememberedByItsKey();
};

void ResumeTest::initTestCase() {
  // Belt and braces: anything that still asked for the user's settings would
  // land in a test folder.
  QStandardPaths::setTestModeEnabled(true);
}

// An invalid QVariant means that the key is not written at all. Format, port and position are
// expected to be judged separately: a bad value loses only itself, while the other two still read
// back.
void ResumeTest::lastGameReadsBackOnlyWhatTheDialogGives_data() {
  QTest::addColumn<QVariant>("format");
  QTest::addColumn<QVariant>("port");
  QTest::addColumn<QString>("group");  // where "Своя Игра"'s box is kept
  QTest::addColumn<QVariant>("position");
  QTest::addColumn<QString>("readFormat");  // the key; empty: nothing remembered
  QTest::addColumn<QString>("readPort");
  QTest::addColumn<int>("readPosition");  // -1: nothing remembered
  const QString byKey = "valueBox/owngame";
  const QString byNumber = "valueBox3";  // as earlier versions wrote it
  QTest::newRow("as written") << QVariant("owngame") << QVariant("CON") << byKey << QVariant(4)
                              << "owngame"
                              << "CON" << 4;
  QTest::newRow("an earlier version's numbers")
      << QVariant(3) << QVariant("CON") << byNumber << QVariant(4) << "owngame"
      << "CON" << 4;
  // The position sits in the group of format 3 although format 2 was the last game: a box is
  // looked up by its own format, not by the one last played.
  QTest::newRow("an earlier version's Брейн-Ринг")
      << QVariant(2) << QVariant("CON") << byNumber << QVariant(1) << "brainring"
      << "CON" << 1;
  QTest::newRow("device path") << QVariant("brainring") << QVariant("/dev/ttyUSB0") << byKey
                               << QVariant(0) << "brainring"
                               << "/dev/ttyUSB0" << 0;
  // A backslash is an escape character in an INI file, so this row also shows that such a path
  // survives being written and read.
  QTest::newRow("Windows device") << QVariant("brainzion") << QVariant("\\\\.\\COM7") << byKey
                                  << QVariant(1) << "brainzion"
                                  << "\\\\.\\COM7" << 1;
  QTest::newRow("nothing yet") << QVariant() << QVariant() << byKey << QVariant() << ""
                               << "" << -1;
  QTest::newRow("unknown number") << QVariant(7) << QVariant("com1") << byKey << QVariant(2) << ""
                                  << "com1" << 2;
  QTest::newRow("unknown key") << QVariant("curling") << QVariant("com1") << byKey << QVariant(2)
                               << ""
                               << "com1" << 2;
  // Keys match exactly, so "OwnGame" is as unknown as "curling".
  QTest::newRow("a key in another case")
      << QVariant("OwnGame") << QVariant("com1") << byKey << QVariant(2) << ""
      << "com1" << 2;
  QTest::newRow("not a port") << QVariant("multibrain") << QVariant("rm -rf ~") << byKey
                              << QVariant(2) << "multibrain"
                              << "" << 2;
  QTest::newRow("port with a line end")
      << QVariant(4) << QVariant("/dev/tty\nS0") << byKey << QVariant(2) << "multibrain"
      << "" << 2;
  // 42 is dropped rather than clamped to the last item, so the box counts as not remembered.
  QTest::newRow("position past any box")
      << QVariant(3) << QVariant("CON") << byKey << QVariant(42) << "owngame"
      << "CON" << -1;
  QTest::newRow("position not a number")
      << QVariant("x") << QVariant("CON") << byNumber << QVariant("two") << ""
      << "CON" << -1;
}

void ResumeTest::lastGameReadsBackOnlyWhatTheDialogGives() {
  QFETCH(QVariant, format);
  QFETCH(QVariant, port);
  QFETCH(QString, group);
  QFETCH(QVariant, position);
  QFETCH(QString, readFormat);
  QFETCH(QString, readPort);
  QFETCH(int, readPosition);
  QTemporaryDir dir;
  const QString file = dir.filePath("buzzpanel.ini");
  {
    // The inner scope matters: QSettings writes its changes out when destroyed, and LastGame must
    // find them in the file.
    QSettings raw(file, QSettings::IniFormat);
    if (format.isValid()) raw.setValue("game/format", format);
    if (port.isValid()) raw.setValue("game/port", port);
    if (position.isValid()) raw.setValue(group + "/position", position);
    // Written even when the position is not. The "nothing yet" row thus shows that the tick alone
    // does not make a remembered box.
    raw.setValue(group + "/doubled", true);
  }
  const LastGame last(file);
  const buzz::GameFormat* f = last.format();
  // A null format becomes an empty string, which is how the rows spell "nothing remembered".
  QCOMPARE(f != nullptr ? QString::fromStdString(std::string(f->key)) : QString(), readFormat);
  QCOMPARE(last.port(), readPort);
  const buzz::FormatCatalog& formats = buzz::FormatCatalog::builtIn();
  const auto box = last.valueBox(*formats.find("owngame"));
  QCOMPARE(box.has_value(), readPosition >= 0);
  if (box) QCOMPARE(*box, (buzz::ValueBoxChoice{readPosition, true}));
  // Another format has its own.
  QVERIFY(!last.valueBox(*formats.find("brainring")));
  QVERIFY(!last.valueBox(buzz::testing::kFirstPress));
}

// Arguments are weighed one by one: a usable port or --game replaces only its own remembered
// value, and an unusable port falls back to the remembered one. With neither, the dialog shows
// game1 and COM2.
void ResumeTest::dialogPreselectsTheLastGame_data() {
  QTest::addColumn<bool>("remembered");  // "Своя Игра" on "CON" was chosen last
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("game");
  QTest::addColumn<QString>("port");
  QTest::newRow("first start") << false << QStringList{} << "game1"
                               << "COM2";
  QTest::newRow("the last game") << true << QStringList{} << "game3"
                                 << "CON";
  // Typed in lower case, shown as the list spells it.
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
  // The memory is made by the program itself, through the dialog, so this covers the writing as
  // well as the reading. No onSheet is given: the main window is simply closed once it appears.
  if (remembered) {
    // Chosen by hand in an earlier run.
    QCOMPARE(r.run({},
                   [](GameChoiceDialog& dlg) {
                     // A click goes to the widget's centre by default, which in a radio button
                     // wider than its label can miss the part that reacts. A point near the left
                     // edge hits the indicator.
                     QTest::mouseClick(dlg.findChild<QRadioButton*>("game3"), Qt::LeftButton, {},
                                       QPoint(5, 5));
                     auto* list = dlg.findChild<QComboBox*>("port");
                     list->setCurrentIndex(list->findText("CON"));
                     enter(dlg);
                   }),
             0);
  }
  QString seenGame, seenPort;
  // Values are only collected inside the callback and compared after the run. A failing QCOMPARE
  // returns from the function it stands in, which would be the lambda, leaving the dialog open.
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

// Positions count from 0 while the shown text is the item's own: position 2 reads "30" in one game
// and "3" in another. Both ticked and unticked boxes are covered.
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
  // By key: the box is remembered under it too.
  const QString gameArg =
      QString::fromStdString(std::string(buzz::FormatCatalog::builtIn(type).key));
  Run r;
  // The quiz master ticks the box and chooses an item, then leaves.
  QCOMPARE(r.run({"con", "--game", gameArg}, enter,
                 [&](MainWindow& sheet) {
                   GamePage* page = sheet.gamePage();
                   // The tick goes first and the item second, so the position under test is the
                   // last thing set before leaving.
                   if (ticked) page->findChild<QCheckBox*>("x2")->click();
                   page->findChild<QComboBox*>("valueBox")->setCurrentIndex(position);
                 }),
           0);

  // Started again with nothing on the command line.
  QString text;
  // Starts at a value no row expects, so a second run that never reaches the main window fails the
  // comparison below.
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
                   // The engine is read as well as the widgets: a box that merely looks right,
                   // without its choice having reached the engine, would not be enough.
                   const buzz::QuestionEngine& engine =
                       buzz::ConsoleInternals::engine(page->console());
                   speed = engine.state().clockSpeed;
                   // For the other formats the cast gives null and blitz stays false. It is
                   // compared only for Brainzion.
                   if (auto* b = dynamic_cast<const buzz::BrainzionEngine*>(&engine))
                     blitz = b->blitzActive();
                 }),
           0);
  QCOMPARE(index, position);
  QCOMPARE(text, shown);
  QCOMPARE(checked, ticked);
  if (type == buzz::GameType::Brainzion) {
    QCOMPARE(blitz, ticked);
    // Speed is one more than the position: item 3, shown as "x4", must give a clock speed of 4.
    QCOMPARE(speed, position + 1);
  }
}

// A format the console does not ship, run through the whole start: --game
// takes its key, the main window runs it, the record's session and the
// settings name it by its key, and the next start ticks it again. A program
// without it reads the key as nothing remembered.
void ResumeTest::aFormatOfItsOwnIsRememberedByItsKey() {
  // Declared before the Run, which keeps only a pointer to it, so it outlives every run that uses
  // it.
  const buzz::FormatCatalog catalog = buzz::testing::catalogWithFirstPress();
  Run r;
  r.catalog = &catalog;
  QString ticked, caption, start;
  QCOMPARE(r.run(
               {"con", "--game", "firstpress"},
               [&](GameChoiceDialog& dlg) {
                 ticked = checkedGame(dlg);
                 enter(dlg);
               },
               [&](MainWindow& sheet) {
                 caption = sheet.windowTitle();
                 start = sheet.gamePage()->findChild<QPushButton*>("start")->text();
               }),
           0);
  QCOMPARE(ticked, QString("game7"));
  QCOMPARE(caption, QString("Первый"));
  QCOMPARE(start, QString("Жми"));
  // Read from the file after the program has ended, so this is what the next start will find.
  QCOMPARE(QSettings(r.settings(), QSettings::IniFormat).value("game/format").toString(),
           QString("firstpress"));
  QFile record(r.dir.filePath("game-record.jsonl"));
  QVERIFY(record.open(QIODevice::ReadOnly));
  // The session has to be the record's very first line; no later one is looked at.
  const QByteArray session = record.readLine();
  QVERIFY2(session.contains("\"ev\":\"session\"") && session.contains("\"format\":\"firstpress\""),
           session.constData());

  // Starts with a port but no --game, so the ticked game can only come from the settings or the
  // default. It then leaves without entering a game.
  auto tickedNow = [&r] {
    QString seen;
    r.run({"con"}, [&](GameChoiceDialog& dlg) {
      seen = checkedGame(dlg);
      QTest::mouseClick(dlg.findChild<QPushButton*>("leave"), Qt::LeftButton);
    });
    return seen;
  };
  QCOMPARE(tickedNow(), QString("game7"));
  // The settings still hold "firstpress", but the built-in catalog has no such key, so the dialog
  // ticks game1 as on a first start.
  r.catalog = &buzz::FormatCatalog::builtIn();
  QCOMPARE(tickedNow(), QString("game1"));
}

QTEST_MAIN(ResumeTest)
#include "tst_resume.moc"
