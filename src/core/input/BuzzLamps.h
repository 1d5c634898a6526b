#pragma once

#include "engine/FactListener.h"

namespace buzz {

class InputDeviceSource;

// Follows the game facts for the Buzz! lamps: while a team answers, the
// handset bound to its box button lights; every other phase (the reset, the
// next question, the window reopened after a wrong answer) puts them out.
// Subscribe it to Console::facts(); source is not owned and must outlive it.
class BuzzLamps : public FactListener {
 public:
  explicit BuzzLamps(InputDeviceSource& source) : source_(source) {}
  void onFact(const GameFact& fact, const GameSnapshot& now) override;

 private:
  InputDeviceSource& source_;
};

}  // namespace buzz
