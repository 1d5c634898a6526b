// The presentation in the whole console window: presses reach the registration
// page through the game page's poll, from keyboard emulation or from a button
// box on a pseudo-terminal (buzzpanel-boxsim).

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sstream>

#include "QtPortOpener.h"
#include "app/MainWindow.h"
#include "console/Console.h"
#include "game/GamePage.h"
#include "link/KeyboardSource.h"
#include "link/Link.h"
#include "pages_test_support.h"
#include "platform/FileSystem.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "support/ConsoleInternals.h"
#include "support/FakePlatform.h"

using namespace buzz::testing;

namespace {

using QuietSounds = buzz::testing::FakeSounds;

// The simulated box; its first output line is the device path.
class BoxSim {
 public:
  // False means the simulator can't be used, and the caller skips its row. Every wait is capped at
  // 5 s, so a simulator that hangs can't block the test run.
  bool start() {
    // Given by the environment, else where the project's build puts it.
    QString tool = qEnvironmentVariable("BUZZPANEL_BOXSIM");
    if (tool.isEmpty())
      tool =
          QCoreApplication::applicationDirPath() + "/../../tools/buzzpanel-boxsim/buzzpanel-boxsim";
    if (!QFile::exists(tool)) return false;
    proc.start(tool, {"--seed", "7"});
    if (!proc.waitForStarted(5000)) return false;
    // readyRead may arrive with only part of a line, so wait until a whole one is buffered;
    // otherwise readLine() could return a cut-off path.
    while (!proc.canReadLine())
      if (!proc.waitForReadyRead(5000)) return false;
    device = QString::fromUtf8(proc.readLine()).trimmed();
    return !device.isEmpty();
  }
  // write() only queues the bytes. They go out while the event loop runs, which the QTRY_ macros
  // after each press take care of.
  void send(const QByteArray& line) { proc.write(line + "\n"); }
  // Asks the process to quit, kills it if it is still there after 2 s, then waits again so that
  // QProcess is not destroyed with its child still running.
  ~BoxSim() {
    if (proc.state() != QProcess::NotRunning) {
      send("quit");
      if (!proc.waitForFinished(2000)) proc.kill();
      proc.waitForFinished(2000);
    }
  }
  QProcess proc;
  QString device;
};

// Member order matters here: the console is built on references to the clock, sounds, opener and
// stream above it, and the window on the console. Destruction runs in reverse, so the window goes
// first and the ports last.
struct SheetRig {
  SheetRig(const std::string& port, const QStringList& names) {
    buzz::ConsoleSettings settings;
    settings.format = &buzz::FormatCatalog::builtIn(buzz::GameType::MultiBrain);
    settings.portName = port;
    settings.logPath = path;
    console = std::make_unique<buzz::Console>(
        settings, buzz::ConsolePorts{clock, random, sounds, beeper, &opener,
                                     buzz::platformFileSystem(), out});
    buzz::TeamTable& teams = buzz::ConsoleInternals::teams(*console);
    for (int i = 0; i < names.size(); ++i) {
      teams.setTeamName(i, names[i].toStdString(), true);
      // Teams start with buttons 8, 7, 6 and so on, none of which the presentation test presses. A
      // button of 3, 1 or 5 found later can therefore only come from a press.
      teams.setTeamButton(i, 8 - i, true);
    }
    sheet = std::make_unique<MainWindow>("Мультибрейн", *console);
  }
  // An unopenable log reads as no lines. Blank entries are dropped, including the one that split()
  // leaves after the final line end, so the size is the number of written lines.
  QStringList logLines() const {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = utf(f.readAll().toStdString()).split("\r\n");
    l.removeAll(QString());
    return l;
  }
  RegistrationPage* teams() { return sheet->teamsPage(); }
  QPushButton* presentation() { return teams()->findChild<QPushButton*>("presentation"); }

  QTemporaryDir dir;
  // Initialised from dir, which must therefore stay declared above it.
  std::string path = (dir.path() + "/scores.log").toStdString();
  CountingBeeper beeper;
  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random{1};
  QuietSounds sounds;
  QtPortOpener opener;
  std::ostringstream out;
  std::unique_ptr<buzz::Console> console;
  std::unique_ptr<MainWindow> sheet;
};

}  // namespace

class PresentationSheetTest : public QObject {
  Q_OBJECT
 private slots:
  void presentationByPresses_data();
  void presentationByPresses();
  void switchingTabEndsPresentation();
};

