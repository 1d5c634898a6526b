// Plays an endless scripted "Своя Игра" through the real core (AppContext,
// QuestionEngine, TeamTable, ScoreLog on a real file), resuming from the log at
// start, so a test can kill it at any moment and look at what survived.
//
//   crashkill_driver game DIR SEED [STEPS [DIE_AT]]
//     Prints "resumed <rows>" after the replay (<rows>: the eight rows as
//     name/button/money/score separated by ';'), then "ack <log line>" for
//     every line whose append has returned. STEPS 0 (default) plays until
//     killed. DIE_AT n: the driver kills itself with SIGKILL once the n-th log
//     line it writes has been synced, before the game record hears of it
//     (the record is told before the "ack", so that line has none).
//   crashkill_driver resume DIR
//     Starts as "game" does, prints "resumed <rows>" and ends.
//   crashkill_driver undo DIR SEED [STEPS]
//     Changes rows, takes changes back and brings them again at random; see
//     playUndo for what it prints.
//   crashkill_driver save DIR SEED [STEPS]
//     Saves two different edited logs (crashkill_texts.h) over DIR/scores.log
//     in turn, the first one first, and prints
//     "saved A" or "saved B" after each save has returned.
//
// Everything it prints goes straight to the descriptor, unbuffered: a line on
// stdout means the operation it reports had returned.

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "crashkill_texts.h"
#include "log/LogLine.h"
#include "log/ScoreLog.h"
#include "platform/FileSystem.h"
#include "support/ConsoleInternals.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/FakeSource.h"
#include "support/FaultyFileSystem.h"

