// Start-up: the command line, the display check and the game-selection dialog.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "UiTestSupport.h"
#include "app/ConsoleApp.h"
#include "app/DocumentsFolder.h"
#include "app/GameChoiceDialog.h"
#include "app/MainWindow.h"
#include "console/AppContext.h"
#include "platform/PlatformServices.h"
#include "support/FirstPressFormat.h"

namespace {

// Says "Да" to the exit question once it is open.
void answerExitQuestion() {
  // The timer has no parent and outlives this call, so the function can return before the question
  // opens. It frees itself through deleteLater once the box has been found.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no modal widget, or with another box in front, the tick does nothing and the next one,
    // 20 ms later, looks again.
    if (box == nullptr || box->objectName() != "exitQuestion") return;
    poll->deleteLater();
    // deleteLater takes effect back in an event loop, so the pointer is still valid here. Stopping
    // now keeps a further tick from coming in while the click below closes the box.
    poll->stop();
    box->findChild<QPushButton*>("yes")->click();
  });
  poll->start(20);
}

}  // namespace

// QtTest runs the private slots in this order and pairs a test with the "_data" slot of the same
// name, calling the test once per row. The tests share process-wide state, the environment and the
// current directory. A failing QCOMPARE or QVERIFY returns from its function at once, so tests
// that expect the directory to change put it back before they check anything. Dialogs are driven
// by timers armed before exec() or run(), because both block until the user leaves.
class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void commandLinePicksPortAndGame_data();
  void commandLinePicksPortAndGame();
  void commandLineSwitches_data();
  void commandLineSwitches();
  void documentsFolderIsMadeAndEntered_data();
  void documentsFolderIsMadeAndEntered();
  void documentsFolderInTheWayFails();
  void commandLineTurnsTheLanOn_data();
  void commandLineTurnsTheLanOn();
  void commandLinePlaysOnline_data();
  void commandLinePlaysOnline();
  void displayIsFoundFromTheEnvironment_data();
  void displayIsFoundFromTheEnvironment();
  void dialogPreselectsThePort_data();
  void dialogPreselectsThePort();
  void radioIdsDecideTheFormat_data();
  void radioIdsDecideTheFormat();
  void leavingGivesZero_data();
  void leavingGivesZero();
  void dialogLooksAsItShould();
  void dialogShowsEveryFormatOfItsCatalog();
  void commandLineTakesTheCatalogsNumbers();
  void leavingTheDialogEndsWithoutAWindowOrLog();
  void chosenFormatStartsWithTheLoggedScores();
};

// The port is the first argument that is neither a switch nor a switch's value. A bare word is
// matched against the known names without regard to case and stored in lower case. Game 0 stands
// for no choice.
void StartupTest::commandLinePicksPortAndGame_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("port");
  QTest::addColumn<int>("game");
  QTest::newRow("nothing") << QStringList{} << "com2" << 0;
  QTest::newRow("com1 any case") << QStringList{"CoM1"} << "com1" << 0;
  QTest::newRow("con") << QStringList{"CON"} << "con" << 0;
  QTest::newRow("com3 is ignored") << QStringList{"com3"} << "com2" << 0;
  QTest::newRow("device path kept as written")
      << QStringList{"/dev/ttyUSB0"} << "/dev/ttyUSB0" << 0;
  // The refused "com3" still uses up the one port position, so the valid "con" after it is not
  // tried and the default "com2" stays.
  QTest::newRow("only the first parameter") << QStringList{"com3", "con"} << "com2" << 0;
  QTest::newRow("switches are no port") << QStringList{"-x", "con"} << "con" << 0;
  // The "2" belongs to --game. With the game first, as in the next row, "com1" is still found as
  // the port.
  QTest::newRow("game") << QStringList{"con", "--game", "2"} << "con" << 2;
  QTest::newRow("game before port") << QStringList{"--game=4", "com1"} << "com1" << 4;
  // A number outside the catalog leaves game at 0, and the "5" is not mistaken for a port.
  QTest::newRow("game out of range") << QStringList{"--game", "5"} << "com2" << 0;
}

