#include "app/ConsoleApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QtGlobal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "BuildInfo.h"
#include "LanAttachment.h"
#include "RelayListener.h"
#include "SyncedSource.h"
#include "app/ConsoleTimers.h"
#include "app/DeviceAccessNotice.h"
#include "app/DeviceBindingStore.h"
#include "app/DocumentsFolder.h"
#include "app/FormatNames.h"
#include "app/GameChoiceDialog.h"
#include "app/InputDeviceStarter.h"
#include "app/LastGame.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "console/Console.h"
#include "game/GamePage.h"
#include "game/HallMedia.h"
#include "game/QtGameTexts.h"
#include "lan/LanPanel.h"
#include "lan/OnlineChoice.h"
#include "platform/FileSystem.h"
#include "platform/PlatformServices.h"
#include "platform/QtBeeper.h"
#include "platform/QtWallClock.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "results/ResultsFeed.h"
#include "widgets/FontUtil.h"

namespace {

QString keyOf(const buzz::GameFormat& f) {
  return QString::fromUtf8(f.key.data(), static_cast<qsizetype>(f.key.size()));
}

// "a, b, c or d".
QString spelled(QStringList words) {
  if (words.size() < 2) return words.join(QString());
  const QString last = words.takeLast();
  return words.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// "1, 2, 3 or 4, or brainzion, ... or multibrain": what --game takes.
QString gameValues(const buzz::FormatCatalog& catalog) {
  QStringList numbers, keys;
  for (const buzz::GameFormat* f : catalog.all()) {
    numbers << QString::number(static_cast<int>(f->type));
    keys << keyOf(*f);
  }
  return spelled(numbers) + QStringLiteral(", or ") + spelled(keys);
}

// "1 brainzion Брейнцион, 2 brainring Брейн-Ринг,\n                  3 ...":
// two formats a line under the option's text.
QString gameList(const buzz::FormatCatalog& catalog) {
  QString out;
  const auto& all = catalog.all();
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (k > 0) out += QLatin1Char(',');
    out += k % 2 == 0 ? QStringLiteral("\n                  ") : QStringLiteral(" ");
    out += QString::number(static_cast<int>(all[k]->type)) + QLatin1Char(' ') + keyOf(*all[k]) +
           QLatin1Char(' ') + FormatNames::name(*all[k]);
  }
  return out;
}

}  // namespace