namespace {

using namespace buzz;
using namespace buzz::testing;

void say(const std::string& text) {
  std::string line = text + "\n";
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(1, p, left);
    if (n <= 0) std::_Exit(3);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string rowsOf(const TeamTable& t) {
  std::string s;
  for (int i = 0; i < TeamTable::kRows; ++i) {
    const TeamRecord& r = t.row(i);
    if (i > 0) s += ';';
    s += r.name + "/" + std::to_string(r.button) + "/" + std::to_string(r.money) + "/" +
         std::to_string(r.score);
  }
  return s;
}

const char* const kNames[] = {"Anna", "Boris", "Вера", "Gleb", "Dina",
                              "Ежи",  "Zoya",  "Igor", "Kira", "Lev"};

// playGame with steps -1: only the start.
constexpr long kResumeOnly = -1;

int playGame(const std::string& dir, unsigned seed, long steps, long dieAt) {
  FakeClock clock;
  FakeTimers timers(&clock);
  ScriptedRandom random;
  FakeSounds sounds;
  FakeBeeper beeper;
  FakePage page;
  std::ostringstream out;
  ConsoleSettings settings;
  settings.format = &buzz::FormatCatalog::builtIn(GameType::OwnGame);
  settings.portName = "CON";
  settings.logPath = dir + "/scores.log";
  const std::string recordPath = dir + "/game-record.jsonl";
  // The real console on the real file system: the replay at start, the table,
  // the engine and the synced appends are what a kill must not break.
  FaultyFileSystem files(platformFileSystem());
  if (dieAt > 0) {
    bool logSynced = false;
    long lines = 0;
    files.beforeCall = [&, logSynced, lines](FaultyFileSystem::Op op,
                                             const std::string& path) mutable {
      if (op == FaultyFileSystem::Op::Sync && path == settings.logPath) logSynced = true;
      if (op != FaultyFileSystem::Op::Append || path != recordPath || !logSynced) return;
      logSynced = false;
      if (++lines == dieAt) ::kill(::getpid(), SIGKILL);
    };
  }
  Console console(settings, ConsolePorts{clock, random, sounds, beeper, nullptr, files, out});
  if (console.replayError()) throw *console.replayError();
  say("resumed " + rowsOf(buzz::ConsoleInternals::teams(console)));
  if (steps == kResumeOnly) return 0;
  console.onLineAppended(
      [](int index, const TeamRecord& row) { say("ack " + LogLine::format(index, row)); });
  auto& link = *static_cast<FakeSource*>(console.addSource(std::make_unique<FakeSource>()));
  console.display().subscribe(page);
  console.start(timers, page);
  QuestionEngine& engine = buzz::ConsoleInternals::engine(console);
  TeamTable& teams = buzz::ConsoleInternals::teams(console);

  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto run = [&](std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += QuestionEngine::kPeriodMs) {
      clock.now += QuestionEngine::kPeriodMs;
      for (int id : {QuestionEngine::kPauseTimer, QuestionEngine::kDelayTimer}) {
        auto it = timers.due.find(id);
        if (it != timers.due.end() && static_cast<std::int32_t>(clock.now - it->second) >= 0) {
          engine.OnTimer(id);
        }
      }
      engine.OnTimer(QuestionEngine::kRefreshTimer);
      engine.OnTimer(QuestionEngine::kPollTimer);
      page.answerBoxes(console);
    }
  };

  // A fresh log: register the players first, as the quiz master would.
  for (int i = 0; i < TeamTable::kRows; ++i) {
    if (!teams.row(i).named()) {
      teams.setTeamName(i, kNames[i], true);
      teams.setTeamButton(i, i + 1, true);
    }
  }

  for (long step = 0; steps == 0 || step < steps; ++step) {
    const int r = pick(100);
    if (r < 8) {
      teams.setTeamName(pick(8), kNames[pick(10)], true);
    } else if (r < 16) {
      teams.setTeamButton(pick(8), pick(9), true);  // 0 takes the button away
    } else if (r < 18) {
      teams.resetScores(teams.startingCapital());
    } else {
      // A question: someone presses, the quiz master judges.
      engine.OnStart();
      const Verdict v = pick(3) == 0 ? Verdict::No : Verdict::Yes;
      page.verdicts.clear();
      page.verdicts.push_back(v);
      link.pending.push_back({MCR_EV_KEY, buttonMask(1 + pick(8)), clock.now * 10u});
      run(10);
      run(9000);  // the window runs out and the pause ends
    }
  }
  return 0;
}

// Changes, undos and redos at random through the console, on the real file
// system. Prints "resumed <rows> <undo> <redo>" after its start, then for each
// operation "op change|undo|redo" before it and "state <rows> <undo> <redo>"
// once it has returned.
int playUndo(const std::string& dir, unsigned seed, long steps) {
  FakeClock clock;
  ScriptedRandom random;
  FakeSounds sounds;
  FakeBeeper beeper;
  std::ostringstream out;
  ConsoleSettings settings;
  settings.format = &buzz::FormatCatalog::builtIn(GameType::MultiBrain);
  settings.portName = "CON";
  settings.logPath = dir + "/scores.log";
  Console console(settings,
                  ConsolePorts{clock, random, sounds, beeper, nullptr, platformFileSystem(), out});
  if (console.replayError()) throw *console.replayError();
  TeamTable& teams = buzz::ConsoleInternals::teams(console);
  const auto state = [&] {
    return rowsOf(teams) + " " + std::to_string(console.history().undoSteps()) + " " +
           std::to_string(console.history().redoSteps());
  };
  say("resumed " + state());

  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (long step = 0; steps == 0 || step < steps; ++step) {
    const int r = pick(100);
    if (r < 30 && console.canUndo()) {
      say("op undo");
      console.undo();
    } else if (r < 50 && console.canRedo()) {
      say("op redo");
      console.redo();
    } else {
      say("op change");
      const int row = pick(4);
      if (pick(4) == 0) {
        teams.setTeamName(row, kNames[pick(10)], true);
      } else {
        // A verdict: money and score, one change.
        const TeamTable::Change verdict(teams);
        teams.setTeamMoney(row, teams.row(row).money - pick(60), true);
        teams.setTeamScore(row, teams.row(row).score + 1 + pick(3), true);
      }
    }
    say("state " + state());
  }
  return 0;
}

int playSaves(const std::string& dir, long steps) {
  ScoreLog log(dir + "/scores.log", platformFileSystem());
  const std::string a = testing::editedLog('A', testing::kEditedLinesA);
  const std::string b = testing::editedLog('B', testing::kEditedLinesB);
  for (long step = 0; steps == 0 || step < steps; ++step) {
    const bool first = step % 2 == 0;
    log.saveText(first ? a : b);
    say(first ? "saved A" : "saved B");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc < 4 && std::string(argv[1]) != "resume")) {
    std::fprintf(stderr, "usage: %s game|save|undo DIR SEED [STEPS [DIE_AT]] | resume DIR\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 0;
  const long steps = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 0;
  const long dieAt = argc > 5 ? std::strtol(argv[5], nullptr, 10) : 0;
  try {
    if (mode == "game") return playGame(dir, seed, steps < 0 ? 0 : steps, dieAt);
    if (mode == "resume") return playGame(dir, 0, kResumeOnly, 0);
    if (mode == "save") return playSaves(dir, steps);
    if (mode == "undo") return playUndo(dir, seed, steps);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "driver: %s\n", e.what());
    return 1;
  }
  return 2;
}
