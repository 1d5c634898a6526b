#pragma once

// A format the console does not ship, plugged in the way a new one is: one
// engine subclass with its rules and one descriptor added to a catalog.

#include <memory>
#include <string>

#include "console/AppContext.h"
#include "engine/GameDisplay.h"
#include "engine/GameFormat.h"
#include "engine/QuestionEngine.h"
#include "teams/TeamTable.h"

namespace buzz::testing {

// "Первый": the first team to press after the start scores a point, no verdict asked.
class FirstPressEngine : public QuestionEngine {
 public:
  explicit FirstPressEngine(const EngineDeps& deps) : QuestionEngine(deps) {}

 protected:
  void startQuestion() override {
    open_ = true;
    display_.showText(PageLabel::Status, "Жми!");
  }
  void callTime() override {}
  void resetQuestion() override {
    open_ = false;
    clearAnswerDisplay();
  }
  void quizMasterButton() override {}
  std::uint8_t mayAnswerRows() const override { return open_ ? canAnswerRows() : 0; }
  void judge(int i, std::int32_t /*price*/, int /*d*/, std::uint32_t /*e*/,
             const std::string& /*reaction*/) override {
    announcePress(i, PressKind::Answer);
    playTeamSound(i);
    open_ = false;
    display_.showText(PageLabel::AnsweringTeam, nameOf(i));
    ctx_.teams.setTeamScore(i, ctx_.teams.row(i).score + 1, true);
  }
  std::int64_t reactionShown(std::uint32_t /*e*/) const override { return -1; }
  void clockStep(std::uint32_t /*t*/, std::uint32_t /*s*/) override {}
  void unanswered() override {}
  bool questionOpen() const override { return open_; }
  Phase phase() const override { return open_ ? Phase::Question : Phase::Idle; }

 private:
  bool open_ = false;
};

inline const GameFormat kFirstPress{
    .type = static_cast<GameType>(7),
    .key = "firstpress",
    .name = "Первый",
    .englishName = "First press",
    .teamCount = 3,
    .buttonCount = 3,
    .valueItems = {"1"},
    .participants = true,
    .pressSound = "gong",
    .words = {.start = "Жми"},
    .makeEngine = [](const EngineDeps& deps) -> std::unique_ptr<QuestionEngine> {
      return std::make_unique<FirstPressEngine>(deps);
    },
};

// The built-in formats and the one above: its one registration.
inline FormatCatalog catalogWithFirstPress() {
  FormatCatalog c = FormatCatalog::builtIn();
  c.add(kFirstPress);
  return c;
}

}  // namespace buzz::testing
