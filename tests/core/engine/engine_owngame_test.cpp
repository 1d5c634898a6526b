// "Своя Игра": the five-second window, costs won and lost, the pause, x2.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

// Where the question stands, as the hall's phase and the page's pause timer
// show it: "window" (the five seconds), "judging", "pause", "idle".
std::string standing(Rig& rig) {
  // The phase is asked first, and the pause timer tells apart what is left. "idle" thus also
  // covers a question being read before time is called.
  if (rig.phase() == Phase::TimeCalled) return "window";
  if (rig.phase() == Phase::Answering) return "judging";
  return rig.timers.due.count(QuestionEngine::kPauseTimer) != 0 ? "pause" : "idle";
}

// Two players with no speed or cost chosen, so a test begins with the first cost, 10, while the
// question is being read.
class OwnGame : public ::testing::Test {
 protected:
  OwnGame() : rig(GameType::OwnGame) {
    // "Иван": the log line below keeps it in Windows-1251.
    rig.team(0, "Иван", 1);
    rig.team(1, "Petr", 2);
  }
  long count(const std::string& sound) const {
    return std::count(rig.sounds().begin(), rig.sounds().end(), sound);
  }
  Rig rig;
};

// Follows one question through window, pause and back to reading. The seconds shown are rounded
// up: with 10 ms left the clock still reads 1, and at 5000 ms it goes blank, the next cost is
// selected and the 3 s pause begins.
TEST_F(OwnGame, TimeOutMovesToTheNextCostAndPausesThreeSeconds) {
  rig.engine.OnStart();
  EXPECT_EQ(standing(rig), "window");
  EXPECT_EQ(rig.page.clock(), "5");
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "4");
  rig.run(3990);
  EXPECT_EQ(rig.page.clock(), "1");
  rig.run(10);
  EXPECT_EQ(standing(rig), "pause");
  EXPECT_EQ(rig.page.clock(), "");
  EXPECT_EQ(rig.page.selection, 1);
  EXPECT_EQ(rig.sounds(), std::vector<std::string>{"beep.wav"});
  EXPECT_EQ(rig.timers.periods[QuestionEngine::kPauseTimer], 3000);

  // During the pause a press only plays "bummer.wav".
  rig.pressNow(1);
  EXPECT_TRUE(rig.page.boxes.empty());
  EXPECT_EQ(rig.sounds().back(), "bummer.wav");
  EXPECT_EQ(rig.page.status(), "");
  rig.run(2990);
  EXPECT_EQ(standing(rig), "pause");
  rig.run(10);
  EXPECT_EQ(standing(rig), "idle");
  // Nothing may stay scheduled once the pause is over; a leftover timer would disturb the reading
  // of the next question.
  EXPECT_TRUE(rig.timers.due.empty());

  // While the question is read a press is an answer, shown in red.
  rig.page.verdicts = {V::Cancel};
  // Before time is called the colour is red; an answer inside the window is shown in green. The
  // caption has no reaction time either, as no window was opened.
  rig.page.onBox = [&] {
    EXPECT_EQ(rig.page.status(), "отвечает");
    EXPECT_EQ(rig.page.colours[0], kRed);
    EXPECT_EQ(rig.page.colours[1], kRed);
    EXPECT_EQ(rig.page.heights[0], 44);
    EXPECT_EQ(rig.page.team(), "Иван");
  };
  rig.pressNow(1);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].text, "Отвечает Иван (кнопка 1). Ответ зачтен?");
  EXPECT_EQ(rig.page.boxes[0].caption, "Вопрос");
  EXPECT_EQ(rig.sounds().back(), "click0.wav");
  EXPECT_EQ(standing(rig), "idle");
}

// Each round plays the whole 5 s window and 3 s pause. The selection goes 1, 2, 3, 4 and then back
// to 0, and that wrap plays the new topic sound, after the last beep.
TEST_F(OwnGame, FiveTimeOutsCycleTheCostsAndStartANewTopic) {
  for (int q = 1; q <= 5; ++q) {
    rig.engine.OnStart();
    rig.run(5000);
    EXPECT_EQ(rig.page.selection, q % 5);
    rig.run(3000);
  }
  EXPECT_EQ(count("beep.wav"), 5);
  EXPECT_EQ(count("newtopic.wav"), 1);
  EXPECT_EQ(rig.sounds().back(), "newtopic.wav");
}

// Button 12 opens the window as OnStart does. Pressed again 2 s later it neither restarts the
// countdown nor beeps.
TEST_F(OwnGame, QuizMastersButtonCallsTimeOnlyFromIdle) {
  rig.pressNow(12);
  EXPECT_EQ(standing(rig), "window");
  EXPECT_EQ(rig.beeper.beeps, std::vector<BeepKind>{BeepKind::Ok});
  rig.run(2000);
  rig.pressNow(12);
  EXPECT_EQ(rig.page.clock(), "3");  // not restarted
  EXPECT_EQ(rig.beeper.beeps.size(), 1u);
}

// Replacing the list also moves the selection back to the first cost, so a position chosen earlier
// doesn't survive the toggle in either direction.
TEST_F(OwnGame, DoubleToggleReplacesTheCosts) {
  rig.console.display().selectValue(3);
  rig.tick(true);
  EXPECT_EQ(rig.page.items, (std::vector<std::string>{"20", "40", "60", "80", "100"}));
  EXPECT_EQ(rig.page.selection, 0);
  rig.tick(false);
  EXPECT_EQ(rig.page.items, (std::vector<std::string>{"10", "20", "30", "40", "50"}));
  EXPECT_EQ(rig.page.selection, 0);
}