StartupOptions parseCommandLine(const QStringList& args, const buzz::FormatCatalog& catalog) {
  StartupOptions opt;
  const QString numbers = gameValues(catalog);
  bool portTaken = false;
  // A switch that needs a value takes "--name value" or "--name=value". A
  // missing value must not swallow the next switch ("--lang --help").
  auto valueOf = [&args, &opt](int& i, const QString& name, const QString& what,
                               QString& out) -> bool {
    const QString& a = args[i];
    if (a.startsWith(name + QLatin1Char('='))) {
      out = a.mid(name.size() + 1);
    } else if (a == name && i + 1 < args.size() && !args[i + 1].startsWith('-')) {
      out = args[++i];
    } else if (a != name) {
      return false;
    } else {
      out.clear();
    }
    if (out.isEmpty()) opt.error = name + QStringLiteral(" needs a value: ") + what;
    return true;
  };
  for (int i = 0; i < args.size() && opt.error.isEmpty(); ++i) {
    const QString& a = args[i];
    QString value;
    if (valueOf(i, QStringLiteral("--game"), numbers, value)) {
      if (!opt.error.isEmpty()) break;
      bool ok = false;
      const int n = value.toInt(&ok);
      const buzz::GameFormat* f =
          ok ? catalog.find(static_cast<buzz::GameType>(n)) : catalog.find(value.toStdString());
      if (f != nullptr) {
        opt.game = static_cast<int>(f->type);
      } else {
        opt.error = QStringLiteral("--game takes %1, not \"%2\"").arg(numbers, value);
      }
      continue;
    }
    if (a == QLatin1String("--in-documents")) opt.inDocuments = true;
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) opt.help = true;
    if (a == QLatin1String("--version")) opt.version = true;
    if (a == QLatin1String("--board")) {
      opt.board = true;
      // An optional screen number follows.
      if (i + 1 < args.size()) {
        bool ok = false;
        const int n = args[i + 1].toInt(&ok);
        if (ok && n >= 1) {
          opt.boardScreen = n;
          ++i;
        }
      }
      continue;
    }
    if (a == QLatin1String("--lan")) {
      opt.lan = true;
      // An optional TCP port follows; it is never the serial port, so a
      // number there that is no TCP port is a mistyped one.
      bool ok = false;
      const qlonglong tcp = i + 1 < args.size() ? args[i + 1].toLongLong(&ok) : 0;
      if (ok) {
        ++i;
        if (tcp >= 1 && tcp <= 65535) {
          opt.lanPort = static_cast<quint16>(tcp);
        } else {
          opt.error =
              QStringLiteral("--lan takes a TCP port from 1 to 65535, not \"%1\"").arg(args[i]);
        }
      }
      continue;
    }
    if (valueOf(i, QStringLiteral("--lang"), QStringLiteral("ru or en"), value)) {
      // consoleMain refuses a language it does not know.
      opt.langGiven = true;
      opt.lang = value;
      continue;
    }
    if (valueOf(i, QStringLiteral("--pack"), QStringLiteral("a question pack file"), value)) {
      if (opt.error.isEmpty()) opt.pack = QFileInfo(value).absoluteFilePath();
      continue;
    }
    if (valueOf(i, QStringLiteral("--lan-bind"), QStringLiteral("a local IP address"), value)) {
      // Anything else would listen on every interface.
      if (opt.error.isEmpty() && QHostAddress().setAddress(value)) {
        opt.lanBind = value;
      } else if (opt.error.isEmpty()) {
        opt.error = QStringLiteral("--lan-bind takes an IP address, not \"%1\"").arg(value);
      }
      continue;
    }
    if (valueOf(i, QStringLiteral("--relay"), QStringLiteral("a relay's address, wss://..."),
                value)) {
      QString why;
      if (opt.error.isEmpty() && buzznet::RelayListener::acceptable(QUrl(value), &why)) {
        opt.relay = value;
      } else if (opt.error.isEmpty()) {
        // The listener's reason is for the panel; the command line names the rule.
        opt.error = QStringLiteral(
                        "--relay takes wss://HOST[:PORT] (ws:// only to this machine), not \"%1\"")
                        .arg(value);
      }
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

std::optional<Translations::Language> chosenLanguage(const StartupOptions& opt) {
  if (opt.langGiven) return Translations::fromName(opt.lang);
  return Translations::fromLocale(QLocale::system());
}

QString commandLineHelp(const buzz::FormatCatalog& catalog) {
  return QStringLiteral(
             "usage: buzzpanel [PORT] [--game N|KEY] [--board [N]] [--lan [TCP]]\n"
             "                 [--lan-bind IP] [--relay URL] [--lang ru|en] [--pack FILE]\n"
             "                 [--in-documents]\n"
             "       buzzpanel --help | --version\n"
             "PORT is com1, com2 or con (keyboard mode) in any case, or a device path such as\n"
             "/dev/ttyUSB0; default com2. The dialog that follows still asks for both.\n"
             "  --game N|KEY    tick the format of that number or key in the dialog:%1\n"
             "  --board [N]     open the hall's screen (\"%2\") full screen on\n"
             "                  screen N (1 is the first); without N on the first screen\n"
             "                  that is not the console's (F2 opens and closes it too)\n"
             "  --lan [TCP]     turn on the server for phones and boards on the LAN (TCP port\n"
             "                  8080 by default; the main window's context menu too)\n"
             "  --lan-bind IP   listen on this local address only, not on every interface\n"
             "  --relay URL     play online through the relay at URL (wss://HOST[:PORT]):\n"
             "                  phones anywhere join the console's room there\n"
             "  --lang ru|en    the console's language: Russian or English; by default\n"
             "                  English on an English system locale, Russian otherwise\n"
             "  --pack FILE     open this question pack once the game page stands: a .siq\n"
             "                  package, or a question list (doc/question-list.md)\n"
             "  --in-documents  play in the folder Buzzpanel in the user's documents, made\n"
             "                  when missing (the menu entry starts the console this way)\n"
             "  --help          print this help and exit\n"
             "  --version       print the version and exit\n"
             "The score log scores.log is kept in the working directory.\n")
      .arg(gameList(catalog), QCoreApplication::translate("AudienceBoard", "Экран для зала"));
}

int ConsoleApp::run(const QStringList& args) {
  // The formats this program runs: the dialog, --game, the settings and the console read them.
  const buzz::FormatCatalog& catalog = catalog_;
  const StartupOptions opt = parseCommandLine(args, catalog);
  // The system's ports, sounds and input devices; before the console, which
  // reads through them, and gone after it.
  const std::unique_ptr<PlatformServices> platform = makePlatformServices();

  LastGame last(settingsFile_, catalog);
  const QString lastPort = last.port();
  const QString port = opt.portGiven || lastPort.isEmpty() ? opt.port : lastPort;
  const buzz::GameFormat* lastFormat = last.format();
  const int preselected = opt.game != 0           ? opt.game
                          : lastFormat != nullptr ? static_cast<int>(lastFormat->type)
                                                  : 0;
  GameChoiceDialog choose(port, preselected, platform->systemPorts(), nullptr, catalog);
  const int gameType = choose.exec();
  if (gameType == 0) return 0;
  // The dialog gives only numbers of the catalog's formats.
  const buzz::GameFormat& format = *catalog.find(static_cast<buzz::GameType>(gameType));
  last.rememberChoice(format, choose.portName());

  QtBeeper beeper;
  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  buzz::ConsoleSettings settings;
  settings.format = &format;
  settings.portName = choose.portName().toStdString();
  settings.valueBox = last.valueBox(format);
  const QtGameTexts texts;
  QtWallClock wall;
  buzz::Console console(settings,
                        {clock, random, platform->sounds(), beeper, &platform->portOpener(),
                         buzz::platformFileSystem(), std::cout, &texts, &wall});
  console.onValueBoxChanged([&last, &format](const buzz::ValueBoxChoice& choice) {
    last.rememberValueBox(format, choice);
  });

  // Phones press through their own source, ordered by their clock-synced
  // times of touch; it stays idle until the LAN server is on.
  buzznet::LanAttachment attached =
      buzznet::attachLan(console, std::make_unique<buzznet::SyncedSource>(clock), std::cout);
  buzznet::LanServer& lan = *attached.server;
  buzznet::LanSettings lanSettings;
  lanSettings.port = opt.lanPort;
  // The pages speak the console's language (consoleMain refused an unknown one).
  lanSettings.language =
      Translations::name(chosenLanguage(opt).value_or(Translations::Language::Russian));
  if (!opt.lanBind.isEmpty()) lanSettings.address = QHostAddress(opt.lanBind);

  // Gamepads, arcade encoders and Buzz! handsets, once one is plugged in.
  std::unique_ptr<InputDeviceStarter> gamepads;
  if (buzz::InputDeviceList* devices = platform->inputDevices())
    gamepads = std::make_unique<InputDeviceStarter>(console, *devices, clock);
  // Which device button plays as which box button; the sheet assigns them.
  DeviceBindingStore deviceBindings(settingsFile_);

  // The game's timers are the application's; the window is their view.
  ConsoleTimers timers(console);
  MainWindow sheet(FormatNames::name(console.format()), console, nullptr, &timers);
  if (gamepads) {
    sheet.setInputDevices(gamepads->source(), deviceBindings);
    new DeviceAccessNotice(gamepads->source(), &sheet);  // the sheet owns it
  }
  // Once the window stands: the system menu belongs to its native window.
  QTimer::singleShot(0, &sheet, [&sheet, &platform] {
    platform->addAboutToSystemMenu(sheet, [&sheet] { sheet.showAbout(); });
  });
  if (opt.board) {
    // Once the main window stands, so the board knows which screen is the console's.
    QTimer::singleShot(0, &sheet, [&sheet, &opt] { sheet.openBoard(opt.boardScreen - 1); });
  }
  // Online play: the relay's peers served beside the LAN's, once turned on.
  buzznet::RelayListener relay(std::cout);
  OnlineChoice online(settingsFile_);
  LanPanel lanPanel(lan, lanSettings, &sheet, &relay, &online);
  auto* lanAction =
      new QAction(QCoreApplication::translate("ConsoleApp", "Телефоны и табло по сети..."), &sheet);
  lanAction->setObjectName("lanAction");
  QObject::connect(lanAction, &QAction::triggered, &lanPanel, &LanPanel::turnOn);
  sheet.addAction(lanAction);
  if (opt.lan) QTimer::singleShot(0, &lanPanel, &LanPanel::turnOn);
  if (!opt.pack.isEmpty()) {
    QTimer::singleShot(0, &sheet, [&sheet, path = opt.pack] {
      if (GamePage* page = sheet.gamePage()) page->openPackFile(path);
    });
  }
  if (!opt.relay.isEmpty()) {
    QTimer::singleShot(0, &lanPanel, [&lanPanel, &online, &opt] {
      if (lanPanel.playOnline(opt.relay)) online.remember(true, opt.relay);
      lanPanel.present();
    });
  }
  lan.setResultsRoute(&sheet.results().route());
  sheet.hallMedia().setSounds(&platform->sounds());
  lan.setPackMediaRoute(&sheet.hallMedia().route());
  // A top-level window in the application's one loop: no box of the game
  // runs a loop of its own, and the program ends when the window closes,
  // whatever other window (the board, "Итоги") is still open.
  QObject::connect(&sheet, &QDialog::finished, qApp, [] { QCoreApplication::exit(0); });
  sheet.show();
  QApplication::exec();
  timers.stopAll();
  lan.setResultsRoute(nullptr);  // the sheet and its results go first
  lan.setPackMediaRoute(nullptr);
  lanPanel.stopOnline();  // the room ends with the game
  lan.unserve(relay);
  return 0;
}

int consoleMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeRun) {
  QStringList rawArgs;
  for (int i = 1; i < argc; ++i) rawArgs << QString::fromLocal8Bit(argv[i]);
  const StartupOptions early = parseCommandLine(rawArgs);
  if (!early.error.isEmpty()) {
    std::fprintf(stderr, "buzzpanel: %s\n", early.error.toLocal8Bit().constData());
    return 2;
  }
  const std::optional<Translations::Language> chosen = chosenLanguage(early);
  if (!chosen) {
    std::fprintf(stderr, "buzzpanel: unknown language \"%s\" for --lang; use ru or en\n",
                 early.lang.toLocal8Bit().constData());
    return 2;
  }
  const Translations::Language language = *chosen;
  if (early.help) {
    // The format names in the help are in the console's language; translators
    // need an application, and this one needs no display.
    QCoreApplication core(argc, argv);
    Translations translations;
    translations.install(language);
    std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (early.version) {
    std::printf("buzzpanel %s\n", buzz::kVersion);
    return 0;
  }
  // Qt aborts without a display; say what is missing instead.
  if (!displayAvailable()) {
    std::fprintf(stderr, "buzzpanel: no display found; set DISPLAY or run under Xvfb\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationVersion(QString::fromUtf8(buzz::kVersion));
  // Wayland docks match the window to the menu entry (its icon) by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("buzzpanel"));
  buzzui::installFontSubstitutions();
  Translations translations;
  if (!translations.install(language))
    std::fprintf(stderr, "buzzpanel: the %s texts are missing from this build\n",
                 Translations::name(language).toLatin1().constData());
  if (beforeRun) beforeRun(app);
  if (early.inDocuments) {
    QString error;
    if (!enterDocumentsPlayFolder(&error)) {
      std::fprintf(stderr, "buzzpanel: %s\n", error.toLocal8Bit().constData());
      QMessageBox::critical(nullptr, QStringLiteral("buzzpanel"), error);
      return 1;
    }
  }
  ConsoleApp console;
  return console.run(QApplication::arguments().mid(1));
}
