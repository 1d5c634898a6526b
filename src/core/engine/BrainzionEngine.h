#pragma once

#include "engine/QuestionEngine.h"

namespace buzz {

// "Брейнцион": the question's price falls from 60 while any team that can pay
// may buy it; the buyer pays the price and a right answer earns a point. In
// blitz three questions go to one team, which pays for the first only and
// scores after the third.
class BrainzionEngine : public QuestionEngine {
 public:
  explicit BrainzionEngine(const EngineDeps& deps) : QuestionEngine(deps) {}

 protected:
  void startQuestion() override;
  void callTime() override;
  void resetQuestion() override;
  void quizMasterButton() override {}
  std::uint8_t mayAnswerRows() const override;
  void judge(int i, std::int32_t price, int d, std::uint32_t e,
             const std::string& reaction) override;
  std::int64_t reactionShown(std::uint32_t e) const override;
  void clockStep(std::uint32_t t, std::uint32_t s) override;
  void unanswered() override {}
  void valueChanged() override;
  void doubleToggled() override;
  bool questionOpen() const override { return true; }
  Phase phase() const override;
  int blitzQuestion() const override { return blitzActive_ ? blitzQuestion_ : 0; }
  void verdictGiven(Verdict verdict) override;

 public:
  // "блиц" is on: three questions to one team.
  bool blitzActive() const { return blitzActive_; }

 private:
  // The purchase being judged, kept until its verdict comes.
  struct Judging {
    int row = -1;
    std::int32_t price = 0;
    std::uint32_t elapsedMs = 0;
    bool wasRunning = false;  // the price was falling when the team bought it
  };
  void afterVerdict(int i, std::int32_t price, std::uint32_t e, bool wasRunning, Verdict verdict);

  Judging judging_;

  bool priceFalling_ = false;  // the clock runs the price down
  bool blitzActive_ = false;
  std::int32_t blitzHolder_ = -1;  // row index, -1 while nobody holds it
  std::int32_t blitzQuestion_ = 0;
};

}  // namespace buzz
