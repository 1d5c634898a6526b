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
  int blitzQuestion() const override { return st_.BlitzActive ? st_.BlitzQuestion : 0; }
};

}  // namespace buzz
