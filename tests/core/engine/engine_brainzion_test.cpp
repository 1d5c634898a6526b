// "Брейнцион": the falling-price auction, purchases, blitz.

#include <gtest/gtest.h>

#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

// One sample of a running auction, against which the page's clock text, its colour and the phase
// are checked. Within a case the points must stand in rising time order, because the test runs the
// difference between neighbours and that difference is unsigned.
struct AuctionPoint {
  std::uint32_t atMs;  // since OnStart
  std::string clock;
  Rgb colour;
  // True through the green, yellow and red stages too: the phase stays Question after the price
  // has reached 1 and ends when the auction closes.
  bool running;
};

// One auction speed with its timetable. The price loses one unit per second times the speed, so
// the fall from 60 takes 60 s at x1, 30 s at x2 and 15 s at x4. The three coloured stages that
// follow last 3 s each whatever the speed, or 1 s each in blitz.
struct AuctionCase {
  const char* name;
  int speedPosition;  // 0..3 for x1..x4
  // When set, the test ticks the blitz box and doesn't choose speedPosition, since ticking moves
  // the speed to x3 by itself. The price then needs 20 s and the auction closes at 23 s.
  bool blitz;
  std::vector<AuctionPoint> points;
};

class AuctionClock : public ::testing::TestWithParam<AuctionCase> {};

// Walks one engine through all the points without restarting it, so each point also depends on the
// earlier ones having left the clock undisturbed. The last points lie at or after closing, which
// is why the checks below the loop may expect an idle page.
TEST_P(AuctionClock, PriceFallsThenGreenYellowRedThenCloses) {
  const AuctionCase& c = GetParam();
  Rig rig(GameType::Brainzion);
  if (c.blitz) {
    rig.tick(true);
  } else {
    rig.choose(c.speedPosition);
  }
  rig.engine.OnStart();
  std::uint32_t at = 0;
  for (const AuctionPoint& p : c.points) {
    // Points are counted from OnStart while run takes a duration, so only the step since the
    // previous point is played: from 1000 to 58990 that is 57990 ms.
    rig.run(p.atMs - at);
    at = p.atMs;
    SCOPED_TRACE(p.atMs);
    EXPECT_EQ(rig.page.clock(), p.clock);
    EXPECT_EQ(rig.page.clockColour(), p.colour);
    // The hall reads "Вопрос" while the price falls.
    EXPECT_EQ(rig.phase() == Phase::Question, p.running);
  }
  // Closing without a buyer also puts the clock back to 60 and hands the focus to the restart
  // button.
  EXPECT_EQ(rig.page.focus, "restart");
  EXPECT_EQ(rig.hall().clockValue, 60);
  // An unsold question charges nobody and plays nothing.
  EXPECT_TRUE(rig.log.lines.empty());
  EXPECT_TRUE(rig.sounds().empty());
}

