#pragma once

#include <QObject>
#include <functional>
#include <map>

#include "platform/TimerHost.h"

class QTimer;
namespace buzz {
class Console;
class ScoreLogError;
}  // namespace buzz

// The game's timers, owned by the application rather than by a page: precise
// QTimers by id that call Console::fireTimer on the UI thread's one event
// loop. Console::start binds them; no window has to exist for them to run.
//
// A score-log error a timer's handler lets out goes to the handler given with
// onLogError (the window shows it in its box); without one it is written to
// the console's diagnostic stream. The timers keep running either way.
class ConsoleTimers : public QObject, public buzz::TimerHost {
  Q_OBJECT
 public:
  using LogErrorHandler = std::function<void(const buzz::ScoreLogError&)>;

  // console must outlive the timers' firing: stopAll() before it goes.
  explicit ConsoleTimers(buzz::Console& console, QObject* parent = nullptr);
  ~ConsoleTimers() override;

  // buzz::TimerHost: setTimer (re)starts the periodic timer id every
  // milliseconds; killTimer stops it (an unknown id is ignored).
  void setTimer(int id, int milliseconds) override;
  void killTimer(int id) override;

  // Stops every timer; a later setTimer starts one again.
  void stopAll();
  // Whether timer id runs, and how often any timer has fired so far.
  bool running(int id) const;
  quint64 fired() const { return fired_; }

  void onLogError(LogErrorHandler handler) { onLogError_ = std::move(handler); }

 private:
  void fire(int id);

  buzz::Console& console_;
  std::map<int, QTimer*> timers_;  // children of this object
  LogErrorHandler onLogError_;
  quint64 fired_ = 0;
};
