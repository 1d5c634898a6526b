// "Брейн-Ринг" and "Мультибрейн": announce, signal, answer windows, false starts.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

bool isBrainRing(GameType t) {
  return t == GameType::BrainRing;
}

// Where the question stands, named as the quiz masters know the states, from
// what the page and the hall see: the hall's phase, the page's delay timer,
// and the one-second signal heard (a window follows it; a wrong answer opens
// a 20 second one). One table serves both formats.
std::string stateName(Rig& rig) {
  switch (rig.phase()) {
    case Phase::Idle:
      return "Idle";
    case Phase::Question:
      // The hall's phase is the same before time is called and during the delay, so the pending
      // delay timer tells them apart. Once that timer is spent the name falls back to "Announced",
      // which is why one test below checks the phase and the timers instead.
      return rig.timers.due.count(QuestionEngine::kDelayTimer) != 0 ? "Delay" : "Announced";
    case Phase::FalseStart:
    case Phase::Answering:
      return "Judging";
    case Phase::TimeCalled:
      break;
  }
  const SignalWatch& s = rig.heardSignal;
  // Exactly 1000 ms after the signal still counts as signal, and the window begins on the next
  // tick. The number in the name, 60 or 20, is that of the window belonging to the last signal
  // watched.
  if (s.heard && rig.clock.now - s.at <= 1000) return "Signal" + std::to_string(s.window);
  return "Window" + std::to_string(s.window);
}

// Names n teams on buttons 1..n. Brain-Ring has two active rows; widen it for
// the three-team cases.
void teams(Rig& rig, int n) {
  // Only ever widens, so a format with more rows keeps them. The names below allow n up to 4.
  if (n > rig.ctx.teams.teamCount()) rig.ctx.teams.setTeamCount(n);
  const char* names[] = {"A", "B", "C", "D"};
  for (int i = 0; i < n; ++i) rig.team(i, names[i], i + 1);
}

// From Idle to the start of Window60: announce, call time, wait out delay and signal.
void toWindow60(Rig& rig) {
  // The loop needs an upper bound because a question that never reaches the window would otherwise
  // hang the test. An ASSERT here leaves only this helper, and the calling test carries on after
  // reporting the failure.
  rig.engine.OnStart();
  rig.engine.OnRestart();
  // Stop on the tick that opens the window, so ClockElapsed counts from there.
  for (int i = 0; i < 300 && stateName(rig) != "Window60"; ++i) rig.step();
  ASSERT_EQ(stateName(rig), "Window60");
}

class RingFlow : public ::testing::TestWithParam<GameType> {};

// Walks one question with no presses from start to time-out. The formats differ only after time is
// called: Brain-Ring waits a random delay before the signal, MultiBrain signals at once.
TEST_P(RingFlow, QuestionRunsFromAnnounceThroughSignalToTimeOut) {
  Rig rig(GetParam());
  const bool br = isBrainRing(GetParam());
  EXPECT_EQ(rig.page.clock(), "");
  rig.engine.OnStart();
  EXPECT_EQ(stateName(rig), "Announced");
  EXPECT_EQ(rig.page.clock(), "60");
  EXPECT_EQ(rig.page.clockColour(), kRed);
  EXPECT_EQ(rig.page.focus, "restart");

  rig.random.script = {123};
  rig.engine.OnRestart();
  if (br) {
    EXPECT_EQ(stateName(rig), "Delay");
    // The delay is 200 ms plus a draw below 500, here 200 + 123, so it can be from 200 to 699 ms.
    EXPECT_EQ(rig.timers.periods[QuestionEngine::kDelayTimer], 323);
    EXPECT_EQ(rig.random.lastN, 500u);
    // 310 ms stops just short of the 323, and the next 20 ms go past it. Until then the clock
    // stays red and nothing is heard, so the hall gets no hint of the signal to come.
    rig.run(310);
    EXPECT_EQ(stateName(rig), "Delay");
    EXPECT_EQ(rig.page.clockColour(), kRed);
    EXPECT_TRUE(rig.sounds().empty());
    rig.run(20);
    EXPECT_EQ(rig.timers.due.count(QuestionEngine::kDelayTimer), 0u);
  }
  EXPECT_EQ(stateName(rig), "Signal60");
  EXPECT_EQ(rig.sounds(), std::vector<std::string>{"1sec.wav"});
  EXPECT_EQ(rig.page.clock(), "60");
  EXPECT_EQ(rig.page.clockColour(), kBlack);

  // The clock stands during the one-second signal, then counts down.
  rig.run(1000);
  EXPECT_EQ(stateName(rig), "Signal60");
  rig.run(10);
  EXPECT_EQ(stateName(rig), "Window60");
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "59");
  // 59 seconds of the window are now gone and 1 is left. It stays up through 59.99 s, and the tick
  // at 60 s ends the question.
  rig.run(58000);
  EXPECT_EQ(rig.page.clock(), "1");
  rig.run(990);
  EXPECT_EQ(rig.page.clock(), "1");
  EXPECT_EQ(stateName(rig), "Window60");
  rig.run(10);  // 0 is never shown: the question ends
  EXPECT_EQ(stateName(rig), "Idle");
  EXPECT_EQ(rig.page.clock(), "");
  EXPECT_EQ(rig.sounds().back(), "balloon.wav");
  // Nobody answered, so the selected stake moves up one position, from 0 to 1.
  EXPECT_EQ(rig.page.selection, 1);
}

