#pragma once

// The engine's timers and the quiz master's boxes on Qt, for consoles that
// run without a window in the benchmarks and the LAN tests: precise QTimers,
// and boxes held "open" for a while, the timers running, before they are
// answered through the console as the page's box would.

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "console/Console.h"
#include "engine/GameDialogs.h"
#include "engine/QuestionEngine.h"
#include "platform/TimerHost.h"

namespace buzz::testing {

class QtTimerHost : public QObject, public TimerHost {
 public:
  explicit QtTimerHost(QuestionEngine*& engine) : engine_(engine) {}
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
  double longestPollGapMs = 0;
  std::uint64_t polls = 0;

 private:
  using Clock = std::chrono::steady_clock;
  void fire(int id) {
    if (id == QuestionEngine::kPollTimer) {
      const auto now = Clock::now();
      if (polls++ > 0) {
        const double gap = std::chrono::duration<double, std::milli>(now - lastPoll_).count();
        longestPollGapMs = std::max(longestPollGapMs, gap);
      }
      lastPoll_ = now;
    }
    if (engine_ != nullptr) engine_->OnTimer(id);
  }
  QuestionEngine*& engine_;
  std::map<int, QTimer*> timers_;
  Clock::time_point lastPoll_;
};

// The quiz master's boxes: held open boxMs, then answered, unless another
// screen (a remote) answered first and the console closed the box.
class HeldBoxes : public QObject, public GameDialogs {
 public:
  explicit HeldBoxes(Console& console) : console_(console) {}
  void openVerdict(const fact::VerdictRequested&) override {
    ++verdicts;
    const int box = ++verdictBox_;
    QTimer::singleShot(boxMs, this, [this, box] {
      if (box == verdictBox_) console_.giveVerdict(verdict);
    });
  }
  void closeVerdict() override { ++verdictBox_; }
  void openFalseStart(const std::string&, const std::string&) override {
    ++warnings;
    const int box = ++falseStartBox_;
    QTimer::singleShot(boxMs, this, [this, box] {
      if (box == falseStartBox_) console_.dismissFalseStart();
    });
  }
  void closeFalseStart() override {
    ++falseStartBox_;
    ++warningsClosed;
  }
  void showError(const std::string&, const std::string&) override { ++errors; }
  int boxMs = 300;
  Verdict verdict = Verdict::No;
  int verdicts = 0, warnings = 0, warningsClosed = 0, errors = 0;

 private:
  Console& console_;
  int verdictBox_ = 0;     // counts the verdict boxes opened and closed
  int falseStartBox_ = 0;  // the same for the false-start boxes
};

}  // namespace buzz::testing
