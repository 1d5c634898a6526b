#pragma once

// A whole console on fakes, for driving the question engine through whole
// questions on a fake clock: the real Console with its team table, engine,
// display and facts; a fake page that records what it was shown and answers
// the boxes from a script; a fake button source; the score log in memory,
// reached through a FaultyFileSystem (`disk`) a test can fail or watch.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "engine/FactListener.h"
#include "log/LogLine.h"
#include "support/ConsoleInternals.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/FakeSource.h"
#include "support/FaultyFileSystem.h"
#include "support/MemoryFileSystem.h"
#include "teams/PresentationHooks.h"

namespace buzz::testing {

class FakePresentation : public PresentationHooks {
 public:
  int focusedButtonListRow() const override { return focused; }
  void focusButtonList(int row) override { focused = row; }
  void OnPresentation() override {
    ++ended;
    if (table) table->setPresentationMode(false);
  }
  int focused = -1;
  int ended = 0;
  TeamTable* table = nullptr;
};

// The score log as the rig sees it: every line whose append returned
// ("index|name|button|money|score", names in Windows-1251), and a switch that
// makes the log's appends fail from a given count on, as a log that cannot be
// opened does.
struct RigLog {
  std::vector<std::string> lines;
  int failFrom = -1;  // the append that finds this many lines written fails
  int failures = 0;
};

// The signal as the hall hears it: when the last one sounded (fake clock) and
// for which window, and the window a wrong answer opens.
struct SignalWatch : FactListener {
  void onFact(const GameFact& f, const GameSnapshot&) override {
    if (const auto* s = std::get_if<fact::Signal>(&f)) {
      heard = true;
      at = clock->now;
      window = s->seconds;
    } else if (const auto* v = std::get_if<fact::VerdictGiven>(&f)) {
      if (v->verdict == Verdict::No) window = 20;
    } else if (std::holds_alternative<fact::QuestionStarted>(f)) {
      heard = false;
      window = 60;
    }
  }
  const FakeClock* clock = nullptr;
  bool heard = false;
  std::uint32_t at = 0;
  int window = 60;
};

// A whole console around one engine: fresh per test.
struct Rig {
  explicit Rig(GameType type) : Rig(type, "CON") {}
  Rig(GameType type, const std::string& port) : Rig(settingsFor(type, port)) {}
  // texts: the engine's words; null, the Russian defaults.
  explicit Rig(const ConsoleSettings& settings, const GameTexts* texts = nullptr)
      : Rig(settings, MemoryFileSystem{}, texts) {}
  // A console started on the files a console before it left (a restart, or
  // a kill: a copy of its files taken at that moment).
  Rig(const ConsoleSettings& settings, const MemoryFileSystem& left,
      const GameTexts* texts = nullptr)
      : files(left),
        console(settings,
                ConsolePorts{clock, random, snd, beeper, nullptr, disk, out, texts, &wall}),
        ctx(buzz::ConsoleInternals::context(console)),
        engine(buzz::ConsoleInternals::engine(console)),
        link(*static_cast<FakeSource*>(console.addSource(std::make_unique<FakeSource>()))) {
    files.failAppend = [this](const std::string& path) {
      // The log alone: its journal and the game record are other files.
      if (path != console.log().path()) return false;
      if (log.failFrom < 0 || static_cast<int>(log.lines.size()) < log.failFrom) return false;
      ++log.failures;
      return true;
    };
    console.onLineAppended(
        [this](int index, const TeamRecord& r) { log.lines.push_back(LogLine::format(index, r)); });
    timers.clock = &clock;
    heardSignal.clock = &clock;
    console.facts().subscribe(heardSignal);
    presentation.table = &ctx.teams;
    engine.setPresentationHooks(&presentation);
    console.display().subscribe(page);
    console.display().syncTo(page);
    console.start(timers, page);
    // The two 10 ms timers are step()'s own; due times are for the one-shots.
    timers.due.erase(QuestionEngine::kRefreshTimer);
    timers.due.erase(QuestionEngine::kPollTimer);
    page.digitCalls.clear();
    out.str("");
  }

  // A number no built-in format has keeps the default format, for the
  // caller to replace with its own (settings.format).
  static ConsoleSettings settingsFor(GameType type, const std::string& port) {
    ConsoleSettings s;
    if (const GameFormat* f = FormatCatalog::builtIn().find(type)) s.format = f;
    s.portName = port;
    s.logPath = "scores.log";
    return s;
  }

  // Names row i (Windows-1251 bytes) and gives it a button, without log lines.
  void team(int i, const std::string& name, int button, int money = 200, int score = 0) {
    ctx.teams.setTeamName(i, name, false);
    ctx.teams.setTeamButton(i, button, false);
    ctx.teams.mutableRow(i).money = money;
    ctx.teams.mutableRow(i).score = score;
  }

  // A press of the buttons in mask, stamped with the box clock (0.1 ms ticks).
  void press(std::uint16_t mask) { link.pending.push_back({MCR_EV_KEY, mask, boxTime()}); }
  void pressButton(int button) { press(buttonMask(button)); }
  std::uint32_t boxTime() const { return clock.now * 10u; }

  // Runs the page's timers for ms milliseconds in 10 ms steps: one-shot timers
  // when due, then the refresh and the poll.
  void run(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += QuestionEngine::kPeriodMs) step();
  }
  void step() {
    clock.now += QuestionEngine::kPeriodMs;
    for (int id : {QuestionEngine::kPauseTimer, QuestionEngine::kDelayTimer}) {
      auto it = timers.due.find(id);
      if (it != timers.due.end() && static_cast<std::int32_t>(clock.now - it->second) >= 0) {
        engine.OnTimer(id);
      }
    }
    engine.OnTimer(QuestionEngine::kRefreshTimer);
    engine.OnTimer(QuestionEngine::kPollTimer);
    settle();
  }
  // A press handled by the next poll (no time passes).
  void pressNow(int button) {
    pressButton(button);
    engine.OnTimer(QuestionEngine::kPollTimer);
    settle();
  }
  // The quiz master answers the boxes that are open (FakePage::answerBoxes).
  void settle() { page.answerBoxes(console); }
  // The quiz master's own clicks on the question-value box and the checkbox.
  void choose(int position) { console.chooseValue(position); }
  void tick(bool checked) { console.toggleDouble(checked); }

  // The game as the hall's screens see it.
  const GameSnapshot& hall() { return console.facts().snapshot(); }
  Phase phase() { return hall().phase; }
  // The hall sees a verdict or false-start box open.
  bool boxOpen() { return phase() == Phase::FalseStart || phase() == Phase::Answering; }
  const TeamRecord& row(int i) const { return ctx.teams.row(i); }
  const std::vector<std::string>& sounds() const { return snd.played; }

  RigLog log;
  FakeBeeper beeper;
  FakePage page;
  FakeClock clock;
  FakeTimers timers;
  ScriptedRandom random;
  FakeSounds snd;
  FakePresentation presentation;
  SignalWatch heardSignal;
  MemoryFileSystem files;
  // The console's file system: files, with every call countable (a kill
  // between two of them is a copy of files taken before the second).
  FaultyFileSystem disk{files};
  std::ostringstream out;
  FakeWallClock wall;
  Console console;
  AppContext& ctx;
  QuestionEngine& engine;
  FakeSource& link;
};

}  // namespace buzz::testing
