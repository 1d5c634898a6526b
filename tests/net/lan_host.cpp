// A console without a window for the browser and load tests: the real
// Console on the steady clock with Qt timers, the phone source and the LAN
// server on loopback, teams named from the command line, and a quiz master
// who runs questions by himself. Verdict boxes stay "open" for a while (a
// nested event loop, as the real box) and are answered as told.
//
//   lan_host [--game N] [--teams A,B,...] [--box-ms MS] [--verdict yes|no]
//            [--seconds S] [--stop-file PATH] [--auto]
//
// Prints "PORT <n>" and "CODE <code>" once listening; after --seconds, or
// once the stop file exists, prints the figures of the run and ends.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

#include "ArrivalSource.h"
#include "LanServer.h"
#include "console/Console.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"
#include "text/Cp1251.h"

namespace {

using Clock = std::chrono::steady_clock;

// The engine's timers on Qt; the poll's intervals are measured.
class QtTimers : public QObject, public buzz::TimerHost {
 public:
  explicit QtTimers(buzz::QuestionEngine*& engine) : engine_(engine) {}
  void setTimer(int id, int ms) override {
    killTimer(id);
    auto* t = new QTimer(this);
    t->setTimerType(Qt::PreciseTimer);
    connect(t, &QTimer::timeout, this, [this, id] { fire(id); });
    t->start(ms);
    timers_[id] = t;
  }
  void killTimer(int id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
  }
  // Qt does not fire a timer again while its own handler runs; a box opened
  // from the poll restarts it so the poll goes on inside the box, as the game
  // page does.
  void freeFiring() {
    QTimer* t = std::exchange(firing_, nullptr);
    if (t != nullptr && t->isActive()) t->start();
  }
  double longestPollGapMs = 0;
  std::uint64_t polls = 0;

 private:
  void fire(int id) {
    if (id == buzz::QuestionEngine::kPollTimer) {
      const auto now = Clock::now();
      if (polls++ > 0) {
        const double gap = std::chrono::duration<double, std::milli>(now - lastPoll_).count();
        longestPollGapMs = std::max(longestPollGapMs, gap);
      }
      lastPoll_ = now;
    }
    QTimer* const outer = firing_;
    firing_ = timers_[id];
    if (engine_ != nullptr) engine_->OnTimer(id);
    firing_ = outer;
  }
  buzz::QuestionEngine*& engine_;
  std::map<int, QTimer*> timers_;
  QTimer* firing_ = nullptr;
  Clock::time_point lastPoll_;
};

// The quiz master's boxes: held open boxMs in a nested loop, then answered.
class HeldBoxes : public buzz::GameDialogs {
 public:
  explicit HeldBoxes(QtTimers& timers) : timers_(timers) {}
  buzz::Verdict askVerdict(const std::string&, const std::string&) override {
    ++verdicts;
    hold();
    return verdict;
  }
  void showWarning(const std::string&, const std::string&) override {
    ++warnings;
    hold();
  }
  void showError(const std::string& text, const std::string&) override {
    ++errors;
    std::cout << "ERROR BOX " << text << std::endl;
    hold();
  }
  int boxMs = 300;
  buzz::Verdict verdict = buzz::Verdict::No;
  int verdicts = 0, warnings = 0, errors = 0;

 private:
  void hold() {
    timers_.freeFiring();
    QEventLoop loop;
    QTimer::singleShot(boxMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QtTimers& timers_;
};

}  // namespace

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

  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  buzz::testing::FakeSounds sounds;
  buzz::testing::FakeBeeper beeper;
  buzz::testing::MemoryFileSystem files;
  buzz::ConsoleSettings settings;
  settings.type = static_cast<buzz::GameType>(game);
  settings.portName = "CON";
  settings.logPath = "scores.log";
  buzz::Console console(settings, {clock, random, sounds, beeper, nullptr, files, std::cerr});
  std::uint64_t logLines = 0;
  console.onLineAppended([&](int, const buzz::TeamRecord&) { ++logLines; });
  for (int i = 0; i < teams.size() && i < console.teams().teamCount(); ++i) {
    console.teams().setTeamName(i, *buzz::utf8ToCp1251(teams[i].toStdString()), false);
    console.teams().setTeamButton(i, i + 1, false);
    console.teams().mutableRow(i).money = 1000;
  }
  auto* phones = static_cast<buzznet::ArrivalSource*>(
      console.addSource(std::make_unique<buzznet::ArrivalSource>(clock)));

  buzz::QuestionEngine* engine = nullptr;
  QtTimers timers(engine);
  HeldBoxes boxes(timers);
  boxes.boxMs = value("--box-ms", "300").toInt();
  boxes.verdict = value("--verdict", "no") == "yes" ? buzz::Verdict::Yes : buzz::Verdict::No;
  engine = &console.engine();
  console.start(timers, boxes);

  buzznet::LanServer server(console.facts(), *phones, std::cerr);
  buzznet::LanSettings lan;
  lan.port = static_cast<quint16>(value("--port", "0").toInt());
  lan.address = QHostAddress::LocalHost;
  lan.maxConnections = value("--max", "128").toInt();
  QString error;
  if (!server.start(lan, &error)) {
    std::cerr << "lan_host: " << error.toStdString() << std::endl;
    return 1;
  }
  std::cout << "PORT " << server.port() << "\nCODE " << server.joinCode().toStdString()
            << std::endl;

  // The quiz master: a question, time called 300 ms later, and a fresh
  // question once the last one has ended (or after 4 s of nobody pressing).
  QTimer master;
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
      console.engine().OnStart();
    } else if (phase == buzz::Phase::Question && held > 0.3) {
      console.engine().OnRestart();
    } else if (phase == buzz::Phase::TimeCalled && held > 4.0) {
      console.engine().OnReset();
    }
  });
  if (autoQuestions) master.start(50);

  auto report = [&] {
    std::cout << "questions " << questions << "\npolls " << timers.polls << "\nlongest_poll_gap_ms "
              << timers.longestPollGapMs << "\npresses_taken " << server.pressesTaken()
              << "\nresults_sent " << server.resultsSent() << "\nresults_queued "
              << server.resultsQueued() << "\nverdict_boxes " << boxes.verdicts
              << "\nfalse_start_boxes " << boxes.warnings << "\nerror_boxes " << boxes.errors
              << "\nlog_lines " << logLines << "\nboard_lag_max_ms " << server.maxBoardLagMs()
              << std::endl;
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
  server.stop();
  return rc;
}