// The 400 ms between presses let the lock-out of button 12 run out. The third press therefore does
// reach the engine and is ignored because of the question's state. Only the press that starts the
// question beeps.
TEST_P(RingFlow, QuizMastersButtonStartsThenCallsTimeThenDoesNothing) {
  Rig rig(GetParam());
  rig.pressNow(12);
  EXPECT_EQ(stateName(rig), "Announced");
  EXPECT_EQ(rig.beeper.beeps, std::vector<BeepKind>{BeepKind::Ok});
  rig.run(400);
  rig.pressNow(12);
  EXPECT_EQ(stateName(rig), isBrainRing(GetParam()) ? "Delay" : "Signal60");
  rig.run(400);
  rig.pressNow(12);
  EXPECT_EQ(stateName(rig), "Signal60");
  EXPECT_EQ(rig.beeper.beeps.size(), 1u);
  EXPECT_EQ(std::count(rig.sounds().begin(), rig.sounds().end(), "1sec.wav"), 1);
}

// The quiz master's bit is handled first and announces the question, then the team's bit of the
// same event meets that new state. Two teams are needed: with a single one in Brain-Ring the press
// would be taken as an answer.
TEST_P(RingFlow, QuizMastersButtonAndATeamInOneEventStartsThenJudgesTheTeam) {
  Rig rig(GetParam());
  teams(rig, 2);
  rig.press(buttonMask(12) | buttonMask(1));
  rig.engine.OnTimer(QuestionEngine::kPollTimer);
  // Judged in the new state: a false start.
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].caption, "Фальстарт");
  EXPECT_FALSE(rig.engine.mayAnswer(0));
}

// Without a question a press opens no box and, unlike a false start, does not bar the team.
TEST_P(RingFlow, PressesInIdleAreIgnored) {
  Rig rig(GetParam());
  teams(rig, 2);
  rig.pressNow(1);
  rig.run(100);
  EXPECT_TRUE(rig.page.boxes.empty());
  EXPECT_TRUE(rig.engine.mayAnswer(0));
}

// Polls go on while the box is open and discard what they read. B could answer in this window, so
// a press kept for later would open a second box within the last 100 ms.
TEST_P(RingFlow, PressesWhileTheVerdictBoxIsOpenAreLostNotQueued) {
  Rig rig(GetParam());
  teams(rig, 3);
  toWindow60(rig);
  rig.page.verdicts = {V::Cancel};
  std::string clockDuringBox;
  // The clock is read inside the box and stored, since it is blank only while an answer is judged.
  // Three seconds pass here to show that ticks do not bring it back.
  rig.page.onBox = [&] {
    rig.pressButton(2);
    rig.pressButton(12);
    rig.run(3000);
    clockDuringBox = rig.page.clock();
    EXPECT_EQ(stateName(rig), "Judging");
    EXPECT_TRUE(rig.boxOpen());
  };
  rig.pressNow(1);
  EXPECT_EQ(clockDuringBox, "");
  EXPECT_EQ(stateName(rig), "Window60");
  rig.run(100);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.beeper.beeps.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, RingFlow,
                         ::testing::Values(GameType::BrainRing, GameType::MultiBrain),
                         [](const auto& info) {
                           return isBrainRing(info.param) ? "BrainRing" : "MultiBrain";
                         });

