// bench-fairness-host: the console the end-to-end fairness bench plays
// against, without a window: the real Console on the steady clock with Qt
// timers, the LAN server on loopback with the clock-synced phone source, the
// box on a given device (the simulator's pseudo-terminal), and a quiz master
// who runs "Мультибрейн" questions by himself and takes every first answer
// as right, so each question ends with its first judged press.
//
//   bench-fairness-host [--box PATH] [--no-phones] [--box-ms MS] [--idle-ms MS]
//
// Prints "PORT <n>" and "CODE <code>" once listening; then, for each phone
// press the phone source lets go, "FATE <button> <touch> <error> <arrival>
// <hold>" (console ticks: the corrected touch, its error bound, when it came,
// the longest it could be held), and the longest hold a press may get now
// whenever it changes, "HOLD <ticks>"; runs until killed.

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <iostream>
#include <memory>

#include "LanAttachment.h"
#include "QtPortOpener.h"
#include "SyncedSource.h"
#include "console/Console.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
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
  const QString box = value("--box", "");
  const bool phones = !args.contains("--no-phones");
  const double idleSeconds = value("--idle-ms", "300").toDouble() / 1000;

  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  buzz::testing::FakeSounds sounds;
  buzz::testing::FakeBeeper beeper;
  buzz::testing::MemoryFileSystem files;
  QtPortOpener opener;
  buzz::ConsoleSettings settings;
  settings.format = &buzz::FormatCatalog::builtIn(buzz::GameType::MultiBrain);
  settings.portName = box.isEmpty() ? "CON" : box.toStdString();
  settings.logPath = "scores.log";
  // The console's diagnostic lines would only interleave with PORT and CODE.
  std::ostringstream diagnostics;
  buzz::Console console(settings, {clock, random, sounds, beeper, &opener, files, diagnostics});
  for (int i = 0; i < buzz::ConsoleInternals::teams(console).teamCount(); ++i) {
    const std::string name = "Команда " + std::to_string(i + 1);
    buzz::ConsoleInternals::teams(console).setTeamName(i, name, false);
    buzz::ConsoleInternals::teams(console).setTeamButton(i, i + 1, false);
  }
  // With --no-phones the console is the box alone, exactly as without a LAN.
  buzznet::LanAttachOptions attach;
  attach.phonesPlay = phones;
  auto synced = std::make_unique<buzznet::SyncedSource>(clock);
  buzznet::SyncedSource& phoneSource = *synced;
  phoneSource.onFate([](buzznet::PhoneId, const buzz::NetworkSource::PressFate& f) {
    if (f.outcome != buzz::NetworkSource::PressFate::Outcome::Released) return;
    std::cout << "FATE " << f.button << ' ' << f.touchTicks << ' ' << f.errorTicks << ' '
              << f.arrivalTicks << ' ' << f.holdTicks << std::endl;
  });
  buzznet::LanAttachment lanAttached =
      buzznet::attachLan(console, std::move(synced), std::cerr, attach);
  buzznet::LanServer& server = *lanAttached.server;

  buzz::QuestionEngine* engine = nullptr;
  buzz::testing::QtTimerHost timers(engine);
  buzz::testing::HeldBoxes boxes(console);
  boxes.boxMs = value("--box-ms", "100").toInt();
  boxes.verdict = buzz::Verdict::Yes;
  engine = &buzz::ConsoleInternals::engine(console);
  console.start(timers, boxes);

  buzznet::LanSettings lan;
  lan.port = static_cast<quint16>(value("--port", "0").toInt());
  lan.address = QHostAddress::LocalHost;
  QString error;
  if (!server.start(lan, &error)) {
    std::cerr << "bench-fairness-host: " << error.toStdString() << std::endl;
    return 1;
  }
  std::cout << "PORT " << server.port() << "\nCODE " << server.joinCode().toStdString()
            << std::endl;

  // The quiz master: a question, time called 300 ms later (no random delay
  // in this format), a fresh question once the last has ended, and a reset
  // when nobody pressed for 4 s.
  using Clock = std::chrono::steady_clock;
  QTimer master;
  auto phaseSince = Clock::now();
  buzz::Phase lastPhase = buzz::Phase::Idle;
  QObject::connect(&master, &QTimer::timeout, [&] {
    const buzz::Phase phase = console.facts().snapshot().phase;
    const auto now = Clock::now();
    if (phase != lastPhase) {
      lastPhase = phase;
      phaseSince = now;
    }
    const double held = std::chrono::duration<double>(now - phaseSince).count();
    if (phase == buzz::Phase::Idle && held > idleSeconds) {
      console.startQuestion();
    } else if (phase == buzz::Phase::Question && held > 0.3) {
      console.callTime();
    } else if (phase == buzz::Phase::TimeCalled && held > 4.0) {
      console.resetQuestion();
    }
  });
  master.start(20);
  QTimer holdReport;
  std::uint32_t lastHold = 0;
  QObject::connect(&holdReport, &QTimer::timeout, [&] {
    const std::uint32_t h = phoneSource.source().longestHoldTicks();
    if (h != lastHold) std::cout << "HOLD " << h << std::endl;
    lastHold = h;
  });
  holdReport.start(100);
  const int rc = app.exec();
  server.stop();
  return rc;
}