// The points sit in pairs around the changes. At x1, 68990 ms is still red and 69000 ms is closed:
// 60 s of falling plus three stages of 3 s. In blitz the 59th step comes at 59/3 s, about 19667
// ms, so 19670 already shows 1.
INSTANTIATE_TEST_SUITE_P(Speeds, AuctionClock,
                         ::testing::Values(AuctionCase{"x1",
                                                       0,
                                                       false,
                                                       {{10, "60", kBlack, true},
                                                        {1000, "59", kBlack, true},
                                                        {58990, "2", kBlack, true},
                                                        {59000, "1", kBlack, true},
                                                        {60000, "1", kGreen, true},
                                                        {62990, "1", kGreen, true},
                                                        {63000, "1", kYellow, true},
                                                        {66000, "1", kRed, true},
                                                        {68990, "1", kRed, true},
                                                        {69000, "60", kBlack, false},
                                                        {75000, "60", kBlack, false}}},
                                           AuctionCase{"x2",
                                                       1,
                                                       false,
                                                       {{500, "59", kBlack, true},
                                                        {29500, "1", kBlack, true},
                                                        {30000, "1", kGreen, true},
                                                        {33000, "1", kYellow, true},
                                                        {36000, "1", kRed, true},
                                                        {38990, "1", kRed, true},
                                                        {39000, "60", kBlack, false}}},
                                           AuctionCase{"x4",
                                                       3,
                                                       false,
                                                       {{250, "59", kBlack, true},
                                                        {14750, "1", kBlack, true},
                                                        {15000, "1", kGreen, true},
                                                        {18000, "1", kYellow, true},
                                                        {21000, "1", kRed, true},
                                                        {23990, "1", kRed, true},
                                                        {24000, "60", kBlack, false}}},
                                           AuctionCase{"blitz",
                                                       2,
                                                       true,
                                                       {{19670, "1", kBlack, true},
                                                        {20000, "1", kGreen, true},
                                                        {21000, "1", kYellow, true},
                                                        {22000, "1", kRed, true},
                                                        {22990, "1", kRed, true},
                                                        {23000, "60", kBlack, false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The price is worked out from the whole time since the start at the current speed, not lowered
// step by step. After 10 s at x1 it is 50; choosing x2 counts those 10 s twice and gives 60 - 20 =
// 40. One more second takes off 2, hence 38.
TEST(Auction, SpeedChangeWhileFallingMakesThePriceJump) {
  Rig rig(GameType::Brainzion);
  rig.engine.OnStart();
  rig.run(10000);
  EXPECT_EQ(rig.page.clock(), "50");
  rig.choose(1);
  rig.run(10);
  EXPECT_EQ(rig.page.clock(), "40");
  // No selection leaves the speed alone.
  rig.choose(-1);
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "38");
}

// OnRestart alone sets the price falling, without OnStart before it, and at x2 although no speed
// was chosen: 60 - 2 after one second.
TEST(Auction, RestartButtonRunsTheClockAtX2FromSixty) {
  Rig rig(GameType::Brainzion);
  rig.engine.OnRestart();
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "58");
}

// Two teams with 200 each and a question that has been falling for 23 s at x1, so the price is 60
// - 23 = 37. Tests that need another price or another team reset and start again.
class Purchase : public ::testing::Test {
 protected:
  Purchase() : rig(GameType::Brainzion) {
    rig.team(0, "Alpha", 1, 200);
    rig.team(1, "Beta", 2, 200);
    rig.engine.OnStart();
    rig.run(23000);  // price 37
  }
  Rig rig;
};

TEST_F(Purchase, YesChargesThePriceThenScoresAndLogsMoneyFirst) {
  rig.page.verdicts = {V::Yes};
  // The callback runs inside pressNow, while the verdict box is open, so it has to be set before
  // the press. Running the timers from it shows what they do behind an open box.
  rig.page.onBox = [&] {
    EXPECT_EQ(rig.page.status(), "продано");
    EXPECT_EQ(rig.page.team(), "Alpha");
    EXPECT_TRUE(rig.boxOpen());
    // The price stands while the box is open, and the other team's press is lost.
    rig.pressButton(2);
    rig.run(2000);
    EXPECT_EQ(rig.page.clock(), "37");
  };
  rig.pressNow(1);

  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].text, "Отвечает команда \"Alpha\" (кнопка 1). Ответ зачтен?");
  EXPECT_EQ(rig.page.boxes[0].caption, "Вопрос");  // 23 s after the start: no reaction time
  EXPECT_EQ(rig.sounds(), std::vector<std::string>{"hammer.wav"});
  // A sale is logged in two steps: first the money, 200 - 37 = 163, with the score still 0, then
  // the same line with score 1. Swapping the two updates would change the first line.
  EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"0|Alpha|1|163|0", "0|Alpha|1|163|1"}));
  EXPECT_EQ(rig.row(1).money, 200);
  EXPECT_FALSE(rig.boxOpen());
  EXPECT_EQ(rig.phase(), Phase::Idle);
  EXPECT_EQ(rig.page.clock(), "60");
  EXPECT_EQ(rig.page.status(), "");
  EXPECT_EQ(rig.page.team(), "");
  // Beta's press made behind the box is not kept for later: a further second brings no second box.
  rig.run(1000);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
}

// The 3 s spent in the box don't count towards the fall. The clock goes on from 23 s, so 10 ms
// later it still shows 37, and a second after that 36.
TEST_F(Purchase, CancelResumesFromTheSamePriceWithoutCharging) {
  rig.page.verdicts = {V::Cancel};
  rig.page.onBox = [&] { rig.run(3000); };
  rig.pressNow(1);
  EXPECT_TRUE(rig.log.lines.empty());
  EXPECT_EQ(rig.phase(), Phase::Question);
  rig.run(10);
  EXPECT_EQ(rig.page.clock(), "37");
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "36");
}

