#include "app/CbuzzpanelApp.h"

#include <QApplication>
#include <QSerialPortInfo>
#include <QtGlobal>
#include <cstdio>
#include <iostream>

#include "QtPortOpener.h"
#include "app/CChooseGame.h"
#include "app/CSynthesis.h"
#include "app/LastGame.h"
#include "console/Console.h"
#include "platform/FileSystem.h"
#include "platform/QtBeeper.h"
#include "platform/QtSoundPlayer.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "widgets/FontUtil.h"

StartupOptions parseCommandLine(const QStringList& args) {
  StartupOptions opt;
  bool portTaken = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--game") && i + 1 < args.size()) {
      const int n = args[++i].toInt();
      if (n >= 1 && n <= 4) opt.game = n;
      continue;
    }
    if (a.startsWith(QLatin1String("--game="))) {
      const int n = a.mid(7).toInt();
      if (n >= 1 && n <= 4) opt.game = n;
      continue;
    }
    if (a.startsWith('-')) continue;
    if (portTaken) continue;  // only the first parameter names the port
    portTaken = true;
    for (const char* name : {"com1", "com2", "con"}) {
      if (a.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
        opt.port = QLatin1String(name);
        opt.portGiven = true;
        break;
      }
    }
    if (a.contains('/')) {
      opt.port = a;
      opt.portGiven = true;
    }
  }
  return opt;
}

bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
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

  LastGame last(settingsFile_);
  const QString lastPort = last.port();
  const QString port = opt.portGiven || lastPort.isEmpty() ? opt.port : lastPort;
  CChooseGame choose(port, opt.game != 0 ? opt.game : last.format(), systemPorts);
  const int gameType = choose.exec();
  if (gameType == 0) return 0;
  last.rememberChoice(gameType, choose.portName());

  QtBeeper beeper;
  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  QtSoundPlayer sounds;
  QtPortOpener opener;
  buzz::ConsoleSettings settings;
  settings.type = static_cast<buzz::GameType>(gameType);
  settings.portName = choose.portName().toStdString();
  settings.valueBox = last.valueBox(settings.type);
  buzz::Console console(
      settings, {clock, random, sounds, beeper, &opener, buzz::platformFileSystem(), std::cout});
  console.onValueBoxChanged([&last, type = settings.type](const buzz::ValueBoxChoice& choice) {
    last.rememberValueBox(type, choice);
  });

  CSynthesis sheet(QString::fromUtf8(formatName(gameType)), console);
  sheet.exec();
  return 0;
}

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
  return console.run(QApplication::arguments().mid(1));
}
