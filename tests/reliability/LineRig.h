#pragma once

// A headless console for the line tests: the shared console rig (question
// engine, team table, score log on disk) with the real Link over the Qt serial
// port as its button source, driven by two 10 ms QTimers as the game page drives
// them. Every box answers Cancel (or OK) after a short while in which the
// timers keep firing, as a real box would. Records the gaps
// between successive ticks, and how long the link's drains take.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "QtPortOpener.h"
#include "console/Console.h"
#include "engine/GameDialogs.h"
#include "engine/GameView.h"
#include "engine/QuestionEngine.h"
#include "link/Link.h"
#include "platform/Beeper.h"
#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "platform/TimerHost.h"
#include "support/ConsoleInternals.h"
#include "support/ConsoleRig.h"

namespace buzz::testing {

// Runs the event loop for ms, the timers firing: a while of the quiz master's.
inline void nestedLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class CancelPage : public QObject, public GameView, public GameDialogs {
 public:
  void openVerdict(const fact::VerdictRequested&) override {
    ++verdicts;
    QTimer::singleShot(boxMs, this, [this] { console->giveVerdict(Verdict::Cancel); });
  }
  void closeVerdict() override {}
  void openFalseStart(const std::string&, const std::string&) override {
    ++warnings;
    QTimer::singleShot(boxMs, this, [this] { console->dismissFalseStart(); });
  }
  void closeFalseStart() override {}
  void showError(const std::string& text, const std::string&) override {
    ++errors;
    lastError = text;
  }

  Console* console = nullptr;  // answers the boxes
  int boxMs = 30;
  int verdicts = 0, warnings = 0, errors = 0;
  std::string lastError;
};

// The page's four timers as QTimers; ticks of the two 10 ms ones are timed.
class QtTimers : public TimerHost {
 public:
  using Clock = std::chrono::steady_clock;
  void bind(QuestionEngine& engine) { engine_ = &engine; }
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
    // The longest handler.
    maxHandler = std::max(
        maxHandler, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - now));
  }
  int lastId_ = -1;
  QuestionEngine* engine_ = nullptr;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  Clock::time_point last_{};
};

// The box as the console sees it, counting the restarts that reach it and
// timing its drains.
class CountingSource : public ButtonSource {
 public:
  explicit CountingSource(Link& link) : link_(link) {}
  SourceDescriptor descriptor() const override { return Link::kDescriptor; }
  bool hasEvents() override { return link_.hasEvents(); }
  void drainInto(std::vector<SourcedEvent>& out) override {
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t before = out.size();
    link_.drainInto(out);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - t0);
    if (took > maxDrain) {
      maxDrain = took;
      maxDrainEvents = out.size() - before;
    }
  }
  bool stop() override { return link_.stop(); }
  bool restart(std::uint16_t& held) override {
    ++restarts;
    return link_.restart(held);
  }
  int restarts = 0;
  std::chrono::milliseconds maxDrain{0};  // the longest drain, reading included
  std::size_t maxDrainEvents = 0;         // and the events it handed out

 private:
  Link& link_;
};

// The real clock and the box's ports, made before the console that runs on
// them.
struct LinePorts {
  SteadyMillisClock steadyClock;
  QtPortOpener boxPorts;
};

// The shared console rig on the real clock, with the box as a Link on a real
// serial port that the rig owns and counts.
struct LineRig : LinePorts, testing::ConsoleRig {
  // The console runs on the keyboard port, so that the box is the Link this
  // rig owns and counts; keyboard emulation sits beside it unused.
  LineRig(GameType type, const std::string& port)
      : testing::ConsoleRig(type, "CON", &boxPorts, nullptr, &steadyClock),
        engine(ConsoleInternals::engine(*console)),
        portName(port) {
    counted =
        static_cast<CountingSource*>(console->addSource(std::make_unique<CountingSource>(link)));
    console->display().subscribe(page);
    page.console = console.get();
    timers.bind(engine);
  }
  // What the game page does when it is first shown.
  void open() {
    link.open(portName, Console::kBaudRate);
    console->start(timers, page);
  }
  // Lets the timers run for ms of real time.
  void run(int ms) { nestedLoop(ms); }

  Link link{steadyClock, &boxPorts};
  CancelPage page;
  QtTimers timers;
  QuestionEngine& engine;
  std::string portName;
  CountingSource* counted = nullptr;
};

}  // namespace buzz::testing
