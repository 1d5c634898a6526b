// The question-value box put back at start as the quiz master left it, and
// every later move of it reported to whoever remembers the game.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

ConsoleSettings resuming(GameType type, std::optional<ValueBoxChoice> choice) {
  ConsoleSettings s = Rig::settingsFor(type, "CON");
  s.valueBox = choice;
  return s;
}

struct ResumeCase {
  const char* name;
  GameType type;
  ValueBoxChoice remembered;
  // What start() leaves: the display (and so every page), and the engine.
  ValueBoxChoice shown;
  std::vector<std::string> items;
  std::int32_t clockSpeed;
  bool blitz;
  friend void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }
};

class Resume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(Resume, StartPutsTheBoxBackThroughTheEngine) {
  const ResumeCase& c = GetParam();
  Rig rig(resuming(c.type, c.remembered));
  EXPECT_EQ(rig.console.valueBox(), c.shown);
  EXPECT_EQ(rig.page.selection, c.shown.position);
  EXPECT_EQ(rig.page.checked, c.shown.doubled);
  EXPECT_EQ(rig.page.items, c.items);
  // The hall reads the blitz's first question.
  EXPECT_EQ(rig.hall().blitzQuestion, c.blitz ? 1 : 0);
  if (c.type == GameType::Brainzion) {
    // The price falls at the resumed speed.
    rig.engine.OnStart();
    rig.run(1000);
    EXPECT_EQ(rig.page.clock(), std::to_string(60 - c.clockSpeed));
  }
}

const std::vector<std::string> kSpeeds{"x1", "x2", "x3", "x4"};
const std::vector<std::string> kCosts{"10", "20", "30", "40", "50"};
const std::vector<std::string> kDoubled{"20", "40", "60", "80", "100"};
const std::vector<std::string> kStakes{"1", "2", "3"};

INSTANTIATE_TEST_SUITE_P(
    Formats, Resume,
    ::testing::Values(
        ResumeCase{
            "BrainzionSpeed", GameType::Brainzion, {3, false}, {3, false}, kSpeeds, 4, false},
        ResumeCase{"BrainzionBlitz", GameType::Brainzion, {2, true}, {2, true}, kSpeeds, 3, true},
        // A "Нет" in blitz had raised the speed past x3.
        ResumeCase{
            "BrainzionBlitzFaster", GameType::Brainzion, {3, true}, {3, true}, kSpeeds, 4, true},
        ResumeCase{"OwnGameCost", GameType::OwnGame, {2, false}, {2, false}, kCosts, 1, false},
        ResumeCase{"OwnGameDoubled", GameType::OwnGame, {3, true}, {3, true}, kDoubled, 1, false},
        ResumeCase{
            "BrainRingStake", GameType::BrainRing, {2, false}, {2, false}, kStakes, 1, false},
        // No checkbox on this page: the tick is not put back.
        ResumeCase{
            "MultiBrainNoCheckbox", GameType::MultiBrain, {1, true}, {1, false}, kStakes, 1, false},
        ResumeCase{
            "PositionPastTheItems", GameType::OwnGame, {5, false}, {0, false}, kCosts, 1, false},
        ResumeCase{
            "NegativePosition", GameType::Brainzion, {-1, false}, {0, false}, kSpeeds, 1, false}),
    [](const ::testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

TEST(ResumeNothing, FirstItemUnticked) {
  Rig rig(resuming(GameType::OwnGame, std::nullopt));
  EXPECT_EQ(rig.console.valueBox(), (ValueBoxChoice{0, false}));
  EXPECT_EQ(rig.page.items, kCosts);
}

TEST(ResumedGame, TheNextVerdictUsesTheResumedCost) {
  Rig rig(resuming(GameType::OwnGame, ValueBoxChoice{2, true}));
  rig.team(0, "Ivan", 1);
  rig.page.verdicts = {V::Yes};
  rig.pressNow(1);  // a press while the question is read answers it
  EXPECT_EQ(rig.row(0).score, 60);
  EXPECT_EQ(rig.console.valueBox(), (ValueBoxChoice{3, true}));
}

TEST(ResumedGame, ResumedBlitzRunsItsFirstQuestion) {
  Rig rig(resuming(GameType::Brainzion, ValueBoxChoice{2, true}));
  rig.team(0, "Ivan", 1);
  rig.team(1, "Petr", 2);
  rig.engine.OnStart();
  rig.run(1000);
  rig.page.verdicts = {V::Yes};
  rig.pressNow(1);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].caption, "БЛИЦ: Вопрос 1");
  // Ivan holds the blitz: the second question is his alone.
  rig.run(10);
  EXPECT_EQ(rig.hall().blitzQuestion, 2);
  EXPECT_EQ(rig.hall().mayAnswer, 0b01);
}