void StartupTest::commandLinePicksPortAndGame() {
  QFETCH(QStringList, args);
  QFETCH(QString, port);
  QFETCH(int, game);
  const StartupOptions opt = parseCommandLine(args);
  QCOMPARE(opt.port, port);
  QCOMPARE(opt.game, game);
}

void StartupTest::commandLineSwitches_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("inDocuments");
  QTest::addColumn<bool>("help");
  QTest::addColumn<bool>("version");
  QTest::addColumn<QString>("port");
  QTest::newRow("none") << QStringList{"con"} << false << false << false << "con";
  QTest::newRow("menu entry") << QStringList{"--in-documents"} << true << false << false << "com2";
  // --in-documents takes no value, so the "com1" right after it is read as the port.
  QTest::newRow("with a port after")
      << QStringList{"--in-documents", "com1", "--game", "3"} << true << false << false << "com1";
  QTest::newRow("--help") << QStringList{"con", "--help"} << false << true << false << "con";
  QTest::newRow("-h") << QStringList{"-h"} << false << true << false << "com2";
  QTest::newRow("--version") << QStringList{"--version"} << false << false << true << "com2";
  // Switches must match in full: one letter too few, one too many, or a long name behind a single
  // dash sets no flag. None of the three counts as the port either, so it stays "com2".
  QTest::newRow("near misses are ignored")
      << QStringList{"--in-document", "--versions", "-help"} << false << false << false << "com2";
}

void StartupTest::commandLineSwitches() {
  QFETCH(QStringList, args);
  QFETCH(bool, inDocuments);
  QFETCH(bool, help);
  QFETCH(bool, version);
  QFETCH(QString, port);
  const StartupOptions opt = parseCommandLine(args);
  QCOMPARE(opt.inDocuments, inDocuments);
  QCOMPARE(opt.help, help);
  QCOMPARE(opt.version, version);
  QCOMPARE(opt.port, port);
}

