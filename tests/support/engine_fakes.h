#pragma once

// Fakes and a rig for driving the question engine through whole questions on a
// fake clock. The page records what it was told to show and can run ticks,
// polls and presses while one of its modal boxes is "open".

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/AppContext.h"
#include "platform/Beeper.h"
#include "engine/GamePage.h"
#include "link/LinkOps.h"
#include "log/LogSink.h"
#include "platform/MillisClock.h"
#include "teams/PresentationHooks.h"
#include "engine/QuestionEngine.h"
#include "platform/RandomSource.h"
#include "log/ScoreLogError.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerHost.h"

namespace buzz::testing {

struct Box {
  enum Kind { Verdict, Warning, Error } kind;
  std::string text;
  std::string caption;
};

class FakePage : public GamePage {
 public:
  void showText(PageLabel label, const std::string& text) override { labels[idx(label)] = text; }
  void setTextColour(PageLabel label, Rgb colour) override { colours[idx(label)] = colour; }
  void setCharHeight(PageLabel label, int pixels) override { heights[idx(label)] = pixels; }
  void bringStatusToTop() override { ++statusRaised; }

  void showDigitText(ClockDigit digit, const std::string& text) override {
    digits[idx(digit)] = text;
    digitCalls.push_back(digit);
  }
  std::string digitText(ClockDigit digit) const override { return digits[idx(digit)]; }
  void setDigitColour(ClockDigit digit, Rgb colour) override {
    digitColours[idx(digit)] = colour;
    ++colourWrites;
  }
  void setSingleDigitVisible(bool visible) override { singleVisible = visible; }

  int valueSelection() const override { return selection; }
  void selectValue(int position) override {
    selection = position >= 0 && position < static_cast<int>(items.size()) ? position : -1;
  }
  void deleteFirstValue() override {
    if (!items.empty()) items.erase(items.begin());
    selection = -1;
  }
  void addValue(const std::string& text) override { items.push_back(text); }

  bool doubleChecked() const override { return checked; }
  void setDoubleChecked(bool c) override { checked = c; }

  void focusStartButton() override { focus = "start"; }
  void focusRestartButton() override { focus = "restart"; }

  void setRowEnabled(int row, bool enabled) override { rowEnabled[row] = enabled; }

  buzz::Verdict askVerdict(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Verdict, text, caption});
    whileOpen();
    if (verdicts.empty()) return buzz::Verdict::Cancel;  // closing the box
    const buzz::Verdict v = verdicts.front();
    verdicts.pop_front();
    return v;
  }
  void showWarning(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Warning, text, caption});
    whileOpen();
  }
  void showError(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Error, text, caption});
    whileOpen();
  }

  std::string status() const { return labels[0]; }
  std::string team() const { return labels[1]; }
  // What the clock reads, as the quiz master sees it: "" when blank.
  std::string clock() const {
    if (!digits[0].empty() || !digits[1].empty()) return digits[0] + digits[1];
    return singleVisible ? digits[2] : "";
  }
  std::optional<Rgb> clockColour() const { return digitColours[2]; }

  std::string labels[2];
  std::optional<Rgb> colours[2];
  int heights[2] = {0, 0};
  int statusRaised = 0;
  std::string digits[3] = {"60", "60", "60"};  // template texts before the first display
  std::optional<Rgb> digitColours[3];
  bool singleVisible = true;
  std::vector<ClockDigit> digitCalls;  // every ShowText on a digit, in order
  int colourWrites = 0;
  std::vector<std::string> items;
  int selection = -1;
  bool checked = false;
  std::string focus;
  bool rowEnabled[8] = {};
  std::deque<buzz::Verdict> verdicts;
  std::vector<Box> boxes;
  // Runs while a box is open: the nested event loop of the real page.
  std::function<void()> onBox;

 private:
  static int idx(PageLabel l) { return l == PageLabel::Status ? 0 : 1; }
  static int idx(ClockDigit d) { return static_cast<int>(d); }
  void whileOpen() {
    if (!onBox) return;
    // Boxes opened inside the nested loop do not run it again.
    auto once = std::move(onBox);
    onBox = nullptr;
    once();
  }
};

