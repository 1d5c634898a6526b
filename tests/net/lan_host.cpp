// A console without a window for the browser and load tests: the real
// Console on the steady clock with Qt timers, the clock-synced phone source
// and the LAN server on loopback, teams named from the command line, and a
// quiz master who runs questions by himself. Verdict boxes stay "open" for a
// while, the timers running, and are answered as told.
//
//   lan_host [--game N] [--teams A,B,...] [--box-ms MS] [--verdict yes|no]
//            [--seconds S] [--stop-file PATH] [--auto] [--lang en --qm FILE]
//            [--pack FILE.siq [--pick ROUND,THEME,QUESTION]]
//
// --pack opens a "Своя Игра" package (--game 3) and serves the pictures of
// the question --pick shows the hall, as the program's HallMedia does.
// --lang tells the pages their language; --qm installs the console's
// translation of the server's own words, as the console would.
//
// Prints "PORT <n>", "CODE <code>" and "HOST <remote's code>" once listening; after --seconds, or
// once the stop file exists, prints the figures of the run and ends.

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <iostream>
#include <memory>

#include "LanAttachment.h"
#include "SiqFile.h"
#include "SyncedSource.h"
#include "console/Console.h"
#include "game/HallMedia.h"
#include "game/QtGameTexts.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "results/ResultsFeed.h"
#include "support/ConsoleInternals.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"
#include "support/QtTimerHost.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  auto value = [&](const QString& name, const QString& def) {
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
  };
  const int game = value("--game", "4").toInt();
  QStringList teams = value("--teams", "").split(',', Qt::SkipEmptyParts);
  if (teams.isEmpty()) {
    for (int i = 1; i <= 8; ++i) teams << QStringLiteral("Команда %1").arg(i);
  }
  const double seconds = value("--seconds", "0").toDouble();
  const bool autoQuestions = args.contains("--auto");
  QTranslator translator;
  const QString qm = value("--qm", "");
  if (!qm.isEmpty()) {
    if (!translator.load(qm)) {
      std::cerr << "lan_host: cannot load " << qm.toStdString() << std::endl;
      return 2;
    }
    QCoreApplication::installTranslator(&translator);
  }

  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  buzz::testing::FakeSounds sounds;
  buzz::testing::FakeBeeper beeper;
  buzz::testing::MemoryFileSystem files;
  buzz::ConsoleSettings settings;
  settings.format = &buzz::FormatCatalog::builtIn(static_cast<buzz::GameType>(game));
  settings.portName = "CON";
  settings.logPath = "scores.log";
  const QtGameTexts texts;  // the verdict box's words, which the remote shows
  buzz::Console console(settings,
                        {clock, random, sounds, beeper, nullptr, files, std::cerr, &texts});
  std::uint64_t logLines = 0;
  console.onLineAppended([&](int, const buzz::TeamRecord&) { ++logLines; });
  for (int i = 0; i < teams.size() && i < buzz::ConsoleInternals::teams(console).teamCount(); ++i) {
    buzz::ConsoleInternals::teams(console).setTeamName(i, teams[i].toStdString(), false);
    buzz::ConsoleInternals::teams(console).setTeamButton(i, i + 1, false);
    buzz::ConsoleInternals::teams(console).mutableRow(i).money = 1000;
  }
  buzznet::LanAttachment lanAttached =
      buzznet::attachLan(console, std::make_unique<buzznet::SyncedSource>(clock), std::cerr);
  buzznet::LanServer& server = *lanAttached.server;
  // "/results.json", as the program serves it.
  ResultsFeed results(console);
  server.setResultsRoute(&results.route());

  // The pack's media as the program serves them.
  HallMedia media(console.facts());
  server.setPackMediaRoute(&media.route());
  std::shared_ptr<buzz::pack::SiqFile> pack;
  if (const QString path = value("--pack", ""); !path.isEmpty()) {
    auto opened = buzz::pack::SiqFile::open(path);
    if (!opened) {
      std::cerr << "lan_host: " << opened.error().message().toStdString() << std::endl;
      return 2;
    }
    pack = std::move(opened.value());
    media.setSource({[&](const std::string& name, qint64 max) {
                       auto bytes = pack->readEntry(name, max);
                       return bytes ? bytes.value() : QByteArray();
                     },
                     [&](const std::string& entry, QIODevice& sink, qint64 max) {
                       return static_cast<bool>(pack->copyEntry(entry, sink, max));
                     }});
    auto shared = std::make_shared<const buzz::pack::QuestionPack>(pack->pack());
    if (!console.command(buzz::cmd::OpenPack{shared, nullptr, path.toStdString()}).accepted()) {
      std::cerr << "lan_host: the console refused the pack" << std::endl;
      return 2;
    }
    const QStringList cell = value("--pick", "").split(',', Qt::SkipEmptyParts);
    if (cell.size() == 3 &&
        !console.command(buzz::cmd::PickCell{cell[0].toInt(), cell[1].toInt(), cell[2].toInt()})
             .accepted()) {
      std::cerr << "lan_host: the console refused the cell" << std::endl;
      return 2;
    }
  }

  buzz::QuestionEngine* engine = nullptr;
  buzz::testing::QtTimerHost timers(engine);
  buzz::testing::HeldBoxes boxes(console);
  boxes.boxMs = value("--box-ms", "300").toInt();
  boxes.verdict = value("--verdict", "no") == "yes" ? buzz::Verdict::Yes : buzz::Verdict::No;
  engine = &buzz::ConsoleInternals::engine(console);
  console.start(timers, boxes);

  buzznet::LanSettings lan;
  lan.port = static_cast<quint16>(value("--port", "0").toInt());
  lan.address = QHostAddress::LocalHost;
  lan.maxConnections = value("--max", "128").toInt();
  lan.language = value("--lang", "ru");
  QString error;
  if (!server.start(lan, &error)) {
    std::cerr << "lan_host: " << error.toStdString() << std::endl;
    return 1;
  }
  std::cout << "PORT " << server.port() << "\nCODE " << server.joinCode().toStdString() << "\nHOST "
            << server.hostCode().toStdString() << std::endl;

  // The quiz master: a question, time called 300 ms later, and a fresh
  // question once the last one has ended (or after 4 s of nobody pressing).
  QTimer master;
  using Clock = std::chrono::steady_clock;
  auto phaseSince = Clock::now();
  buzz::Phase lastPhase = buzz::Phase::Idle;
  std::uint64_t questions = 0;
  QObject::connect(&master, &QTimer::timeout, [&] {
    const buzz::Phase phase = console.facts().snapshot().phase;
    const auto now = Clock::now();
    if (phase != lastPhase) {
      lastPhase = phase;
      phaseSince = now;
    }
    const double held = std::chrono::duration<double>(now - phaseSince).count();
    if (phase == buzz::Phase::Idle && held > 0.2) {
      ++questions;
      console.startQuestion();
    } else if (phase == buzz::Phase::Question && held > 0.3) {
      console.callTime();
    } else if (phase == buzz::Phase::TimeCalled && held > 4.0) {
      console.resetQuestion();
    }
  });
  if (autoQuestions) master.start(50);

  auto report = [&] {
    std::cout << "questions " << questions << "\npolls " << timers.polls << "\nlongest_poll_gap_ms "
              << timers.longestPollGapMs << "\npresses_taken " << server.pressesTaken()
              << "\nresults_sent " << server.resultsSent() << "\nresults_queued "
              << server.resultsQueued() << "\nverdict_boxes " << boxes.verdicts
              << "\nfalse_start_boxes " << boxes.warnings << "\nfalse_start_boxes_closed "
              << boxes.warningsClosed << "\nerror_boxes " << boxes.errors << "\nlog_lines "
              << logLines << "\nboard_lag_max_ms " << server.maxBoardLagMs() << std::endl;
  };
  if (seconds > 0) {
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&] {
      report();
      app.quit();
    });
  }
  // The test ends the run by creating this file.
  const QString stopFile = value("--stop-file", "");
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, [&] {
    if (QFile::exists(stopFile)) {
      report();
      app.quit();
    }
  });
  if (!stopFile.isEmpty()) stopWatch.start(100);
  const int rc = app.exec();
  server.setPackMediaRoute(nullptr);
  server.stop();
  return rc;
}