// Everything the listener was told, in order.
struct Reports {
  void attach(Console& console) {
    console.onValueBoxChanged([this](const ValueBoxChoice& c) { seen.push_back(c); });
  }
  std::vector<ValueBoxChoice> seen;
};

TEST(ValueBoxReports, StartReportsNeitherItsResetNorTheResume) {
  FakeBeeper beeper;
  FakeClock clock;
  FakeTimers timers{&clock};
  ScriptedRandom random;
  FakeSounds sounds;
  MemoryFileSystem files;
  std::ostringstream out;
  FakePage page;
  Console console(resuming(GameType::OwnGame, ValueBoxChoice{3, true}),
                  ConsolePorts{clock, random, sounds, beeper, nullptr, files, out});
  Reports reports;
  reports.attach(console);
  console.display().subscribe(page);
  console.start(timers, page);
  EXPECT_TRUE(reports.seen.empty());
  EXPECT_EQ(console.valueBox(), (ValueBoxChoice{3, true}));

  console.chooseValue(1);
  EXPECT_EQ(reports.seen, (std::vector<ValueBoxChoice>{{1, true}}));
  console.display().unsubscribe(page);
}

TEST(ValueBoxReports, EveryMoveByQuizMasterOrEngineOnce) {
  Rig rig(GameType::OwnGame);
  rig.team(0, "Ivan", 1);
  Reports reports;
  reports.attach(rig.console);

  rig.choose(2);
  rig.choose(2);  // the same item again moves nothing
  // Ticking "x 2" refills the costs and selects the first: one report.
  rig.tick(true);
  // A right answer moves the cost on.
  rig.page.verdicts = {V::Yes};
  rig.pressNow(1);
  // A time-out moves it again.
  rig.engine.OnStart();
  rig.run(5000);
  EXPECT_EQ(reports.seen,
            (std::vector<ValueBoxChoice>{{2, false}, {0, true}, {1, true}, {2, true}}));
}

TEST(ValueBoxReports, BrainzionResetAfterBlitzIsReported) {
  Rig rig(GameType::Brainzion);
  rig.team(0, "Ivan", 1, 500);
  Reports reports;
  reports.attach(rig.console);
  rig.tick(true);
  // Three blitz questions right: the blitz ends and the reset clears the tick.
  for (int q = 0; q < 3; ++q) {
    rig.engine.OnStart();
    rig.run(100);
    rig.page.verdicts = {V::Yes};
    rig.pressNow(1);
    rig.run(500);  // past the lock-out
  }
  EXPECT_EQ(rig.hall().blitzQuestion, 0);
  ASSERT_FALSE(reports.seen.empty());
  EXPECT_EQ(reports.seen.front(), (ValueBoxChoice{2, true}));
  EXPECT_EQ(reports.seen.back(), (ValueBoxChoice{0, false}));
  EXPECT_EQ(rig.console.valueBox(), (ValueBoxChoice{0, false}));
}

}  // namespace
}  // namespace buzz::testing