namespace {

// HOME and XDG_CONFIG_HOME point into a temporary folder while it lives.
class FakeHome {
 public:
  // Members are initialised in the order of their declaration: the folder is made first, then both
  // old values are read, all before the body overwrites the variables. On the way out the
  // destructor's body restores the variables before dir_ removes the folder, so HOME does not
  // point to a deleted path.
  FakeHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", dir_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toLocal8Bit());
  }
  ~FakeHome() {
    qputenv("HOME", oldHome_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_, oldConfig_;
};

}  // namespace

void StartupTest::documentsFolderIsMadeAndEntered_data() {
  QTest::addColumn<QString>("userDirs");  // user-dirs.dirs, empty for none
  QTest::addColumn<QString>("expected");  // relative to HOME
  QTest::addColumn<bool>("exists");       // the folder is there before the start
  QTest::newRow("first start") << QString() << "Documents/Buzzpanel" << false;
  QTest::newRow("next start") << QString() << "Documents/Buzzpanel" << true;
  // "$HOME" is written to the file literally, and the code under test has to expand it. The
  // expected path replaces the default "Documents" but keeps the "Buzzpanel" subfolder.
  QTest::newRow("the user's own documents folder") << "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n"
                                                   << QString("Документы/Buzzpanel") << false;
}

void StartupTest::documentsFolderIsMadeAndEntered() {
  QFETCH(QString, userDirs);
  QFETCH(QString, expected);
  QFETCH(bool, exists);
  // This must come before any call that works out the folder, as the paths are taken from the
  // environment. It also has to live until the last check, since its destructor deletes everything
  // made below it.
  FakeHome home;
  if (!userDirs.isEmpty()) {
    QVERIFY(QDir().mkpath(home.path() + "/.config"));
    QFile f(home.path() + "/.config/user-dirs.dirs");
    // The file closes at the end of this block, which flushes it before documentsPlayFolder()
    // reads it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(userDirs.toUtf8());
  }
  const QString folder = home.path() + "/" + expected;
  if (exists) {
    QVERIFY(QDir().mkpath(folder));
    QFile own(folder + "/scores.log");
    QVERIFY(own.open(QIODevice::WriteOnly));
    // Nine characters plus CR and LF make 11 bytes, the size checked at the end. The file is
    // opened without the Text flag, so the line end is written unchanged on any platform.
    own.write("0|A|1|0|3\r\n");
  }
  QCOMPARE(documentsPlayFolder(), folder);
  const QString oldCwd = QDir::currentPath();
  QString error;
  const bool entered = enterDocumentsPlayFolder(&error);
  const QString cwd = QDir::currentPath();
  // The directory goes back before the checks: a failed one would return here and leave later
  // tests inside a temporary folder that is about to be deleted.
  QDir::setCurrent(oldCwd);
  QVERIFY2(entered, qPrintable(error));
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link, which currentPath() can report resolved. A path that does not exist gives an empty
  // string, so this also proves that the folder was made.
  QCOMPARE(QFileInfo(cwd).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
  // A game's log from an earlier start stays as it was.
  if (exists) QCOMPARE(QFileInfo(folder + "/scores.log").size(), qint64(11));
}

void StartupTest::documentsFolderInTheWayFails() {
  FakeHome home;
  // A plain file called "Documents" makes it impossible to create "Documents/Buzzpanel" below it,
  // whatever the user's permissions are.
  QFile inTheWay(home.path() + "/Documents");  // a file where the folder should go
  QVERIFY(inTheWay.open(QIODevice::WriteOnly));
  inTheWay.close();
  const QString oldCwd = QDir::currentPath();
  QString error;
  QVERIFY(!enterDocumentsPlayFolder(&error));
  QCOMPARE(QDir::currentPath(), oldCwd);
  // The message has to name the whole folder that was wanted, not just the part that blocked it.
  QVERIFY2(error.contains(home.path() + "/Documents/Buzzpanel"), qPrintable(error));
}

void StartupTest::commandLineTurnsTheLanOn_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("lan");
  QTest::addColumn<int>("tcp");
  QTest::addColumn<QString>("bind");
  QTest::addColumn<QString>("port");
  QTest::addColumn<QString>("error");
  QTest::newRow("off by default") << QStringList{"con"} << false << 8080 << ""
                                  << "con"
                                  << "";
  // The word after --lan is taken as its value when it is a number. "con" is not one, so it
  // remains the serial port and TCP port 8080 applies.
  QTest::newRow("default port") << QStringList{"--lan", "con"} << true << 8080 << ""
                                << "con"
                                << "";
  // The number after --lan is the TCP port, never the first parameter.
  QTest::newRow("port given") << QStringList{"--lan", "9000", "com1"} << true << 9000 << ""
                              << "com1"
                              << "";
  // A bad number is still consumed by --lan: it does not become the serial port. The LAN stays on
  // with the default 8080, and the error text tells the caller that the value was refused.
  QTest::newRow("port out of range") << QStringList{"--lan", "70000"} << true << 8080 << ""
                                     << "com2"
                                     << "--lan takes a TCP port from 1 to 65535, not \"70000\"";
  // --lan-bind may come before --lan, so parsing must not depend on the order of the two.
  QTest::newRow("bound to one address")
      << QStringList{"--lan-bind", "192.168.1.5", "--lan"} << true << 8080 << "192.168.1.5"
      << "com2"
      << "";
  // The joined form is split at the equals sign, and the colons of the address must survive as
  // part of the value.
  QTest::newRow("bound to an IPv6 address")
      << QStringList{"--lan", "--lan-bind=fe80::1"} << true << 8080 << "fe80::1"
      << "com2"
      << "";
  // 300 does not fit an IPv4 octet, whose limit is 255. The bind address is left empty and the
  // error quotes the text as typed.
  QTest::newRow("mistyped address")
      << QStringList{"--lan", "--lan-bind", "192.168.1.300"} << true << 8080 << ""
      << "com2"
      << "--lan-bind takes an IP address, not \"192.168.1.300\"";
}

void StartupTest::commandLinePlaysOnline_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("relay");
  QTest::addColumn<QString>("error");
  // The start of the refusal shared by the rows below; the refused address follows it in quotes.
  const QString rule = "--relay takes wss://HOST[:PORT] (ws:// only to this machine), not ";
  QTest::newRow("off by default") << QStringList{"con"} << ""
                                  << "";
  QTest::newRow("wss") << QStringList{"--relay", "wss://relay.example.org", "con"}
                       << "wss://relay.example.org"
                       << "";
  QTest::newRow("joined form") << QStringList{"--relay=wss://relay.example.org:8443"}
                               << "wss://relay.example.org:8443"
                               << "";
  QTest::newRow("ws to this machine")
      << QStringList{"--relay", "ws://127.0.0.1:9000"} << "ws://127.0.0.1:9000"
      << "";
  QTest::newRow("ws elsewhere") << QStringList{"--relay", "ws://relay.example.org"} << ""
                                << rule + "\"ws://relay.example.org\"";
  // A following switch is not swallowed as the address: "--lan" here means that --relay has no
  // value.
  QTest::newRow("no address") << QStringList{"--relay", "--lan"} << ""
                              << "--relay needs a value: a relay's address, wss://...";
}

