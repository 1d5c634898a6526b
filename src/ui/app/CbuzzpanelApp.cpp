#include "app/CbuzzpanelApp.h"

#include <QSerialPortInfo>
#include <QtGlobal>
#include <iostream>

#include "app/CChooseGame.h"
#include "app/CSynthesis.h"
#include "app/ConsoleServices.h"
#include "console/AppContext.h"
#include "log/ScoreLog.h"
#include "platform/FileSystem.h"
#include "platform/QtBeeper.h"
#include "platform/QtSoundPlayer.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"

#ifdef BUZZPANEL_HAVE_QT_PORTS
#include "QtPortOpener.h"
#endif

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
        break;
      }
    }
    if (a.contains('/')) opt.port = a;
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

  CChooseGame choose(opt.port, opt.game, systemPorts);
  const int gameType = choose.exec();
  if (gameType == 0) return 0;

  buzz::ScoreLog log("scores.log", buzz::platformFileSystem());
  QtBeeper beeper;
  buzz::AppContext ctx(log, beeper);
  ctx.fixGame(static_cast<buzz::GameType>(gameType), choose.portName().toStdString());

  SteadyMillisClock clock;
  buzz::StdRandomSource random;
  QtSoundPlayer sounds;
#ifdef BUZZPANEL_HAVE_QT_PORTS
  QtPortOpener opener;
  buzz::PortOpener* openerPtr = &opener;
#else
  buzz::PortOpener* openerPtr = nullptr;
#endif
  const ConsoleServices services{clock, random, sounds, beeper, openerPtr, std::cout};

  CSynthesis sheet(QString::fromUtf8(formatName(gameType)), ctx, log, services);
  sheet.exec();
  return 0;
}
