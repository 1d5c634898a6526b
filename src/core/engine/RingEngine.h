#pragma once

#include <cstdint>

#include "engine/QuestionEngine.h"

namespace buzz {

// Question states, numbered as the score sheets and the quiz masters know them.
enum class BrainRingState : std::int32_t {
  Idle = 0,
  Announced = 1,
  Delay = 2,
  Signal60 = 3,
  Signal20 = 4,
  Window60 = 5,
  Window20 = 6,
  Judging = 7,
};

enum class MultiBrainState : std::int32_t {
  Idle = 0,
  Announced = 1,
  Signal60 = 2,
  Signal20 = 3,
  Window20 = 4,
  Window60 = 5,
  Judging = 6,
};

// What tells "Брейн-Ринг" and "Мультибрейн" apart; everything else of the
// Brain-Ring cycle they share.
struct BrainRingRules {
  using State = BrainRingState;
  // "Время!" starts a random delay of 200..699 ms before the signal, and the
  // last team that may still answer cannot start falsely.
  static constexpr bool kRandomDelay = true;
  static constexpr int kStatusHeight = 44;
};

struct MultiBrainRules {
  using State = MultiBrainState;
  static constexpr bool kRandomDelay = false;
  static constexpr int kStatusHeight = 72;
};

// The Brain-Ring cycle: the question is announced, time is called, a signal
// sounds and a 60 second window runs; a press before the signal is a false
// start, a wrong answer gives the others a 20 second window, a right one wins
// the stake of 1 to 3 points.
template <typename Rules>
class RingEngine : public QuestionEngine {
 public:
  using State = typename Rules::State;
  explicit RingEngine(const EngineDeps& deps) : QuestionEngine(deps) {}

  // Sets the state and does what entering it does: the delay timer, or the
  // one-second signal of a 60 or 20 second window.
  void enterPhase(State state);

 protected:
  void startQuestion() override;
  void callTime() override;
  void resetQuestion() override;
  void quizMasterButton() override;
  std::uint8_t mayAnswerRows() const override { return canAnswerRows(); }
  void judge(int i, std::int32_t price, int d, std::uint32_t e,
             const std::string& reaction) override;
  std::int64_t reactionShown(std::uint32_t e) const override;
  void clockStep(std::uint32_t t, std::uint32_t s) override;
  void unanswered() override;
  void timerFired(int id) override;
  bool questionOpen() const override;
  Phase phase() const override;
  int statusHeight() const override { return Rules::kStatusHeight; }
  void verdictGiven(Verdict verdict) override;
  void falseStartClosed() override;

 private:
  State& state() { return state_; }
  State state() const { return state_; }
  void falseStart(int i, int d, State s);
  void afterFalseStart(int d, State s);
  void answer(int i, int d, State s, std::uint32_t e, const std::string& reaction);
  void afterVerdict(int i, int d, State s, std::uint32_t e, Verdict verdict);

  // The press being judged, kept until its verdict or its box's OK comes.
  struct Judging {
    int row = -1;
    int mayAnswer = 0;          // teams that could answer when it came
    State state = State::Idle;  // the phase it interrupted
    std::uint32_t elapsedMs = 0;
  };

  State state_ = State::Idle;
  Judging judging_;
};

extern template class RingEngine<BrainRingRules>;
extern template class RingEngine<MultiBrainRules>;
using BrainRingEngine = RingEngine<BrainRingRules>;
using MultiBrainEngine = RingEngine<MultiBrainRules>;

}  // namespace buzz