void StartupTest::commandLinePlaysOnline() {
  QFETCH(QStringList, args);
  QFETCH(QString, relay);
  QFETCH(QString, error);
  const StartupOptions opt = parseCommandLine(args);
  QCOMPARE(opt.relay, relay);
  QCOMPARE(opt.error, error);
}

void StartupTest::commandLineTurnsTheLanOn() {
  QFETCH(QStringList, args);
  QFETCH(bool, lan);
  QFETCH(int, tcp);
  QFETCH(QString, bind);
  QFETCH(QString, port);
  QFETCH(QString, error);
  const StartupOptions opt = parseCommandLine(args);
  QCOMPARE(opt.lan, lan);
  // QCOMPARE wants both sides to have the same type, so the port is converted to int, the type of
  // its column.
  QCOMPARE(int(opt.lanPort), tcp);
  QCOMPARE(opt.lanBind, bind);
  QCOMPARE(opt.port, port);
  QCOMPARE(opt.error, error);
}

void StartupTest::displayIsFoundFromTheEnvironment_data() {
  QTest::addColumn<QByteArray>("platform");
  QTest::addColumn<QByteArray>("display");
  QTest::addColumn<QByteArray>("wayland");
  QTest::addColumn<bool>("found");
  // A default-constructed QByteArray is null, and the test removes the variable for a null value.
  // This row therefore runs with all three variables unset, not merely empty.
  QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << false;
  QTest::newRow("X11") << QByteArray() << QByteArray(":0") << QByteArray() << true;
  QTest::newRow("Wayland") << QByteArray() << QByteArray() << QByteArray("wayland-0") << true;
  QTest::newRow("platform named") << QByteArray("offscreen") << QByteArray() << QByteArray()
                                  << true;
}

void StartupTest::displayIsFoundFromTheEnvironment() {
  QFETCH(QByteArray, platform);
  QFETCH(QByteArray, display);
  QFETCH(QByteArray, wayland);
  QFETCH(bool, found);
  // Changing this variable does not disturb the running application, because Qt reads it when the
  // application object is constructed. The value is saved because later tests share the same
  // environment.
  const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
  auto set = [](const char* name, const QByteArray& v) {
    if (v.isNull())
      qunsetenv(name);
    else
      qputenv(name, v);
  };
  set("QT_QPA_PLATFORM", platform);
  set("DISPLAY", display);
  set("WAYLAND_DISPLAY", wayland);
  // The result is stored and the platform name put back before the comparison, since a failing
  // QCOMPARE would return first and leave the changed name behind.
  const bool result = displayAvailable();
  qputenv("QT_QPA_PLATFORM", saved);
  QCOMPARE(result, found);
}

