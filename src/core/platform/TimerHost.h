#pragma once

namespace buzz {

// Timers by id for the console (the front end's ConsoleTimers), with the platform's semantics:
// setTimer (re)starts a periodic timer, replacing one with the same id; a one-shot timer is one
// whose handler kills it.
class TimerHost {
 public:
  virtual ~TimerHost() = default;
  virtual void setTimer(int id, int milliseconds) = 0;
  virtual void killTimer(int id) = 0;
};

}  // namespace buzz