class FakeClock : public MillisClock {
 public:
  std::uint32_t nowMs() override { return now; }
  std::uint32_t now = 1'000'000;
};

class FakeTimers : public TimerHost {
 public:
  void setTimer(int id, int ms) override {
    due[id] = clock->now + static_cast<std::uint32_t>(ms);
    periods[id] = ms;
  }
  void killTimer(int id) override { due.erase(id); }
  FakeClock* clock = nullptr;
  std::map<int, std::uint32_t> due;
  std::map<int, int> periods;  // last period asked for, by id
};

// Returns scripted values (modulo n), then 0.
class ScriptedRandom : public RandomSource {
 public:
  std::uint32_t below(std::uint32_t n) override {
    lastN = n;
    ++draws;
    if (script.empty()) return 0;
    const std::uint32_t v = script.front();
    script.pop_front();
    return v % n;
  }
  std::deque<std::uint32_t> script;
  std::uint32_t lastN = 0;
  int draws = 0;
};

class FakeSounds : public SoundPlayer {
 public:
  void play(const std::string& f) override { played.push_back(f); }
  std::vector<std::string> played;
};

class FakeBeeper : public Beeper {
 public:
  void beep(BeepKind k) override { beeps.push_back(k); }
  std::vector<BeepKind> beeps;
};

class FakeLink : public LinkOps {
 public:
  bool mcrHasEvents() override { return !pending.empty(); }
  std::vector<ButtonEvent> mcrDrainEvents() override {
    std::vector<ButtonEvent> out(pending.begin(), pending.end());
    pending.clear();
    ++drains;
    return out;
  }
  bool mcrStop() override {
    ++stops;
    pending.clear();
    return stopOk;
  }
  bool mcrRestart(std::uint16_t& held) override {
    ++restarts;
    if (restartOk) held = heldMask;
    return restartOk;
  }
  bool mcrGetTime(std::uint32_t& t) override {
    t = 0;
    return true;
  }
  std::deque<ButtonEvent> pending;
  int drains = 0, stops = 0, restarts = 0;
  bool stopOk = false;  // keyboard mode's stop never hears back
  bool restartOk = true;
  std::uint16_t heldMask = 0;
};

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

// Records "index|name|button|money|score" per appended line; can be made to fail.
class RecordingLog : public LogSink {
 public:
  void appendLogLine(int index, const TeamRecord& r) override {
    if (failFrom >= 0 && static_cast<int>(lines.size()) >= failFrom) {
      ++failures;
      throw ScoreLogError("scores.log", "Permission denied");
    }
    lines.push_back(std::to_string(index) + "|" + r.name + "|" + std::to_string(r.button) + "|" +
                    std::to_string(r.money) + "|" + std::to_string(r.score));
  }
  std::vector<std::string> lines;
  int failFrom = -1;  // the append that finds this many lines written throws
  int failures = 0;
};

// A whole console around one engine: fresh per test.
struct Rig {
  explicit Rig(GameType type) : ctx(log, beeper) {
    ctx.fixGame(type, "CON");
    timers.clock = &clock;
    presentation.table = &ctx.teams;
    page.items = QuestionEngine::valueBoxItems(type);
    page.selection = 0;
    if (type == GameType::Brainzion || type == GameType::OwnGame) page.checked = false;
    engine.prepareDisplays();
    engine.OnReset();
    out.str("");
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
  }
  // A press handled by the next poll (no time passes).
  void pressNow(int button) {
    pressButton(button);
    engine.OnTimer(QuestionEngine::kPollTimer);
  }

  const TeamRecord& row(int i) const { return ctx.teams.row(i); }
  EngineState& st() { return ctx.engine; }
  const std::vector<std::string>& sounds() const { return snd.played; }

  RecordingLog log;
  FakeBeeper beeper;
  AppContext ctx;
  FakePage page;
  FakeClock clock;
  FakeTimers timers;
  ScriptedRandom random;
  FakeSounds snd;
  FakeLink link;
  FakePresentation presentation;
  std::ostringstream out;
  QuestionEngine engine{ctx, page, timers, clock, random, snd, beeper, link, &presentation, out};
};

}  // namespace buzz::testing