void StartupTest::dialogPreselectsThePort_data() {
  QTest::addColumn<QString>("preselected");
  QTest::addColumn<QStringList>("systemPorts");
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<QString>("selected");
  const QStringList fixed{"COM1", "COM2", "CON"};
  QTest::newRow("default com2") << "com2" << QStringList{} << fixed << "COM2";
  QTest::newRow("com1") << "com1" << QStringList{} << fixed << "COM1";
  QTest::newRow("con") << "con" << QStringList{} << fixed << "CON";
  QTest::newRow("system ports after the fixed three")
      << "com2" << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}
      << (fixed + QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}) << "COM2";
  // A path that the system does not list is added after the listed ones and selected, so the port
  // from the command line can still be chosen.
  QTest::newRow("device path added and chosen")
      << "/dev/pts/7" << QStringList{"/dev/ttyS0"}
      << (fixed + QStringList{"/dev/ttyS0", "/dev/pts/7"}) << "/dev/pts/7";
  // A path already in the system's list must not appear twice: the expected list has four entries,
  // not five.
  QTest::newRow("device path the system lists")
      << "/dev/ttyS0" << QStringList{"/dev/ttyS0"} << (fixed + QStringList{"/dev/ttyS0"})
      << "/dev/ttyS0";
}

void StartupTest::dialogPreselectsThePort() {
  QFETCH(QString, preselected);
  QFETCH(QStringList, systemPorts);
  QFETCH(QStringList, items);
  QFETCH(QString, selected);
  GameChoiceDialog dlg(preselected, 0, systemPorts);
  auto* list = dlg.findChild<QComboBox*>("port");
  QStringList actual;
  for (int i = 0; i < list->count(); ++i) actual << list->itemText(i);
  QCOMPARE(actual, items);
  QCOMPARE(list->currentText(), selected);
  // Enter ends the dialog with "Брейнцион" and the chosen port.
  QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Return); });
  // exec() blocks in its own event loop, so the key press was queued beforehand with a zero timer.
  // The dialog was built with game 0, which ticks the top button, and its id 1 comes back as the
  // result.
  QCOMPARE(dlg.exec(), 1);
  QCOMPARE(dlg.portName(), selected);
}

void StartupTest::radioIdsDecideTheFormat_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<int>("preselect");
  QTest::addColumn<int>("result");
  QTest::newRow("Брейнцион") << "Брейнцион" << 0 << 1;
  QTest::newRow("Брейн-Ринг") << "Брейн-Ринг" << 0 << 2;
  QTest::newRow("Своя Игра") << "Своя Игра" << 0 << 3;
  QTest::newRow("Мультибрейн") << "Мультибрейн" << 0 << 4;
  // The null text matches no button, so nothing is clicked and the result comes from the
  // preselected format alone.
  QTest::newRow("--game 3 ticks Своя Игра") << QString() << 3 << 3;
}

void StartupTest::radioIdsDecideTheFormat() {
  QFETCH(QString, radio);
  QFETCH(int, preselect);
  QFETCH(int, result);
  GameChoiceDialog dlg("con", preselect, {});
  QTimer::singleShot(0, &dlg, [&] {
    for (QRadioButton* b : dlg.findChildren<QRadioButton*>()) {
      // The click goes near the top left corner because a radio button reacts on its indicator and
      // text, and the centre of a wide button can lie beyond them.
      if (b->text() == radio) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    }
    QTest::mouseClick(dlg.findChild<QPushButton*>("enter"), Qt::LeftButton);
  });
  QCOMPARE(dlg.exec(), result);
  QCOMPARE(dlg.portName(), QString("CON"));
}

void StartupTest::leavingGivesZero_data() {
  QTest::addColumn<bool>("escape");
  QTest::newRow("Покинуть") << false;
  QTest::newRow("Esc") << true;
}