struct OwnVerdictCase {
  const char* name;
  bool x2;
  int position;
  int players;  // who may still answer
  V verdict;
  // The cost at the position, doubled under x2, with a minus for a wrong answer: position 2 gives
  // 30, or 60 with x2. Zero means that no log line is expected.
  int scoreDelta;
  int selectionAfter;
  const char* stateAfter;  // standing()
  const char* clockAfter;
  bool newTopic;
};

class OwnGameVerdict : public ::testing::TestWithParam<OwnVerdictCase> {};

TEST_P(OwnGameVerdict, AnswerAfterTimeWasCalled) {
  const OwnVerdictCase& c = GetParam();
  Rig rig(GameType::OwnGame);
  rig.tick(c.x2);
  rig.console.display().selectValue(c.position);
  for (int i = 0; i < c.players; ++i)
    rig.team(i, std::string(1, static_cast<char>('A' + i)), i + 1, 0, 100);
  rig.engine.OnStart();
  rig.run(300);
  rig.page.verdicts = {c.verdict};
  // Behind the open box neither another player's button nor button 12 has an effect, and the
  // window's clock stays blank while 2 s pass.
  rig.page.onBox = [&] {
    EXPECT_EQ(rig.page.colours[0], kGreen);
    EXPECT_EQ(standing(rig), "judging");
    rig.pressButton(2);
    rig.pressButton(12);
    rig.run(2000);
    EXPECT_EQ(rig.page.clock(), "");
  };
  rig.pressNow(1);

  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].caption, "Вопрос (300 ms)");
  EXPECT_EQ(rig.row(0).score, 100 + c.scoreDelta);
  EXPECT_EQ(rig.page.selection, c.selectionAfter);
  EXPECT_EQ(standing(rig), c.stateAfter);
  EXPECT_EQ(rig.page.clock(), c.clockAfter);
  EXPECT_EQ(std::count(rig.sounds().begin(), rig.sounds().end(), "newtopic.wav"),
            c.newTopic ? 1 : 0);
  EXPECT_EQ(rig.log.lines.size(), c.scoreDelta != 0 ? 1u : 0u);
  EXPECT_EQ(rig.page.status(), "");
  // 4990 ms after the verdict the clock still reads 1, so neither the 300 ms used before the press
  // nor the 2 s in the box were taken off. The player who was wrong stays shut out.
  if (c.verdict == V::No && c.players > 1) {
    // The others get a fresh five seconds from the verdict on.
    rig.run(4990);
    EXPECT_EQ(rig.page.clock(), "1");
    EXPECT_FALSE(rig.page.rowEnabled[0]);
    EXPECT_TRUE(rig.page.rowEnabled[1]);
  }
}

// A right answer goes straight to idle, while a last wrong one goes through the pause. Leaving
// position 4 wraps to 0 and starts a new topic. After Cancel the window is open but its clock is
// still blank, because the next timer tick redraws it.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, OwnGameVerdict,
    ::testing::Values(
        OwnVerdictCase{"x2_Yes_60", true, 2, 2, V::Yes, 60, 3, "idle", "", false},
        OwnVerdictCase{"x2_Yes_100", true, 4, 2, V::Yes, 100, 0, "idle", "", true},
        OwnVerdictCase{"x1_Yes_10", false, 0, 2, V::Yes, 10, 1, "idle", "", false},
        OwnVerdictCase{"x1_No_othersLeft", false, 1, 2, V::No, -20, 1, "window", "5", false},
        // The last participant is wrong: the question ends as at a time-out.
        OwnVerdictCase{"x1_No_lastOne", false, 1, 1, V::No, -20, 2, "pause", "", false},
        OwnVerdictCase{"x1_No_lastOneLastCost", false, 4, 1, V::No, -50, 0, "pause", "", true},
        OwnVerdictCase{"x2_Cancel", true, 1, 2, V::Cancel, 0, 1, "window", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With time not yet called, a mistake opens no window: the cost is taken off, that player is
// barred and the reading goes on.
TEST_F(OwnGame, WrongAnswerWhileReadingKeepsReadingForTheOthers) {
  rig.page.verdicts = {V::No};
  rig.pressNow(1);
  EXPECT_EQ(rig.row(0).score, -10);  // scores may go negative
  EXPECT_EQ(standing(rig), "idle");
  EXPECT_FALSE(rig.engine.mayAnswer(0));
  EXPECT_EQ(rig.page.clock(), "");
  EXPECT_EQ(rig.log.lines, std::vector<std::string>{"0|\xC8\xE2\xE0\xED|1|200|-10"});
}

// The 4 s in the box are not counted. 2 s were used before the press, so 10 ms later 2.99 s
// remain, shown as 3, and the window ends after another 2990 ms.
TEST_F(OwnGame, CancelResumesTheWindow) {
  rig.engine.OnStart();
  rig.run(2000);
  rig.page.verdicts = {V::Cancel};
  rig.page.onBox = [&] { rig.run(4000); };
  rig.pressNow(1);
  rig.run(10);
  EXPECT_EQ(rig.page.clock(), "3");
  rig.run(2990);
  EXPECT_EQ(standing(rig), "pause");
}

}  // namespace
}  // namespace buzz::testing
