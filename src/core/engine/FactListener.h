#pragma once

#include "engine/GameFact.h"
#include "engine/GameSnapshot.h"

namespace buzz {

// Follows the game facts. Each fact comes with the snapshot it has just
// updated, so a listener can redraw from the snapshot alone and use the fact
// for what happened (a sound, a message to a phone). Calls come on the UI
// thread; a listener must not call back into the engine from inside one, and
// may subscribe or leave at any time.
class FactListener {
 public:
  virtual ~FactListener() = default;
  virtual void onFact(const GameFact& fact, const GameSnapshot& now) = 0;
};

}  // namespace buzz
