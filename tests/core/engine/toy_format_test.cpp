// A format the console does not ship, plugged in the way a new one is: one
// engine subclass with its rules and one descriptor added to a catalog. The
// console, its hall and its log run it with nothing else changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameDisplay.h"
#include "engine/GameFormat.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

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

const GameFormat kFirstPress{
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

struct ToyRig {
  static ConsoleSettings settings(const FormatCatalog& catalog) {
    ConsoleSettings s = Rig::settingsFor(GameType::MultiBrain, "CON");
    s.format = catalog.find("firstpress");
    return s;
  }
  FormatCatalog catalog = withToy();
  Rig rig{settings(catalog)};

  static FormatCatalog withToy() {
    FormatCatalog c = FormatCatalog::builtIn();
    c.add(kFirstPress);  // the one registration
    return c;
  }
};

TEST(ToyFormat, TheConsoleRunsAFormatFromItsDescriptor) {
  ToyRig toy;
  Rig& rig = toy.rig;
  const GameSnapshot& hall = rig.console.facts().snapshot();
  EXPECT_EQ(&rig.console.format(), &kFirstPress);
  EXPECT_EQ(hall.game().name, "Первый");
  EXPECT_EQ(hall.teamCount, 3);
  EXPECT_EQ(rig.page.items, std::vector<std::string>{"1"});

  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.console.startQuestion();
  EXPECT_EQ(rig.page.status(), "Жми!");
  EXPECT_EQ(hall.phase, Phase::Question);

  rig.pressButton(2);
  rig.run(20);
  EXPECT_EQ(hall.phase, Phase::Idle);
  EXPECT_EQ(rig.page.team(), "B");
  EXPECT_EQ(hall.teams[1].score, 1);
  ASSERT_FALSE(rig.log.lines.empty());
  EXPECT_EQ(rig.log.lines.back(), "1|B|2|200|1");
  ASSERT_FALSE(rig.sounds().empty());
  EXPECT_EQ(rig.sounds().back(), "gong1.wav");
  // A press after the point goes nowhere: the question is closed.
  rig.pressButton(1);
  rig.run(20);
  EXPECT_EQ(hall.teams[0].score, 0);
}

TEST(ToyFormat, TheCatalogFindsEveryFormatByNumberAndKey) {
  const FormatCatalog catalog = ToyRig::withToy();
  ASSERT_EQ(catalog.all().size(), 5u);
  EXPECT_EQ(catalog.find(static_cast<GameType>(7)), &kFirstPress);
  EXPECT_EQ(catalog.find("firstpress"), &kFirstPress);
  EXPECT_EQ(catalog.find(GameType::OwnGame)->name, "Своя Игра");
  EXPECT_EQ(catalog.find("nosuch"), nullptr);
  // The built-in catalog itself is untouched.
  EXPECT_EQ(FormatCatalog::builtIn().find("firstpress"), nullptr);
}

}  // namespace
}  // namespace buzz::testing