void StartupTest::leavingGivesZero() {
  QFETCH(bool, escape);
  // Format 2 is ticked in advance so that a result of 0 shows that leaving discards the choice.
  GameChoiceDialog dlg("com1", 2, {});
  QTimer::singleShot(0, &dlg, [&] {
    if (escape)
      QTest::keyClick(&dlg, Qt::Key_Escape);
    else
      QTest::mouseClick(dlg.findChild<QPushButton*>("leave"), Qt::LeftButton);
  });
  QCOMPARE(dlg.exec(), 0);
}

void StartupTest::dialogLooksAsItShould() {
  GameChoiceDialog dlg("com2", 0, {});
  QCOMPARE(dlg.windowTitle(), QString("Выберите игру"));
  QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
  auto* enter = dlg.findChild<QPushButton*>("enter");
  QCOMPARE(enter->text(), QString("Войти"));
  // Being the default button is what lets the Enter key accept the dialog while another widget has
  // the focus.
  QVERIFY(enter->isDefault());
  QCOMPARE(dlg.findChild<QPushButton*>("leave")->text(), QString("Покинуть"));
  // Screen order, top to bottom, differs from the ids' order.
  QList<QRadioButton*> radios = dlg.findChildren<QRadioButton*>();
  // findChildren follows the object tree, not the screen, so the buttons are sorted by their
  // vertical position before their texts are compared.
  std::sort(radios.begin(), radios.end(),
            [](QRadioButton* a, QRadioButton* b) { return a->y() < b->y(); });
  QStringList order;
  for (QRadioButton* r : radios) order << r->text();
  QCOMPARE(order, (QStringList{"Брейнцион", "Своя Игра", "Брейн-Ринг", "Мультибрейн"}));
  QVERIFY(radios.first()->isChecked());
}

// A catalog with a format the console does not ship: the four built-in
// buttons keep their places, ids and tab order, the new one stands below them
// inside the group, the port list moves down, and the new button chooses it.
void StartupTest::dialogShowsEveryFormatOfItsCatalog() {
  const buzz::FormatCatalog catalog = buzz::testing::catalogWithFirstPress();
  // Both dialogs get the same arguments apart from the catalog, so a difference between them comes
  // from the added format. This one uses the built-in catalog.
  GameChoiceDialog plain("con", 7, {});
  GameChoiceDialog dlg("con", 7, {}, nullptr, catalog);

  // A name that is not found gives a null rectangle instead of a null pointer access.
  auto geometryOf = [](const GameChoiceDialog& d, const char* name) {
    QWidget* w = d.findChild<QWidget*>(name);
    return w != nullptr ? w->geometry() : QRect();
  };
  auto group = [](const GameChoiceDialog& d) { return d.findChild<QGroupBox*>()->geometry(); };
  for (const char* name : {"game1", "game2", "game3", "game4", "enter", "leave"})
    QCOMPARE(geometryOf(dlg, name), geometryOf(plain, name));
  // 7 is no built-in number: the plain dialog ticks its top button.
  QVERIFY(plain.findChild<QRadioButton*>("game1")->isChecked());

  auto* toy = dlg.findChild<QRadioButton*>("game7");
  QVERIFY(toy != nullptr);
  QCOMPARE(toy->text(), QString("Первый"));
  QVERIFY(toy->isChecked());
  QVERIFY(toy->geometry().top() > geometryOf(dlg, "game4").bottom());
  // geometry() is relative to the parent widget. The button and the group can be compared directly
  // because the buttons are laid out in the dialog's coordinates, beside the group box rather than
  // as its children.
  QVERIFY(group(dlg).contains(toy->geometry()));
  QVERIFY(toy->geometry().bottom() < geometryOf(dlg, "port").top());
  QVERIFY(QRect(QPoint(), dlg.size()).contains(geometryOf(dlg, "port")));
  QCOMPARE(dlg.size().width(), plain.size().width());
  // The window grows by exactly the height that the group gained, and its width stays the same.
  QCOMPARE(dlg.size().height() - plain.size().height(),
           group(dlg).height() - group(plain).height());

  // The template's tab order: three formats, the buttons, the port, the fourth; then the new one.
  const QStringList named{"game1", "game2", "game3", "game4", "game7", "enter", "leave", "port"};
  QStringList tabOrder;
  QWidget* w = dlg.findChild<QRadioButton*>("game1");
  // The focus chain is a ring, so the walk stops when it is back at "game1"; the loop tests at its
  // end because it also starts there. Qt's chain can hold other widgets too, such as the dialog
  // itself, hence the filter by name.
  do {
    if (named.contains(w->objectName()) && !tabOrder.contains(w->objectName()))
      tabOrder << w->objectName();
    w = w->nextInFocusChain();
  } while (w != nullptr && w != dlg.findChild<QRadioButton*>("game1"));
  QCOMPARE(tabOrder,
           (QStringList{"game1", "game2", "game3", "enter", "leave", "port", "game4", "game7"}));

  QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Return); });
  // Nothing was clicked: the preselected 7 is returned as it is, so the result is the format's
  // number and not its position, which would be 5.
  QCOMPARE(dlg.exec(), 7);
  GameChoiceDialog again("con", 0, {}, nullptr, catalog);
  QTimer::singleShot(0, &again, [&again] {
    QTest::mouseClick(again.findChild<QRadioButton*>("game3"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&again, Qt::Key_Return);
  });
  // With the larger catalog a built-in button still returns its own id, here 3, although it stands
  // second on the screen.
  QCOMPARE(again.exec(), 3);
}