// Gamma has 30. At 10 s the price is 50, so its row is grey and its press opens no box. At 30 s
// the price equals its money, and that is enough to buy: it pays everything and is left with 0.
TEST_F(Purchase, ATeamThatCannotPayIsGreyedUntilThePriceFallsToItsMoney) {
  rig.engine.OnReset();
  rig.team(2, "Gamma", 3, 30);
  rig.engine.OnStart();
  rig.run(10000);
  EXPECT_FALSE(rig.page.rowEnabled[2]);
  EXPECT_TRUE(rig.page.rowEnabled[0]);
  rig.pressNow(3);
  EXPECT_TRUE(rig.page.boxes.empty());
  rig.run(20000);  // price 30
  EXPECT_TRUE(rig.page.rowEnabled[2]);
  rig.page.verdicts = {V::Yes};
  rig.run(400);  // past the lock-out of the first press
  rig.pressNow(3);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.row(2).money, 0);
  EXPECT_EQ(rig.row(2).score, 1);
}

struct WrongCase {
  const char* name;
  bool started;
  int speedPosition;
  // The multiplier itself, not a position in the list: 2 means x2, which is selection 1.
  int speedAfter;
  bool runningAfter;
};

class WrongAnswer : public ::testing::TestWithParam<WrongCase> {};

// A wrong answer costs the price but earns no point, so one line is logged instead of two. The
// question then starts again from 60 one speed higher, with x4 as the ceiling. If the clock was
// stopped at the press, it stays stopped and the speed is kept.
TEST_P(WrongAnswer, ChargesAndRestartsTheSameQuestionOneStepFaster) {
  const WrongCase& c = GetParam();
  Rig rig(GameType::Brainzion);
  rig.team(0, "Alpha", 1, 200);
  rig.choose(c.speedPosition);
  std::int32_t price = 60;
  if (c.started) {
    rig.engine.OnStart();
    // Dividing by the speed brings each case to about the same price. At x3 the division leaves
    // 7666 ms, a little short of the 23rd step, so the price is read off the page instead of being
    // assumed.
    rig.run(23000 / static_cast<std::uint32_t>(c.speedPosition + 1));
    price = std::stoi(rig.page.clock());
  }
  rig.page.verdicts = {V::No};
  rig.pressNow(1);
  EXPECT_EQ(rig.row(0).money, 200 - price);
  EXPECT_EQ(rig.row(0).score, 0);
  EXPECT_EQ(rig.log.lines.size(), 1u);
  EXPECT_EQ(rig.page.selection, c.speedAfter - 1);
  EXPECT_EQ(rig.hall().stake, "x" + std::to_string(c.speedAfter));
  EXPECT_EQ(rig.phase() == Phase::Question, c.runningAfter);
  EXPECT_EQ(rig.page.clock(), "60");
  rig.run(1000);
  // One second at the new speed takes off exactly that many units, such as 58 at x2, which proves
  // the speed is really applied and not just shown.
  EXPECT_EQ(rig.page.clock(), c.runningAfter ? std::to_string(60 - c.speedAfter) : "60");
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, WrongAnswer,
    ::testing::Values(WrongCase{"x1", true, 0, 2, true}, WrongCase{"x2", true, 1, 3, true},
                      WrongCase{"x3", true, 2, 4, true}, WrongCase{"x4", true, 3, 4, true},
                      // Bought at 60 before the start: the clock stays stopped.
                      WrongCase{"stopped", false, 1, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The time is taken from the start to the press. The purchase at 23 s above shows the plain
// caption instead.
TEST(Reaction, CaptionShowsTheTimeSinceTheStartBelowFiveSeconds) {
  Rig rig(GameType::Brainzion);
  rig.team(0, "Alpha", 1);
  rig.team(1, "Beta", 2);
  rig.engine.OnStart();
  rig.run(1200);
  rig.page.verdicts = {V::Cancel};
  rig.pressNow(1);
  EXPECT_EQ(rig.page.boxes.back().caption, "Вопрос (1200 ms)");
}

// Both teams can pay any price, so whoever is shut out here is shut out by the blitz rules and not
// by lack of money.
class Blitz : public ::testing::Test {
 protected:
  Blitz() : rig(GameType::Brainzion) {
    rig.team(0, "Alpha", 1, 200);
    rig.team(1, "Beta", 2, 200);
    rig.tick(true);
  }
  // Plays one blitz question: start, let the price fall for ms, press, verdict.
  void question(int button, V verdict, std::uint32_t ms = 3000) {
    rig.engine.OnStart();
    rig.run(ms);
    rig.page.verdicts = {verdict};
    rig.pressNow(button);
    rig.run(500);  // past the lock-out
  }
  Rig rig;
};

// The buyer of the first question pays 60 - 9 = 51 and holds the blitz. The next two right answers
// leave the money at 149, and the point comes with the third. The log therefore has two lines for
// three questions: the payment and the score.
TEST_F(Blitz, HolderPaysOnceAndScoresOnlyAfterTheThirdQuestion) {
  EXPECT_EQ(rig.page.selection, 2);
  EXPECT_EQ(rig.hall().stake, "x3");
  question(1, V::Yes);  // 3 s at x3: price 51
  EXPECT_EQ(rig.page.boxes.back().caption, "БЛИЦ: Вопрос 1");
  EXPECT_EQ(rig.row(0).money, 149);
  // The hall reads the second blitz question, Alpha's alone.
  EXPECT_EQ(rig.hall().blitzQuestion, 2);
  // One bit per team row, the lowest for row 0: 0b01 is Alpha alone, 0b11 both teams.
  EXPECT_EQ(rig.hall().mayAnswer, 0b01);
  EXPECT_TRUE(rig.page.checked);  // the reset keeps blitz on at x3

  // Only the holder may press now, whatever the others can pay.
  rig.engine.OnStart();
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "57");
  EXPECT_FALSE(rig.page.rowEnabled[1]);
  rig.pressNow(2);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
  rig.page.verdicts = {V::Yes};
  rig.pressNow(1);
  EXPECT_EQ(rig.page.boxes.back().caption, "БЛИЦ: Вопрос 2");
  EXPECT_EQ(rig.row(0).money, 149);
  EXPECT_EQ(rig.row(0).score, 0);
  rig.run(500);

  question(1, V::Yes);
  EXPECT_EQ(rig.page.boxes.back().caption, "БЛИЦ: Вопрос 3");
  EXPECT_EQ(rig.row(0).money, 149);
  EXPECT_EQ(rig.row(0).score, 1);
  EXPECT_EQ(rig.hall().blitzQuestion, 0);
  EXPECT_FALSE(rig.page.checked);
  EXPECT_EQ(rig.page.selection, 0);
  EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"0|Alpha|1|149|0", "0|Alpha|1|149|1"}));
  // The next question is an ordinary one at x1, open to both.
  rig.engine.OnStart();
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "59");
  EXPECT_EQ(rig.hall().mayAnswer, 0b11);
}

