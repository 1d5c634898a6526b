#pragma once

#include <vector>

#include "engine/FactListener.h"
#include "engine/FactStream.h"
#include "engine/GameFact.h"
#include "engine/GameSnapshot.h"
#include "engine/GameType.h"
#include "engine/GameView.h"

namespace buzz {

// The stream of game facts that any screen of the hall can follow, and the
// snapshot they add up to: the publishing side of FactStream. The console
// owns it and its engine and team table emit; screens get the FactStream.
//
// It also follows the game display as a view, for the one thing the engine
// does not tell as a fact: the question-value box and its checkbox (Stake).
class GameFacts final : public FactStream, public GameView {
 public:
  // format must outlive the facts.
  explicit GameFacts(const GameFormat& format);

  void subscribe(FactListener& listener) override;
  void unsubscribe(FactListener& listener) override;

  // Numbers the fact, applies it to the snapshot, then tells every listener.
  void publish(const GameFact& fact);
  // As publish, but from inside a listener's onFact: once the fact being told
  // has reached every listener, so each sees the facts in their numbers' order.
  void publishWhenDone(const GameFact& fact);
  // The number the next fact published will get: a request's id.
  std::uint64_t nextSequence() const { return snap_.sequence + 1; }
  const GameSnapshot& snapshot() const override { return snap_; }

  // GameView: the value box.
  void setValueItems(const std::vector<std::string>& items) override;
  void selectValue(int position) override;
  void setDoubleChecked(bool checked) override;

 private:
  void apply(const GameFact& fact);
  void emitStake();

  GameSnapshot snap_;
  // Null entries are listeners that left during a fact, swept after it.
  std::vector<FactListener*> listeners_;
  int publishing_ = 0;
  bool sweep_ = false;
  std::vector<GameFact> later_;  // publishWhenDone's, in order
  std::vector<std::string> items_;
  int selection_ = -1;
  bool doubled_ = false;
};

}  // namespace buzz
