#pragma once

// The engine's timers and the quiz master's boxes on Qt, for consoles that
// run without a window in the benchmarks and the LAN tests: precise QTimers,
// and boxes held "open" in a nested event loop (as the real ones are) before
// they are answered.

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>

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
    QTimer* const outer = firing_;
    firing_ = timers_[id];
    if (engine_ != nullptr) engine_->OnTimer(id);
    firing_ = outer;
  }
  QuestionEngine*& engine_;
  std::map<int, QTimer*> timers_;
  QTimer* firing_ = nullptr;
  Clock::time_point lastPoll_;
};

// The quiz master's boxes: held open boxMs in a nested loop, then answered.
class HeldBoxes : public GameDialogs {
 public:
  explicit HeldBoxes(QtTimerHost& timers) : timers_(timers) {}
  Verdict askVerdict(const std::string&, const std::string&) override {
    ++verdicts;
    hold();
    return verdict;
  }
  void showWarning(const std::string&, const std::string&) override {
    ++warnings;
    hold();
  }
  void showError(const std::string&, const std::string&) override {
    ++errors;
    hold();
  }
  int boxMs = 300;
  Verdict verdict = Verdict::No;
  int verdicts = 0, warnings = 0, errors = 0;

 private:
  void hold() {
    timers_.freeFiring();
    QEventLoop loop;
    QTimer::singleShot(boxMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QtTimerHost& timers_;
};

}  // namespace buzz::testing
