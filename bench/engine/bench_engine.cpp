// One 10 ms tick of the question engine: clockTick, enableTeamRows and a poll
// that finds nothing, beside the tick period. The baseline is the poll's one
// question to an idle source, so the ratio shows what the tick adds on top.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "console/Console.h"
#include "support/ConsoleInternals.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/FakeSource.h"
#include "support/MemoryFileSystem.h"

namespace {

using namespace buzz;
using namespace buzz::testing;

// The whole console on fakes: eight named teams and a question running, the
// answer window or the falling price. The fake clock stands still so every
// tick finds the same state.
struct Rig {
  explicit Rig(GameType type)
      : console(settings(type), ConsolePorts{clock, random, sounds, beep, nullptr, files, out}) {
    console.display().subscribe(page);
    console.start(timers, page);
    TeamTable& teams = buzz::ConsoleInternals::teams(console);
    for (int i = 0; i < 8; ++i) {
      teams.setTeamName(i, "Team " + std::to_string(i), false);
      teams.setTeamButton(i, i + 1, false);
    }
    QuestionEngine& engine = buzz::ConsoleInternals::engine(console);
    engine.OnReset();
    engine.OnStart();
    engine.OnRestart();
    clock.now += type == GameType::Brainzion ? 12'340 : 1'010;
    engine.OnTimer(QuestionEngine::kRefreshTimer);  // signal over, window open
    clock.now += 5'000;
  }
  static ConsoleSettings settings(GameType type) {
    ConsoleSettings s;
    s.format = &buzz::FormatCatalog::builtIn(type);
    return s;
  }
  FakeBeeper beep;
  FakePage page;
  FakeClock clock{100'000};
  FakeTimers timers{&clock};
  ScriptedRandom random;
  FakeSounds sounds;
  MemoryFileSystem files;
  std::ostringstream out;
  Console console;
};

void report(benchmark::State& state) {
  // Parts per million of the 10 ms period (0.1 % is 1000 ppm):
  // seconds per iteration / 10 ms * 1e6 = seconds / (1e-8 * iterations).
  state.counters["ppm_of_10ms"] = benchmark::Counter(
      1e-8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The poll's one question to an idle source, as a bare virtual call.
void BM_Baseline_EmptySourceCall(benchmark::State& state) {
  FakeSource idle;
  ButtonSource& source = idle;
  for (auto _ : state) benchmark::DoNotOptimize(source.hasEvents());
  report(state);
}

void BM_Tick(benchmark::State& state) {
  Rig c(static_cast<GameType>(state.range(0)));
  QuestionEngine& engine = buzz::ConsoleInternals::engine(c.console);
  for (auto _ : state) {
    engine.OnTimer(QuestionEngine::kRefreshTimer);
    engine.OnTimer(QuestionEngine::kPollTimer);
  }
  state.SetLabel(state.range(0) == 1 ? "Brainzion auction" : "Multibrain Window60");
  report(state);
}

BENCHMARK(BM_Baseline_EmptySourceCall);
BENCHMARK(BM_Tick)
    ->Arg(static_cast<int>(GameType::Brainzion))
    ->Arg(static_cast<int>(GameType::MultiBrain));

}  // namespace

BENCHMARK_MAIN();
