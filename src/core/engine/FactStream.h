#pragma once

#include <cstdint>

#include "engine/FactListener.h"
#include "engine/GameSnapshot.h"

namespace buzz {

// The game facts as a screen or a transport sees them: it may follow them and
// read the snapshot, never publish. Only the console (its engine and team
// table) publishes, through GameFacts.
//
// Every fact is numbered: GameSnapshot::sequence is the number of the fact
// that last updated it, 1 for the first and one more for each after. A
// client that was told fact n and next hears of one past n + 1 (a phone
// that reconnects, a relay that dropped frames) missed some: it redraws from
// the snapshot and knows it did.
class FactStream {
 public:
  // listener is not owned and must unsubscribe before it is destroyed; it may
  // subscribe or leave at any time, also from inside a fact. Subscribing
  // twice adds it once.
  virtual void subscribe(FactListener& listener) = 0;
  virtual void unsubscribe(FactListener& listener) = 0;
  // The game as the facts so far put it.
  virtual const GameSnapshot& snapshot() const = 0;

 protected:
  ~FactStream() = default;
};

}  // namespace buzz
