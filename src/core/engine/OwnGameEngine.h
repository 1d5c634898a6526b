#pragma once

#include <cstdint>

#include "engine/QuestionEngine.h"

namespace buzz {

// The question states of "Своя Игра", numbered as the quiz masters know them.
enum class OwnGameState : std::int32_t {
  Idle = 0,  // question being read; a press is already an answer
  Window5 = 1,
  Judging = 2,
  Pause = 3,
};

// "Своя Игра": single players; a press while the question is read already
// answers it, "Время!" opens a five-second window, and the cost of the
// question (10 to 50, or 20 to 100 doubled; a pack's cell gives its own price)
// is won or lost. A question that
// ends unanswered moves on to the next cost and pauses three seconds.
class OwnGameEngine : public QuestionEngine {
 public:
  explicit OwnGameEngine(const EngineDeps& deps) : QuestionEngine(deps) {}

 protected:
  void startQuestion() override;
  void callTime() override {}
  void resetQuestion() override;
  void quizMasterButton() override;
  std::uint8_t mayAnswerRows() const override { return canAnswerRows(); }
  void judge(int i, std::int32_t price, int d, std::uint32_t e,
             const std::string& reaction) override;
  std::int64_t reactionShown(std::uint32_t e) const override;
  void clockStep(std::uint32_t t, std::uint32_t s) override;
  void unanswered() override;
  void timerFired(int id) override;
  void doubleToggled() override;
  bool packCostTaken(const PackCost& cost) override;
  bool questionOpen() const override;
  Phase phase() const override;
  void verdictGiven(Verdict verdict) override;

 private:
  struct Cost {
    int position;  // of the selected item
    int value;     // points won or lost
  };
  void afterVerdict(int i, int d, OwnGameState s, std::uint32_t e, Cost cost, Verdict verdict);
  // The value box's items from the prices, doubled while ticked.
  void fillCosts();
  // The question is spent: the next cost, after the last a new topic; a
  // pack's next cell sets its own.
  void nextCost();

  // The answer being judged, kept until its verdict comes.
  struct Judging {
    int row = -1;
    int mayAnswer = 0;                        // players who could answer when it came
    OwnGameState state = OwnGameState::Idle;  // the phase it interrupted
    std::uint32_t elapsedMs = 0;
    Cost cost{0, 0};  // as the box stood when the press came
    bool noRisk = false;
  };

  // The costs the box offers before doubling: 10 to 50, or a pack theme's prices.
  std::vector<std::int32_t> prices_{10, 20, 30, 40, 50};
  bool packCosts_ = false;
  bool noRisk_ = false;  // the question on play costs nothing when wrong
  OwnGameState state_ = OwnGameState::Idle;
  Judging judging_;
};

}  // namespace buzz