struct StakeCase {
  int before;
  int after;
};

class StakeRises : public ::testing::TestWithParam<StakeCase> {};

// Positions count from 0, so stakes 1 to 3 are positions 0 to 2. The top one stays where it is,
// and -1, nothing selected, becomes the first.
TEST_P(StakeRises, UnansweredQuestionRaisesTheStakeUpToThree) {
  Rig rig(GameType::MultiBrain);
  rig.console.display().selectValue(GetParam().before);
  rig.engine.endUnanswered();
  EXPECT_EQ(rig.page.selection, GetParam().after);
  EXPECT_EQ(rig.sounds(), std::vector<std::string>{"balloon.wav"});
}

INSTANTIATE_TEST_SUITE_P(Positions, StakeRises,
                         ::testing::Values(StakeCase{0, 1}, StakeCase{1, 2}, StakeCase{2, 2},
                                           StakeCase{-1, 0}));

// One row for each outcome, with all expected values read right after the box closes and before
// another tick. A right answer scores stake + 1, because the stake is given as a position.
struct VerdictCase {
  const char* name;
  GameType type;
  int teams;
  V verdict;
  int stake;  // selected position
  const char* stateAfter;
  const char* clockAfter;
  int scoreAfter;
  int selectionAfter;
  const char* lastSound;
};

class RingVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(RingVerdict, AnswerInWindow60) {
  const VerdictCase& c = GetParam();
  Rig rig(c.type);
  teams(rig, c.teams);
  rig.console.display().selectValue(c.stake);
  toWindow60(rig);
  // The reaction time includes the one-second signal, so 850 ms into the window the caption reads
  // 1850 ms.
  rig.run(850);
  rig.page.verdicts = {c.verdict};
  rig.page.onBox = [&] {
    EXPECT_EQ(rig.page.status(), "отвечает команда");
    EXPECT_EQ(rig.page.colours[0], kGreen);
    EXPECT_EQ(rig.page.heights[0], 44);
    EXPECT_EQ(rig.page.team(), "A");
    EXPECT_EQ(rig.page.colours[1], kGreen);
    EXPECT_EQ(rig.page.clock(), "");
    // Lets ticks run while the box is open: they must neither use up the window nor change the
    // state that the verdict leads to.
    rig.run(2000);
  };
  rig.pressNow(1);

  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].text, "Отвечает команда \"A\" (кнопка 1). Ответ зачтен?");
  EXPECT_EQ(rig.page.boxes[0].caption, "Вопрос (1850 ms)");
  EXPECT_EQ(stateName(rig), c.stateAfter);
  EXPECT_EQ(rig.page.clock(), c.clockAfter);
  EXPECT_EQ(rig.row(0).score, c.scoreAfter);
  EXPECT_EQ(rig.page.selection, c.selectionAfter);
  EXPECT_EQ(rig.sounds().back(), c.lastSound);
  // A wrong answer bars the team only while the question lasts. With no other team left the
  // question ends, and its reset has already freed the team when this is read.
  EXPECT_EQ(rig.engine.mayAnswer(0), c.verdict != V::No || std::string(c.stateAfter) == "Idle");
  EXPECT_FALSE(rig.boxOpen());
  EXPECT_EQ(rig.page.status(), "");
  EXPECT_EQ(rig.page.team(), "");
  // Only a change of score is logged, so a wrong or cancelled answer must leave no line.
  if (c.scoreAfter != 0) {
    EXPECT_EQ(rig.log.lines, std::vector<std::string>{"0|A|1|200|" + std::to_string(c.scoreAfter)});
  } else {
    EXPECT_TRUE(rig.log.lines.empty());
  }
}