void StartupTest::commandLineTakesTheCatalogsNumbers() {
  const buzz::FormatCatalog catalog = buzz::testing::catalogWithFirstPress();
  // The number and the key are two ways to the same format, and both are looked up in the catalog
  // passed in. Without that argument the built-in four apply, so the same "7" gives 0 further
  // down.
  QCOMPARE(parseCommandLine({"--game", "7"}, catalog).game, 7);
  QCOMPARE(parseCommandLine({"--game", "firstpress"}, catalog).game, 7);
  QCOMPARE(parseCommandLine({"--game=brainring"}, catalog).game, 2);
  QCOMPARE(parseCommandLine({"--game", "owngame"}).game, 3);
  QCOMPARE(parseCommandLine({"--game", "7"}).game, 0);
  // An unknown format is an error, by number or by key, never another format.
  QCOMPARE(parseCommandLine({"--game", "7"}).error,
           QString("--game takes 1, 2, 3 or 4, or brainzion, brainring, owngame or multibrain, "
                   "not \"7\""));
  QCOMPARE(parseCommandLine({"--game", "firstpress"}).error,
           QString("--game takes 1, 2, 3 or 4, or brainzion, brainring, owngame or multibrain, "
                   "not \"firstpress\""));
  // Keys are case-sensitive, unlike the port names, where "CoM1" is accepted.
  QCOMPARE(parseCommandLine({"--game", "BrainRing"}).game, 0);
  // The message is built from the catalog, so it lists 7 and the new key. 5 lies between valid
  // numbers but is refused, which shows that the check is for membership and not for a range.
  QCOMPARE(parseCommandLine({"--game", "5"}, catalog).error,
           QString("--game takes 1, 2, 3, 4 or 7, or brainzion, brainring, owngame, multibrain or "
                   "firstpress, not \"5\""));
  // The four keep their two lines; the new one starts a third.
  QVERIFY(commandLineHelp().contains(
      "  --game N|KEY    tick the format of that number or key in the dialog:\n"
      "                  1 brainzion Брейнцион, 2 brainring Брейн-Ринг,\n"
      "                  3 owngame Своя Игра, 4 multibrain Мультибрейн\n"
      "  --board"));
  // The help puts two formats on a line, so the fifth entry turns the end of the second line into
  // a comma and begins a line of its own.
  QVERIFY(commandLineHelp(catalog).contains(
      "3 owngame Своя Игра, 4 multibrain Мультибрейн,\n                  7 firstpress Первый\n"));
}

