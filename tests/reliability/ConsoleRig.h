#pragma once

// A headless console for the line tests: the real Link over the Qt serial
// port, the real question engine, team table and score log, driven by two
// 10 ms QTimers as the game page drives them. Every modal box answers Cancel
// (or OK) after a short nested event loop in which the timers keep firing,
// as a real box would. Records the gaps between successive ticks.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "console/AppContext.h"
#include "platform/Beeper.h"
#include "engine/GamePage.h"
#include "link/Link.h"
#include "QtPortOpener.h"
#include "engine/QuestionEngine.h"
#include "log/ScoreLog.h"
#include "platform/SoundPlayer.h"
#include "platform/StdRandomSource.h"
#include "platform/TimerHost.h"

namespace buzz::reliability {

class SteadyMillis : public MillisClock {
 public:
  std::uint32_t nowMs() override {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

// Runs a nested event loop for ms, like a modal box the quiz master looks at.
inline void nestedLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class CancelPage : public GamePage {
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
  int valueSelection() const override { return selection; }
  void selectValue(int p) override {
    selection = p >= 0 && p < static_cast<int>(items.size()) ? p : -1;
  }
  void deleteFirstValue() override {
    if (!items.empty()) items.erase(items.begin());
    selection = -1;
  }
  void addValue(const std::string& t) override { items.push_back(t); }
  bool doubleChecked() const override { return checked; }
  void setDoubleChecked(bool c) override { checked = c; }
  void focusStartButton() override {}
  void focusRestartButton() override {}
  void setRowEnabled(int, bool) override {}
  Verdict askVerdict(const std::string&, const std::string&) override {
    ++verdicts;
    nestedLoop(boxMs);
    return Verdict::Cancel;
  }
  void showWarning(const std::string&, const std::string&) override {
    ++warnings;
    nestedLoop(boxMs);
  }
  void showError(const std::string& text, const std::string&) override {
    ++errors;
    lastError = text;
    nestedLoop(boxMs);
  }

  std::string digits[3];
  std::vector<std::string> items;
  int selection = 0;
  bool checked = false;
  int boxMs = 30;
  int verdicts = 0, warnings = 0, errors = 0;
  std::string lastError;
};

struct QuietSounds : SoundPlayer {
  void play(const std::string&) override {}
};
struct QuietBeeper : Beeper {
  void beep(BeepKind) override {}
};

// The page's four timers as QTimers; ticks of the two 10 ms ones are timed.
class QtTimers : public TimerHost {
 public:
  using Clock = std::chrono::steady_clock;
  void bind(QuestionEngine* engine) { engine_ = engine; }
  void setTimer(int id, int ms) override {
    auto& t = timers_[id];
    if (!t) {
      t = std::make_unique<QTimer>();
      t->setTimerType(Qt::PreciseTimer);
      QObject::connect(t.get(), &QTimer::timeout, [this, id] { fire(id); });
    }
    t->start(ms);
  }
  void killTimer(int id) override {
    if (auto it = timers_.find(id); it != timers_.end()) it->second->stop();
  }
  void resetGaps() {
    last_ = {};
    maxGap = maxHandler = std::chrono::milliseconds(0);
    gapAfter = gapBefore = -1;
    ticks = 0;
  }

  std::chrono::milliseconds maxGap{0};
  std::chrono::milliseconds maxHandler{0};
  int gapAfter = -1, gapBefore = -1;  // the timers on either side of the longest gap
  long ticks = 0;

 private:
  void fire(int id) {
    const auto now = Clock::now();
    if (id == QuestionEngine::kRefreshTimer || id == QuestionEngine::kPollTimer) {
      if (last_ != Clock::time_point{}) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
        if (gap > maxGap) {
          maxGap = gap;
          gapAfter = lastId_;
          gapBefore = id;
        }
      }
      last_ = now;
      lastId_ = id;
      ++ticks;
    }
    engine_->OnTimer(id);
    // The longest handler, nested boxes included.
    maxHandler = std::max(
        maxHandler, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - now));
  }
  int lastId_ = -1;
  QuestionEngine* engine_ = nullptr;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  Clock::time_point last_{};
};

// The link as the engine sees it, counting the resets that reach the box.
class CountingLink : public LinkOps {
 public:
  explicit CountingLink(Link& link) : link_(link) {}
  bool mcrHasEvents() override { return link_.mcrHasEvents(); }
  std::vector<ButtonEvent> mcrDrainEvents() override {
    const auto t0 = std::chrono::steady_clock::now();
    auto batch = link_.mcrDrainEvents();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - t0);
    if (took > maxDrain) {
      maxDrain = took;
      maxDrainEvents = batch.size();
    }
    return batch;
  }
  bool mcrStop() override { return link_.mcrStop(); }
  bool mcrRestart(std::uint16_t& held) override {
    ++restarts;
    return link_.mcrRestart(held);
  }
  bool mcrGetTime(std::uint32_t& t) override { return link_.mcrGetTime(t); }
  int restarts = 0;
  std::chrono::milliseconds maxDrain{0};  // the longest drain, reading included
  std::size_t maxDrainEvents = 0;         // and the events it handed out

 private:
  Link& link_;
};

struct ConsoleRig {
  ConsoleRig(const std::string& logPath, GameType type, const std::string& port)
      : log(logPath), ctx(log, beeper), link(ctx.events, clock, &opener) {
    ctx.fixGame(type, port);
    page.items = QuestionEngine::valueBoxItems(type);
    engine.prepareDisplays();
    timers.bind(&engine);
  }
  // What the game page does when it is first shown.
  void open() {
    link.mcrOpen(ctx.portName, 57600);
    timers.setTimer(QuestionEngine::kRefreshTimer, QuestionEngine::kPeriodMs);
    timers.setTimer(QuestionEngine::kPollTimer, QuestionEngine::kPeriodMs);
    engine.OnReset();
  }
  // Lets the timers run for ms of real time.
  void run(int ms) { nestedLoop(ms); }

  ScoreLog log;
  QuietBeeper beeper;
  AppContext ctx;
  SteadyMillis clock;
  QtPortOpener opener;
  Link link;
  CountingLink counted{link};
  CancelPage page;
  QtTimers timers;
  StdRandomSource random{7};
  QuietSounds sounds;
  std::ostringstream out;
  QuestionEngine engine{ctx, page, timers, clock, random, sounds, beeper, counted, nullptr, out};
};

}  // namespace buzz::reliability
