// One 10 ms tick of the question engine: clockTick, enableTeamRows and a poll
// that finds nothing, beside the tick period. The baseline is the poll's one
// call into the link, so the ratio shows what the tick adds on top of it.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "console/AppContext.h"
#include "platform/Beeper.h"
#include "engine/GamePage.h"
#include "link/LinkOps.h"
#include "log/LogSink.h"
#include "platform/MillisClock.h"
#include "engine/QuestionEngine.h"
#include "platform/RandomSource.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerHost.h"

namespace {

using namespace buzz;

// A page that keeps what it is told, as a real one would, and nothing more.
class Page : public GamePage {
 public:
  void showText(PageLabel, const std::string&) override {}
  void setTextColour(PageLabel, Rgb) override {}
  void setCharHeight(PageLabel, int) override {}
  void bringStatusToTop() override {}
  void showDigitText(ClockDigit d, const std::string& t) override {
    digits[static_cast<int>(d)] = t;
  }
  std::string digitText(ClockDigit d) const override { return digits[static_cast<int>(d)]; }
  void setDigitColour(ClockDigit, Rgb) override {}
  void setSingleDigitVisible(bool) override {}
  int valueSelection() const override { return 0; }
  void selectValue(int) override {}
  void deleteFirstValue() override {}
  void addValue(const std::string&) override {}
  bool doubleChecked() const override { return false; }
  void setDoubleChecked(bool) override {}
  void focusStartButton() override {}
  void focusRestartButton() override {}
  void setRowEnabled(int row, bool e) override { enabled[row] = e; }
  Verdict askVerdict(const std::string&, const std::string&) override { return Verdict::Cancel; }
  void showWarning(const std::string&, const std::string&) override {}
  void showError(const std::string&, const std::string&) override {}
  std::string digits[3];
  bool enabled[8] = {};
};

class Clock : public MillisClock {
 public:
  std::uint32_t nowMs() override { return now; }
  std::uint32_t now = 100'000;
};
class Timers : public TimerHost {
 public:
  void setTimer(int, int) override {}
  void killTimer(int) override {}
};
class Random : public RandomSource {
 public:
  std::uint32_t below(std::uint32_t) override { return 0; }
};
class Sounds : public SoundPlayer {
 public:
  void play(const std::string&) override {}
};
class Beep : public Beeper {
 public:
  void beep(BeepKind) override {}
};
class Link : public LinkOps {
 public:
  bool mcrHasEvents() override { return false; }
  std::vector<ButtonEvent> mcrDrainEvents() override { return {}; }
  bool mcrStop() override { return true; }
  bool mcrRestart(std::uint16_t& m) override {
    m = 0;
    return true;
  }
  bool mcrGetTime(std::uint32_t& t) override {
    t = 0;
    return true;
  }
};
class Log : public LogSink {
 public:
  void appendLogLine(int, const TeamRecord&) override {}
};

// Eight named teams, a question running: the answer window, or the falling
// price. The fake clock stands still so every tick finds the same state.
struct Console {
  explicit Console(GameType type) : ctx(log, beep) {
    ctx.fixGame(type, "CON");
    for (int i = 0; i < 8; ++i) {
      ctx.teams.setTeamName(i, "Team " + std::to_string(i), false);
      ctx.teams.setTeamButton(i, i + 1, false);
    }
    engine.OnReset();
    engine.OnStart();
    engine.OnRestart();
    clock.now += type == GameType::Brainzion ? 12'340 : 1'010;
    engine.OnTimer(QuestionEngine::kRefreshTimer);  // signal over, window open
    clock.now += 5'000;
  }
  Log log;
  Beep beep;
  AppContext ctx;
  Page page;
  Clock clock;
  Timers timers;
  Random random;
  Sounds sounds;
  Link link;
  std::ostringstream out;
  QuestionEngine engine{ctx, page, timers, clock, random, sounds, beep, link, nullptr, out};
};

void report(benchmark::State& state) {
  // Parts per million of the 10 ms period (0.1 % is 1000 ppm):
  // seconds per iteration / 10 ms * 1e6 = seconds / (1e-8 * iterations).
  state.counters["ppm_of_10ms"] = benchmark::Counter(
      1e-8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Baseline_EmptyLinkCall(benchmark::State& state) {
  Console c(GameType::MultiBrain);
  LinkOps& link = c.link;
  for (auto _ : state) benchmark::DoNotOptimize(link.mcrHasEvents());
  report(state);
}

void BM_Tick(benchmark::State& state) {
  Console c(static_cast<GameType>(state.range(0)));
  for (auto _ : state) {
    c.engine.OnTimer(QuestionEngine::kRefreshTimer);
    c.engine.OnTimer(QuestionEngine::kPollTimer);
  }
  state.SetLabel(state.range(0) == 1 ? "Brainzion auction" : "Multibrain Window60");
  report(state);
}

BENCHMARK(BM_Baseline_EmptyLinkCall);
BENCHMARK(BM_Tick)
    ->Arg(static_cast<int>(GameType::Brainzion))
    ->Arg(static_cast<int>(GameType::MultiBrain));

}  // namespace

BENCHMARK_MAIN();