void StartupTest::leavingTheDialogEndsWithoutAWindowOrLog() {
  QTemporaryDir dir;
  const QString settings = dir.filePath("buzzpanel.ini");
  const QString oldCwd = QDir::currentPath();
  // The score log is looked for in the current directory, so the run happens inside the temporary
  // folder, where the last check can tell whether a log was made.
  QDir::setCurrent(dir.path());
  bool sheetSeen = false;
  // run() blocks while the dialog is open, so the answer is scheduled first. A QVERIFY that fails
  // in this lambda ends the lambda, not the test function.
  QTimer::singleShot(50, [&] {
    auto* dlg = qobject_cast<GameChoiceDialog*>(QApplication::activeModalWidget());
    QVERIFY(dlg != nullptr);
    QTest::mouseClick(dlg->findChild<QPushButton*>("leave"), Qt::LeftButton);
    for (QWidget* w : QApplication::topLevelWidgets())
      sheetSeen = sheetSeen || qobject_cast<MainWindow*>(w) != nullptr;
  });
  ConsoleApp app(settings);
  const int rc = app.run({"con"});
  QDir::setCurrent(oldCwd);
  QCOMPARE(rc, 0);
  QVERIFY(!sheetSeen);
  QVERIFY(!QFile::exists(dir.filePath("scores.log")));
}

void StartupTest::chosenFormatStartsWithTheLoggedScores() {
  QTemporaryDir dir;
  QFile log(dir.filePath("scores.log"));
  QVERIFY(log.open(QIODevice::WriteOnly));
  // The fields are row, name, button, money and score, so the two teams start with scores 3 and 1.
  // These are the values expected on the sheet below.
  log.write("0|A|1|0|3\r\n1|B|2|0|1\r\n");
  // Closing flushes the two lines to disk before the application replays them.
  log.close();
  const QString oldCwd = QDir::currentPath();
  QDir::setCurrent(dir.path());
  QString caption, left, right;
  // Starting from true makes the later check fail if the poll never reaches the sheet; an initial
  // false would let it pass unseen.
  bool modal = true;
  QTimer::singleShot(50, [&] {
    auto* dlg = qobject_cast<GameChoiceDialog*>(QApplication::activeModalWidget());
    QVERIFY(dlg != nullptr);
    QTest::mouseClick(dlg->findChild<QRadioButton*>("game2"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg->findChild<QPushButton*>("enter"), Qt::LeftButton);
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The poll already ticks while the game dialog is open. It returns early until the main window
    // is shown.
    MainWindow* sheet = shownSheet();
    if (sheet == nullptr) return;
    // The click below runs a nested event loop for the exit question. Without this stop, the poll
    // would fire again inside it and repeat the whole sequence.
    poll.stop();
    // A window of the application's loop: nothing runs it modal.
    modal = sheet->isModal() || QApplication::activeModalWidget() != nullptr;
    caption = sheet->windowTitle();
    left = sheet->findChild<QLabel*>("row0_score")->text();
    right = sheet->findChild<QLabel*>("row1_score")->text();
    // This must be armed before the click on "cancel", because that click opens the modal question
    // and does not return until it has been answered. The texts are read before it, while the
    // sheet is certain to exist.
    answerExitQuestion();
    QTest::mouseClick(sheet->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  poll.start(50);
  ConsoleApp app(dir.filePath("buzzpanel.ini"));
  const int rc = app.run({"con"});
  // run() has returned, so the sheet is closed and the captured values are final. The directory is
  // restored before the first comparison can return, and before the temporary folder is removed.
  QDir::setCurrent(oldCwd);
  QCOMPARE(rc, 0);
  QCOMPARE(caption, QString("Брейн-Ринг"));
  QVERIFY(!modal);
  QCOMPARE(left, QString("3"));
  QCOMPARE(right, QString("1"));
}

// The macro supplies main() with a QApplication, which the widgets need. The moc include after it
// is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
