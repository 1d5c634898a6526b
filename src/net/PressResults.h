#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PressSink.h"
#include "engine/FactListener.h"

namespace buzznet {

// What became of one phone press, as the phone is told.
struct PressOutcome {
  enum class Kind { First, Tie, Late, Locked, FalseStart, NotAllowed, Dropped };
  std::uint64_t tag = 0;
  Kind kind = Kind::Dropped;
  bool won = false;           // Tie: the draw chose this press
  std::string winner;         // Tie, Late: the team that got the question (UTF-8)
  std::int64_t gapTicks = 0;  // Late: 0.1 ms after the press it lost to
  std::string reason;         // NotAllowed: "greyed" or "idle"; Dropped: "rate" or "reset"
};

// Matches the presses a phone source handed to the engine with the press
// order the game facts carry, and says for each what it came to: judged
// (first, tie, false start), behind another team's judged press (late, with
// the gap), or not in the order at all (the lock-out, a greyed team, no
// question). Plain C++: the server feeds it and sends what comes out.
//
// A press is settled by the fact that carries it; one that no fact carries
// (the lock-out took it, its team was greyed, no question ran) by settle()
// once the engine's poll has taken its event (the sink's fate says so), from
// the snapshot: the poll that took it has returned by the time settle() runs
// from the server's own timer. Nothing is settled on a timer: a press still
// held somewhere waits for the engine. Every press given to track() comes out
// of take() exactly once.
class PressResults : public buzz::FactListener {
 public:
  // sink is where the fates come from; not owned, it must outlive this.
  explicit PressResults(PressSink& sink) : sink_(sink) {}

  // A press the server handed to the source, of row.
  void track(std::uint64_t tag, int row);
  // A press the server refused itself (rate limit).
  void drop(std::uint64_t tag, const std::string& reason);
  // Settles taken presses that no fact carried, from the snapshot. Call it
  // outside the engine's poll (the server's tick).
  void settle(const buzz::GameSnapshot& now);
  // Outcomes decided since the last call.
  std::vector<PressOutcome> take();
  bool waiting() const { return !pending_.empty(); }

  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

 private:
  struct Pending {
    int row = -1;
    bool taken = false;  // the engine's poll has it
    buzz::SourcedEvent event;
  };
  void pullFates();
  // Settles what the order decides; with final, also what it leaves open.
  void settleFrom(const buzz::PressOrder& order, const buzz::GameSnapshot& now, bool final);
  bool settleOne(std::uint64_t tag, const Pending& p, const buzz::PressOrder& order,
                 const buzz::GameSnapshot& now, bool final);
  void finish(std::uint64_t tag, PressOutcome outcome);

  PressSink& sink_;
  std::map<std::uint64_t, Pending> pending_;
  // Press-order index of each judged press of the question, and what it was taken as.
  std::map<std::size_t, buzz::PressKind> judgedKinds_;
  std::vector<PressOutcome> done_;
};

// The wire word of an outcome kind: "first", "tie", "late", ...
const char* outcomeWord(PressOutcome::Kind kind);

}  // namespace buzznet