// Alpha paid on the first question, so its mistake on the second costs nothing more and ends its
// hold. The blitz stays at question 2, and Beta buys in at 60 - 18 = 42, keeps 158 and becomes the
// sole holder for question 3.
TEST_F(Blitz, HoldersWrongAnswerIsFreeAndReleasesTheSameQuestionToNewBuyers) {
  question(1, V::Yes);
  question(1, V::No);
  EXPECT_EQ(rig.row(0).money, 149);
  // The second question again, open to whoever can pay.
  EXPECT_EQ(rig.hall().blitzQuestion, 2);
  EXPECT_EQ(rig.hall().mayAnswer, 0b11);
  rig.engine.OnReset();
  question(2, V::Yes, 6000);  // 6 s at x3: price 42
  EXPECT_EQ(rig.page.boxes.back().caption, "БЛИЦ: Вопрос 2");
  EXPECT_EQ(rig.row(1).money, 158);
  EXPECT_EQ(rig.hall().blitzQuestion, 3);
  EXPECT_EQ(rig.hall().mayAnswer, 0b10);
}

TEST_F(Blitz, AnAuctionThatClosesReleasesTheHolder) {
  question(1, V::Yes);
  rig.engine.OnStart();
  // 20 s of falling at x3 plus three stages of 1 s: the auction closes with no press, and Beta may
  // answer again.
  rig.run(23000);
  EXPECT_EQ(rig.phase(), Phase::Idle);
  EXPECT_EQ(rig.hall().mayAnswer, 0b11);
  EXPECT_TRUE(rig.page.rowEnabled[1]);
}

// Unticking in the middle of a blitz drops the holder and the question count, and brings the speed
// back from x3 to x1, so the next second takes off 1.
TEST_F(Blitz, ClearingTheCheckboxEndsBlitzAtX1) {
  question(1, V::Yes);
  rig.tick(false);
  rig.run(10);
  EXPECT_EQ(rig.hall().blitzQuestion, 0);
  EXPECT_EQ(rig.hall().mayAnswer, 0b11);
  EXPECT_EQ(rig.page.selection, 0);
  rig.engine.OnStart();
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "59");
}

}  // namespace
}  // namespace buzz::testing