void PresentationSheetTest::presentationByPresses_data() {
  QTest::addColumn<bool>("box");
  QTest::newRow("keyboard emulation") << false;
  QTest::newRow("button box") << true;
}

void PresentationSheetTest::presentationByPresses() {
  QFETCH(bool, box);
  // Declared before the rig so that it is destroyed after it: the device stays present until the
  // console is gone.
  BoxSim sim;
  // The keyboard row never starts the simulator, so it runs even where the tool was not built.
  if (box && !sim.start()) QSKIP("buzzpanel-boxsim is not available (BUZZPANEL_BOXSIM)");
  SheetRig rig(box ? sim.device.toStdString() : "CON", {"Сова", "Филин", "Сыч"});
  QVERIFY(showActive(*rig.sheet));
  if (box) QTRY_VERIFY_WITH_TIMEOUT(rig.console->box()->portOpen(), 5000);
  rig.sheet->tabs()->setCurrentIndex(1);
  QVERIFY(rig.teams()->pageExists());
  // Lines logged during setup are counted here and cut off by mid() below, so the comparison sees
  // only what the presentation wrote.
  const int linesBefore = static_cast<int>(rig.logLines().size());

  QTest::mouseClick(rig.presentation(), Qt::LeftButton);
  QVERIFY(buzz::ConsoleInternals::teams(*rig.console).presentationMode());
  QCOMPARE(rig.teams()->focusedButtonListRow(), 0);

  // Buttons are numbered from 1, but injectPress() counts from 0: press(3) injects 2 on the
  // keyboard and sends "press 3" to the box.
  const auto press = [&](int button) {
    if (box)
      sim.send("press " + QByteArray::number(button));
    else
      rig.console->keyboard()->injectPress(button - 1);
  };
  press(3);
  // A press takes effect only when the poll picks it up, so wait for it to land in the row before
  // checking the focus or sending the next one.
  QTRY_COMPARE_WITH_TIMEOUT(buzz::ConsoleInternals::teams(*rig.console).row(0).button, 3, 5000);
  QCOMPARE(rig.teams()->focusedButtonListRow(), 1);
  press(1);
  QTRY_COMPARE_WITH_TIMEOUT(buzz::ConsoleInternals::teams(*rig.console).row(1).button, 1, 5000);
  press(5);
  QTRY_COMPARE_WITH_TIMEOUT(buzz::ConsoleInternals::teams(*rig.console).row(2).button, 5, 5000);
  // Row 3 has no name: the presentation is over.
  QVERIFY(!buzz::ConsoleInternals::teams(*rig.console).presentationMode());
  QCOMPARE(rig.presentation()->text(), QStringLiteral("Начать"));

  const QStringList added = rig.logLines().mid(linesBefore);
  // The first three lines carry button 0 for each team, logged before any press is assigned. The
  // next three repeat them with buttons 3, 1 and 5 in the order pressed.
  QCOMPARE(added, (QStringList{"0|Сова|0|200|0", "1|Филин|0|200|0", "2|Сыч|0|200|0",
                               "0|Сова|3|200|0", "1|Филин|1|200|0", "2|Сыч|5|200|0"}));
  QCOMPARE(rig.teams()->findChild<QComboBox*>("buttonList1")->currentIndex(), 1);
  QCOMPARE(rig.sounds.played, (std::vector<std::string>{"click0.wav", "click1.wav", "click2.wav"}));
}

void PresentationSheetTest::switchingTabEndsPresentation() {
  SheetRig rig("CON", {"Сова"});
  QVERIFY(showActive(*rig.sheet));
  rig.sheet->tabs()->setCurrentIndex(1);
  QTest::mouseClick(rig.presentation(), Qt::LeftButton);
  QVERIFY(buzz::ConsoleInternals::teams(*rig.console).presentationMode());
  rig.sheet->tabs()->setCurrentIndex(2);
  QVERIFY(!buzz::ConsoleInternals::teams(*rig.console).presentationMode());
  QCOMPARE(rig.presentation()->text(), QStringLiteral("Начать"));
  // Back on the game page a press is a game press again, not a presentation step.
  rig.sheet->tabs()->setCurrentIndex(0);
  rig.console->keyboard()->injectPress(0);
  QTRY_VERIFY(!rig.console->keyboard()->hasEvents());
  // A beep that must not come can't be waited for, so once the queue is empty allow 50 ms for a
  // late one before counting.
  QTest::qWait(50);
  QCOMPARE(rig.beeper.count(buzz::BeepKind::Warning), 0);
}

QTEST_MAIN(PresentationSheetTest)
#include "tst_presentation_sheet.moc"
