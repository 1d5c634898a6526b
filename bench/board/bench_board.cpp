// From a game fact to the hall's screen: the time from the console's clock
// fact (the engine showing a new second) until the board has painted it,
// beside the same path for a bare widget that only fills itself (update() to
// the end of its paint) in the same run. Offscreen platform by default.
//
//   bench-board [ROUNDS]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

#include "board/AudienceBoard.h"
#include "console/Console.h"
#include "engine/QuestionEngine.h"
#include "support/ConsoleInternals.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/LatencyStats.h"
#include "support/MemoryFileSystem.h"

namespace {

using namespace buzz;
using namespace buzz::testing;

qint64 nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class BareWidget : public QWidget {
 public:
  qint64 painted = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(17, 17, 17));
    painted = nowNs();
  }
};

using Stats = buzz::bench::LatencyStats;
Stats stats(std::vector<double> v) {
  return buzz::bench::latencyStats(std::move(v));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;

  FakeClock clock;
  ScriptedRandom random;
  FakeSounds sounds;
  FakeBeeper beeper;
  MemoryFileSystem files;
  std::ostringstream out;
  ConsoleSettings settings;
  settings.format = &buzz::FormatCatalog::builtIn(GameType::MultiBrain);
  Console console(settings, ConsolePorts{clock, random, sounds, beeper, nullptr, files, out});
  FakePage page;
  FakeTimers timers(&clock);
  console.display().subscribe(page);
  console.start(timers, page);
  TeamTable& teams = buzz::ConsoleInternals::teams(console);
  const char* names[] = {"Эрудиты", "Знатоки", "Совы", "Ежи", "Львы", "Туканы"};
  for (int i = 0; i < 6; ++i) {
    teams.setTeamName(i, names[i], false);
    teams.setTeamButton(i, i + 1, false);
  }
  teams.refreshTeamViews();

  AudienceBoard board(console.facts());
  board.resize(1280, 720);
  board.show();
  BareWidget bare;
  bare.resize(1280, 720);
  bare.show();
  app.processEvents();

  QuestionEngine& engine = buzz::ConsoleInternals::engine(console);
  engine.OnStart();
  engine.OnRestart();
  clock.now += 1010;
  engine.OnTimer(QuestionEngine::kRefreshTimer);  // the window runs

  std::vector<double> boardMs, bareMs;
  for (int r = 0; r < rounds; ++r) {
    // A new second on the clock: one Clock fact, one repaint of the board.
    clock.now += 1000;
    const qint64 t0 = nowNs();
    engine.OnTimer(QuestionEngine::kRefreshTimer);
    while (board.lastPaintNs() < t0) app.processEvents(QEventLoop::AllEvents, 5);
    boardMs.push_back(static_cast<double>(board.lastPaintNs() - t0) / 1e6);
    if (console.facts().snapshot().clockValue <= 1) {
      engine.OnStart();
      engine.OnRestart();
      clock.now += 1010;
      engine.OnTimer(QuestionEngine::kRefreshTimer);
    }

    const qint64 b0 = nowNs();
    bare.update();
    while (bare.painted < b0) app.processEvents(QEventLoop::AllEvents, 5);
    bareMs.push_back(static_cast<double>(bare.painted - b0) / 1e6);
  }
  const Stats b = stats(boardMs);
  const Stats z = stats(bareMs);
  std::printf("fact to board repaint, %d rounds, %dx%d: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
              rounds, board.width(), board.height(), b.median, b.p99, b.max);
  std::printf(
      "baseline: bare widget update() to painted: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
      z.median, z.p99, z.max);
  std::printf("ratio of medians: %.1f x\n", z.median > 0 ? b.median / z.median : 0.0);
  return 0;
}