// After a wrong answer the number of teams left decides: none ends the question and raises the
// stake (0 to 1, while 2 stays 2), one goes straight into 20 seconds, two or more hear a new
// signal first. A right answer puts the stake back to position 0. Where the last sound is still
// the press's own, no signal was given.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, RingVerdict,
    ::testing::Values(
        VerdictCase{"BR_Yes_Stake3", GameType::BrainRing, 2, V::Yes, 2, "Idle", "", 3, 0,
                    "hammer0.wav"},
        VerdictCase{"BR_Yes_Stake1", GameType::BrainRing, 2, V::Yes, 0, "Idle", "", 1, 0,
                    "hammer0.wav"},
        VerdictCase{"BR_No_d1", GameType::BrainRing, 1, V::No, 0, "Idle", "", 0, 1, "balloon.wav"},
        VerdictCase{"BR_No_d2", GameType::BrainRing, 2, V::No, 0, "Window20", "20", 0, 0,
                    "hammer0.wav"},
        VerdictCase{"BR_No_d3", GameType::BrainRing, 3, V::No, 0, "Signal20", "20", 0, 0,
                    "1sec.wav"},
        // Cancel: blank until the next tick resumes it.
        VerdictCase{"BR_Cancel", GameType::BrainRing, 2, V::Cancel, 1, "Window60", "", 0, 1,
                    "hammer0.wav"},
        VerdictCase{"MB_Yes_Stake2", GameType::MultiBrain, 4, V::Yes, 1, "Idle", "", 2, 0,
                    "click0.wav"},
        VerdictCase{"MB_No_d1", GameType::MultiBrain, 1, V::No, 2, "Idle", "", 0, 2, "balloon.wav"},
        VerdictCase{"MB_No_d2", GameType::MultiBrain, 2, V::No, 0, "Window20", "20", 0, 0,
                    "click0.wav"},
        VerdictCase{"MB_No_d4", GameType::MultiBrain, 4, V::No, 0, "Signal20", "20", 0, 0,
                    "1sec.wav"},
        VerdictCase{"MB_Cancel", GameType::MultiBrain, 2, V::Cancel, 0, "Window60", "", 0, 0,
                    "click0.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReactionCase {
  const char* name;
  GameType type;
  const char* phase;  // where the press lands
  std::uint32_t ms;   // into that phase
  const char* caption;
};

class Reaction : public ::testing::TestWithParam<ReactionCase> {};

// Times of 5000 ms or more are left out of the caption. In the 60 second window 3990 ms plus the
// signal's 1000 gives 4990, still shown, while 5000 makes 6000 and leaves the bare word.
TEST_P(Reaction, CaptionCountsFromTheSignalAndFadesAtFiveSeconds) {
  const ReactionCase& c = GetParam();
  Rig rig(c.type);
  teams(rig, 2);
  const std::string phase = c.phase;
  rig.engine.OnStart();
  rig.engine.OnRestart();
  for (int i = 0; i < 100 && stateName(rig) != "Signal60"; ++i) rig.step();
  if (phase != "Signal60") toWindow60(rig);
  // With two teams A's wrong answer opens the 20 second window without a signal, so nothing is
  // added: 4990 ms into it reads 4990, and 5000 is already too late. A is barred from here on,
  // which is why B makes the measured press.
  if (phase == "Window20") {
    rig.page.verdicts = {V::No};
    rig.pressNow(1);
    ASSERT_EQ(stateName(rig), "Window20");
  }
  rig.run(c.ms);
  rig.page.verdicts = {V::Cancel};
  rig.pressNow(2);
  // The Window20 cases have A's box in the list as well, so the last one is the one to check.
  EXPECT_EQ(rig.page.boxes.back().caption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, Reaction,
    ::testing::Values(
        ReactionCase{"BR_Signal60", GameType::BrainRing, "Signal60", 500, "Вопрос (500 ms)"},
        ReactionCase{"BR_Window60", GameType::BrainRing, "Window60", 3990, "Вопрос (4990 ms)"},
        ReactionCase{"BR_Window60_late", GameType::BrainRing, "Window60", 5000, "Вопрос"},
        ReactionCase{"BR_Window20", GameType::BrainRing, "Window20", 4990, "Вопрос (4990 ms)"},
        ReactionCase{"MB_Signal60", GameType::MultiBrain, "Signal60", 990, "Вопрос (990 ms)"},
        ReactionCase{"MB_Window60", GameType::MultiBrain, "Window60", 850, "Вопрос (1850 ms)"},
        ReactionCase{"MB_Window20_late", GameType::MultiBrain, "Window20", 5000, "Вопрос"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten seconds into the window 50 are left. The five seconds in the box are not counted: the clock
// comes back at 50 on the next tick and needs a further second to reach 49.
TEST(BrainRing, CancelResumesTheClockFromWhereItStood) {
  Rig rig(GameType::BrainRing);
  teams(rig, 2);
  toWindow60(rig);
  rig.run(10000);
  EXPECT_EQ(rig.page.clock(), "50");
  rig.page.verdicts = {V::Cancel};
  rig.page.onBox = [&] { rig.run(5000); };
  rig.pressNow(1);
  rig.run(10);
  EXPECT_EQ(rig.page.clock(), "50");
  rig.run(1000);
  EXPECT_EQ(rig.page.clock(), "49");
}

// The first wrong answer leaves two teams and brings a signal, the second leaves one and does not.
// The new window is a full 20 seconds each time and does not carry on from the 15 still showing.
TEST(BrainRing, ThreeTeamsWrongThenWrongGivesTheLastTwentySecondsWithoutSignal) {
  Rig rig(GameType::BrainRing);
  teams(rig, 3);
  toWindow60(rig);
  rig.page.verdicts = {V::No};
  rig.pressNow(1);
  EXPECT_EQ(stateName(rig), "Signal20");
  EXPECT_EQ(rig.sounds().back(), "1sec.wav");
  rig.run(1010);
  EXPECT_EQ(stateName(rig), "Window20");
  EXPECT_FALSE(rig.page.rowEnabled[0]);
  rig.run(5000);
  EXPECT_EQ(rig.page.clock(), "15");

  rig.page.verdicts = {V::No};
  rig.pressNow(2);
  EXPECT_EQ(stateName(rig), "Window20");
  EXPECT_EQ(rig.page.clock(), "20");
  EXPECT_NE(rig.sounds().back(), "1sec.wav");
  // Only C may answer now; the window runs out 20 s later.
  rig.pressNow(1);
  EXPECT_EQ(rig.page.boxes.size(), 2u);
  rig.run(19990);
  EXPECT_EQ(stateName(rig), "Window20");
  rig.run(10);
  EXPECT_EQ(stateName(rig), "Idle");
  EXPECT_EQ(rig.sounds().back(), "balloon.wav");
  EXPECT_TRUE(rig.engine.mayAnswer(0));  // the reset frees everybody for the next question
}

// Both presses come before time is called. A's is a false start because B can still play. B is
// then the last team left, so the same kind of press gets a verdict box.
TEST(BrainRing, FalseStartGreysTheTeamAndTheLastTeamsPressIsAnAnswer) {
  Rig rig(GameType::BrainRing);
  teams(rig, 2);
  rig.engine.OnStart();
  rig.page.onBox = [&] {
    EXPECT_EQ(rig.page.status(), "фальстарт");
    // Colour and height set the false start apart from an answer, which shows in green at height
    // 44. Raising the status label as well belongs to Brain-Ring: the MultiBrain false-start test
    // expects it not to happen.
    EXPECT_EQ(rig.page.colours[0], kBlack);
    EXPECT_EQ(rig.page.heights[0], 72);
    EXPECT_EQ(rig.page.statusRaised, 1);
    EXPECT_EQ(rig.page.team(), "A");
    EXPECT_EQ(stateName(rig), "Judging");
    rig.run(1000);
  };
  rig.pressNow(1);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].kind, Box::Warning);
  EXPECT_EQ(rig.page.boxes[0].text, "Команда \"A\" (кнопка 1) допустила фальстарт.");
  EXPECT_EQ(rig.page.boxes[0].caption, "Фальстарт");
  EXPECT_EQ(rig.sounds(), std::vector<std::string>{"window.wav"});
  EXPECT_EQ(stateName(rig), "Announced");
  EXPECT_FALSE(rig.engine.mayAnswer(0));
  EXPECT_FALSE(rig.boxOpen());
  EXPECT_EQ(rig.page.status(), "");
  // Closing the box leaves the clock blank, and the next tick puts the red 60 back.
  rig.run(10);
  EXPECT_EQ(rig.page.clock(), "60");
  EXPECT_EQ(rig.page.clockColour(), kRed);

  // B is the only team left: no false start, an answer; Cancel puts Announced back.
  rig.page.verdicts = {V::Cancel};
  rig.pressNow(2);
  ASSERT_EQ(rig.page.boxes.size(), 2u);
  EXPECT_EQ(rig.page.boxes[1].kind, Box::Verdict);
  // No signal has been given yet, so there is no reaction time to show.
  EXPECT_EQ(rig.page.boxes[1].caption, "Вопрос");
  EXPECT_EQ(stateName(rig), "Announced");
  // B's press has its own row's sound and not the window.wav of a false start.
  EXPECT_EQ(rig.sounds().back(), "hammer1.wav");
}

TEST(BrainRing, FalseStartBoxOpenPastTheDelayLeavesDelayWithoutASignal) {
  Rig rig(GameType::BrainRing);
  teams(rig, 2);
  rig.engine.OnStart();
  // A draw of 0 gives the shortest delay, 200 ms, so its timer runs out well inside the 1000 ms
  // that the box stays open.
  rig.random.script = {0};
  rig.engine.OnRestart();
  rig.page.onBox = [&] { rig.run(1000); };
  rig.pressNow(1);
  // Still the delay, whose timer is spent: the hall reads "Вопрос", no signal
  // comes, and the quiz master's button (which calls time only on an
  // announced question) does nothing.
  EXPECT_EQ(rig.phase(), Phase::Question);
  // The timer fired while the box was open and was not set again, so nothing is left that could
  // bring the signal.
  EXPECT_TRUE(rig.timers.due.empty());
  rig.run(400);
  rig.pressNow(12);
  rig.run(1600);
  EXPECT_EQ(rig.phase(), Phase::Question);
  EXPECT_FALSE(rig.heardSignal.heard);
  EXPECT_TRUE(rig.timers.due.empty());
  EXPECT_EQ(std::count(rig.sounds().begin(), rig.sounds().end(), "1sec.wav"), 0);
  // Calling time again starts a new delay. It is at most 699 ms, so after 700 ms the signal has
  // sounded whatever number was drawn, and its one second is not over yet.
  rig.engine.OnRestart();
  rig.run(700);
  EXPECT_EQ(stateName(rig), "Signal60");
}

struct MultiFalseStartCase {
  int teams;
  const char* stateAfter;
  const char* clockAfter;
  bool balloon;
  const char* focusAfter;  // announced afresh: "Время!" is next again
};

class MultiBrainFalseStart : public ::testing::TestWithParam<MultiFalseStartCase> {};

// Unlike Brain-Ring, a lone team's early press is a false start here too and ends the question.
// With one team left the question is announced afresh and the focus moves to the restart button.
// With two left it simply goes on and the focus is not touched.
TEST_P(MultiBrainFalseStart, RemainingTeamsDecideHowTheQuestionGoesOn) {
  const MultiFalseStartCase& c = GetParam();
  Rig rig(GameType::MultiBrain);
  teams(rig, c.teams);
  rig.engine.OnStart();
  // An announced question does not count down: after three seconds the clock still has to show 60.
  rig.run(3000);
  // A value the engine does not set itself, so finding it again afterwards proves that the focus
  // was left alone.
  rig.page.focus = "elsewhere";
  rig.pressNow(1);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].caption, "Фальстарт");
  EXPECT_EQ(rig.page.focus, c.focusAfter);
  EXPECT_EQ(rig.page.statusRaised, 0);
  EXPECT_EQ(stateName(rig), c.stateAfter);
  // The clock is redrawn on a tick, so one has to pass before it is read.
  rig.run(10);
  EXPECT_EQ(rig.page.clock(), c.clockAfter);
  EXPECT_EQ(rig.sounds().back(), c.balloon ? "balloon.wav" : "window.wav");
}

INSTANTIATE_TEST_SUITE_P(
    Teams, MultiBrainFalseStart,
    ::testing::Values(MultiFalseStartCase{1, "Idle", "", true, "start"},
                      MultiFalseStartCase{2, "Announced", "60", false, "restart"},
                      MultiFalseStartCase{3, "Announced", "60", false, "elsewhere"}));

// The words on screen come from the console's GameTexts; the score log does
// not: a game played in another language writes the same bytes.
class EnglishTexts : public GameTexts {
 public:
  std::string falseStartStatus() const override { return "false start"; }
  std::string teamAnsweringStatus() const override { return "team answers"; }
  std::string teamVerdictQuestion(const std::string& name, int button) const override {
    return "Team " + name + " (button " + std::to_string(button) + ") answers. Right?";
  }
  // The reaction arrives as ready text and is empty when there is none to report, which leaves the
  // trailing space that the test below expects.
  std::string questionCaption(const std::string& reaction) const override {
    return "Question " + reaction;
  }
  std::string falseStartMessage(const std::string& name, int button) const override {
    return name + " (button " + std::to_string(button) + ") false start";
  }
  std::string falseStartCaption() const override { return "False start"; }
};

// Holds copies of what the rig recorded, because the rig is destroyed when the function that plays
// the question returns.
struct PlayedQuestion {
  std::vector<std::string> statuses;  // the status line while each box was open
  std::vector<Box> boxes;
  std::vector<std::string> log;
};

// A false start by A, then B answers right.
PlayedQuestion playFalseStartThenAnswer(const GameTexts* texts) {
  // A null texts pointer leaves the console with its default Russian words.
  Rig rig(Rig::settingsFor(GameType::BrainRing, "CON"), texts);
  teams(rig, 2);
  PlayedQuestion played;
  rig.engine.OnStart();
  // The status line has to be read while the box is open, since it is cleared once the box closes.
  rig.page.onBox = [&] { played.statuses.push_back(rig.page.status()); };
  rig.pressNow(1);
  rig.page.verdicts = {V::Yes};
  rig.page.onBox = [&] { played.statuses.push_back(rig.page.status()); };
  // With A barred, B is the only team left, so this press gets a verdict although time has not
  // been called.
  rig.pressNow(2);
  played.boxes = rig.page.boxes;
  played.log = rig.log.lines;
  return played;
}

TEST(BrainRing, ScreensSpeakTheGivenTextsAndTheLogStaysTheSame) {
  const EnglishTexts english;
  const PlayedQuestion en = playFalseStartThenAnswer(&english);
  const PlayedQuestion ru = playFalseStartThenAnswer(nullptr);

  EXPECT_EQ(en.statuses, (std::vector<std::string>{"false start", "team answers"}));
  ASSERT_EQ(en.boxes.size(), 2u);
  EXPECT_EQ(en.boxes[0].text, "A (button 1) false start");
  EXPECT_EQ(en.boxes[0].caption, "False start");
  EXPECT_EQ(en.boxes[1].text, "Team B (button 2) answers. Right?");
  EXPECT_EQ(en.boxes[1].caption, "Question ");

  EXPECT_EQ(ru.statuses, (std::vector<std::string>{"фальстарт", "отвечает команда"}));
  ASSERT_EQ(ru.boxes.size(), 2u);
  EXPECT_EQ(ru.boxes[1].text, "Отвечает команда \"B\" (кнопка 2). Ответ зачтен?");

  // Two empty logs would also be equal, so the comparison means something only once a line is
  // known to be there.
  ASSERT_FALSE(en.log.empty());
  EXPECT_EQ(en.log, ru.log);
}

}  // namespace
}  // namespace buzz::testing
