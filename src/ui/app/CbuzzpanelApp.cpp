/*
 * Starts the console program: it reads the command line, asks for the game and port in a dialog,
 * then builds the console, the LAN server and the main window on the stack of run(). They live
 * until the window closes, and their order of declaration sets the order in which they are
 * destroyed. consoleMain wraps this with the steps needed once per process.
 */
#include "app/CbuzzpanelApp.h"

#include <QAction>
#include <QApplication>
#include <QSerialPortInfo>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <iostream>
#include <memory>

#include "LanServer.h"
#include "QtPortOpener.h"
#include "SyncedSource.h"
#include "app/CChooseGame.h"
#include "app/CSynthesis.h"
#include "console/Console.h"
#include "lan/CLanPanel.h"
#include "platform/FileSystem.h"
#include "platform/QtBeeper.h"
#include "platform/QtSoundPlayer.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "widgets/FontUtil.h"

// Reports no errors: a bad value leaves the default in place, and a switch whose value is missing
// is skipped like an unknown one.
StartupOptions parseCommandLine(const QStringList& args) {
  StartupOptions opt;
  bool portTaken = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--game") && i + 1 < args.size()) {
      const int n = args[++i].toInt();
      // toInt gives 0 for text that is no number, so this range check refuses that too.
      if (n >= 1 && n <= 4) opt.game = n;
      continue;
    }
    if (a.startsWith(QLatin1String("--game="))) {
      const int n = a.mid(7).toInt();
      if (n >= 1 && n <= 4) opt.game = n;
      continue;
    }
    if (a == QLatin1String("--lan")) {
      opt.lan = true;
      // An optional TCP port follows; it is never the serial port.
      bool ok = false;
      // The next word is only peeked at and is used up just when it is a valid port. In "--lan
      // com1" the conversion fails, so com1 is left to name the serial port.
      const int tcp = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
      if (ok && tcp >= 1 && tcp <= 65535) {
        opt.lanPort = static_cast<quint16>(tcp);
        ++i;
      }
      continue;
    }
    if (a == QLatin1String("--lan-bind") && i + 1 < args.size()) {
      opt.lanBind = args[++i];
      continue;
    }
    if (a.startsWith('-')) continue;
    if (portTaken) continue;  // only the first parameter names the port
    // Set before the word is recognised, so an unknown first word uses up the place: "foo com1"
    // keeps com2.
    portTaken = true;
    for (const char* name : {"com1", "com2", "con"}) {
      if (a.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
        opt.port = QLatin1String(name);
        break;
      }
    }
    if (a.contains('/')) opt.port = a;
  }
  return opt;
}

bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // QT_QPA_PLATFORM counts even when empty, unlike the other two, since a platform such as
  // offscreen needs no display.
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

namespace {

const char* formatName(int gameType) {
  switch (gameType) {
    case 1:
      return "Брейнцион";
    case 2:
      return "Брейн-Ринг";
    case 3:
      return "Своя Игра";
    default:
      return "Мультибрейн";
  }
}

}  // namespace

int CbuzzpanelApp::run(const QStringList& args) {
  const StartupOptions opt = parseCommandLine(args);
  QStringList systemPorts;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    systemPorts << info.systemLocation();

  CChooseGame choose(opt.port, opt.game, systemPorts);
  const int gameType = choose.exec();
  // The dialog's result doubles as the game type; 0 means it was left without a choice.
  if (gameType == 0) return 0;

  // These are declared before the console that is given them, so they are destroyed after it.
  QtBeeper beeper;
  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  QtSoundPlayer sounds;
  QtPortOpener opener;
  buzz::ConsoleSettings settings;
  settings.type = static_cast<buzz::GameType>(gameType);
  settings.portName = choose.portName().toStdString();
  buzz::Console console(
      settings, {clock, random, sounds, beeper, &opener, buzz::platformFileSystem(), std::cout});

  // Phones press through their own source, ordered by their clock-synced
  // times of touch; it stays idle until the LAN server is on. The server's
  // clock and the console's are the same steady clock, as it requires.
  auto* phones = static_cast<buzznet::SyncedSource*>(
      console.addSource(std::make_unique<buzznet::SyncedSource>(clock)));
  // The console owns the phones' source and phones only points to it, so the server is declared
  // later and goes first.
  buzznet::LanServer lan(console.facts(), *phones, std::cout);
  buzznet::LanSettings lanSettings;
  lanSettings.port = opt.lanPort;
  if (!opt.lanBind.isEmpty()) lanSettings.address = QHostAddress(opt.lanBind);

  CSynthesis sheet(QString::fromUtf8(formatName(gameType)), console);
  // Declared after the sheet it points to, so it is destroyed before it.
  CLanPanel lanPanel(lan, lanSettings, &sheet);
  auto* lanAction = new QAction(QStringLiteral("Телефоны и табло по сети..."), &sheet);
  lanAction->setObjectName("lanAction");
  QObject::connect(lanAction, &QAction::triggered, &lanPanel, &CLanPanel::turnOn);
  sheet.addAction(lanAction);
  // The zero timer fires once sheet.exec() runs the event loop, not before.
  if (opt.lan) QTimer::singleShot(0, &lanPanel, &CLanPanel::turnOn);
  sheet.exec();
  return 0;
}

// The order matters: the display check comes before QApplication, and fonts and beforeRun come
// before the first window.
int consoleMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeRun) {
  // Qt aborts without a display; say what is missing instead.
  if (!displayAvailable()) {
    std::fprintf(stderr, "buzzpanel: no display found; set DISPLAY or run under Xvfb\n");
    return 1;
  }
  QApplication app(argc, argv);
  buzzui::installFontSubstitutions();
  if (beforeRun) beforeRun(app);
  CbuzzpanelApp console;
  // Taken from Qt rather than argv, so switches Qt has handled itself are already removed; mid(1)
  // drops the program name.
  return console.run(QApplication::arguments().mid(1));
}
