// The poll and what surrounds it: lock-out, batches, ties, presentation, the
// reset of the box, score-log failures, and the clock display.

#include <gtest/gtest.h>

#include <array>

#include "engine/EngineFactory.h"
#include "platform/StdRandomSource.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

// ---------------------------------------------------------------------------
// Lock-out

constexpr std::uint32_t kReset = 0xFFFF'FFFFu;  // marks an OnReset in a sequence

// One step of a sequence: a stamp and whether a press of button 3 with that stamp should pass.
// When time is kReset the step is a reset and accepted is never read.
struct Press {
  std::uint32_t time;  // event ticks of 0.1 ms
  bool accepted;
};

struct LockoutCase {
  const char* name;
  std::vector<Press> presses;
};

class Lockout : public ::testing::TestWithParam<LockoutCase> {};

// Calls applyLockout directly with chosen stamps, without going through the poll. All steps of a
// case share one engine, so each expected result depends on the presses accepted before it, and
// the order of the list matters.
TEST_P(Lockout, AcceptsAButtonOncePer4000Ticks) {
  Rig rig(GameType::MultiBrain);
  const std::uint16_t button3 = buttonMask(3);
  for (const Press& p : GetParam().presses) {
    if (p.time == kReset) {
      rig.engine.OnReset();
      continue;
    }
    // Names the stamp in a failure message, since every step of a case fails on the same source
    // line.
    SCOPED_TRACE(p.time);
    // applyLockout returns the bits of the mask that got through, so a rejected single button
    // leaves 0.
    EXPECT_EQ(rig.engine.applyLockout(button3, p.time), p.accepted ? button3 : 0);
  }
}

// Unsigned arithmetic wraps by definition, so kWrap + 100 is the stamp 50 and kWrap + 4000 is
// 3950. Both are smaller numbers than kWrap, so a plain comparison of stamps would go wrong here,
// while an unsigned difference still gives 100 and 4000.
constexpr std::uint32_t kWrap = 0u - 50u;  // 50 ticks before the box clock wraps

// The limit is exact: after 1000, a press at 4999 is 3999 ticks later and rejected, one at 5000 is
// 4000 later and accepted. The second case gets the same result at 5000 with rejected presses in
// between, because the time counts from the last accepted press and not from the last attempt.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Lockout,
    ::testing::Values(
        LockoutCase{"within400ms", {{1000, true}, {4999, false}, {5000, true}, {8999, false}}},
        LockoutCase{"rejectedPressesDoNotExtend",
                    {{1000, true}, {3000, false}, {4999, false}, {5000, true}}},
        LockoutCase{"acrossTheWrap",
                    {{kWrap, true},
                     {kWrap + 30, false},
                     {kWrap + 100, false},
                     {kWrap + 3999, false},
                     {kWrap + 4000, true}}},
        // After a reset the next press counts whatever its stamp, even one that
        // a stamp of "reset minus 4000" would shut out.
        LockoutCase{"afterResetAnyStamp",
                    {{kReset, false}, {0u - 2000u, true}, {kReset, false}, {0, true}}},
        LockoutCase{"resetRearms", {{1000, true}, {kReset, false}, {1100, true}, {1200, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bit 0 is button 1. At 2000 button 2 is only 1000 ticks past its press, so just button 3 gets
// through. At 5000 buttons 1 and 2 are exactly 4000 ticks on and pass, while button 3, accepted at
// 2000, is at 3000 and stays out.
TEST(LockoutMask, ButtonsAreLockedOutEachOnItsOwn) {
  Rig rig(GameType::MultiBrain);
  EXPECT_EQ(rig.engine.applyLockout(0x0003, 1000), 0x0003);
  EXPECT_EQ(rig.engine.applyLockout(0x0006, 2000), 0x0004);
  EXPECT_EQ(rig.engine.applyLockout(0x0007, 5000), 0x0001 | 0x0002);
}

// ---------------------------------------------------------------------------
// Batches

class Batch : public ::testing::Test {
 protected:
  // In this format calling time gives the one-second signal at once, so 1500 ms later the question
  // is half a second into its answer window, where a press leads to a verdict box and not to a
  // false start.
  Batch() : rig(GameType::MultiBrain) {
    rig.team(0, "A", 1);
    rig.team(1, "B", 2);
    rig.team(2, "C", 3);
    rig.team(3, "", 4);  // no team on button 4
    rig.engine.OnStart();
    rig.engine.OnRestart();
    rig.run(1500);
  }
  Rig rig;
};

TEST_F(Batch, OnePressIsJudgedPerPollAndTheRestOfTheBatchIsLost) {
  rig.engine.barFromQuestion(2);
  // One report after another, a tenth of a millisecond apart, the last one now.
  const auto report = [&](int button, std::uint32_t earlier) {
    // The box stamps in ticks of 0.1 ms. Subtracting from the present box time keeps the queue in
    // time order, oldest report first.
    rig.link.pending.push_back({MCR_EV_KEY, buttonMask(button), rig.boxTime() - earlier});
  };
  report(4, 3);  // nobody holds it
  report(3, 2);  // may not answer
  report(2, 1);  // judged
  report(1, 0);  // dropped
  // Cancel leaves the question open and bars nobody, so a later press by A can still open a box.
  // With a verdict that ended the question, a press wrongly kept from the batch would go
  // unnoticed.
  rig.page.verdicts = {V::Cancel};
  // One direct call of the poll makes the four reports a single batch.
  rig.engine.OnTimer(QuestionEngine::kPollTimer);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].text, "Отвечает команда \"B\" (кнопка 2). Ответ зачтен?");
  // Gives later polls the chance to bring up the press of button 1, had it been queued.
  rig.run(100);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
  // The dropped press still started A's lock-out.
  rig.pressNow(1);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
  // With the 100 ms above this makes 400 ms, or 4000 ticks, since the batch, so button 1 is free
  // again and its press is judged.
  rig.run(300);
  rig.page.verdicts = {V::Cancel};
  rig.pressNow(1);
  EXPECT_EQ(rig.page.boxes.size(), 2u);
}

// The number the scripted random source hands out, and the row expected to win. Winners are row
// indexes from 0, not button numbers.
struct TieCase {
  std::uint32_t draw;
  int winner;
};

class Tie : public ::testing::TestWithParam<TieCase> {};

// Four buttons are in the event, but row 1 is barred, leaving rows 0, 2 and 5. The draw is an
// index into that shorter list: 1 gives row 2, and 2 gives row 5, the team on button 6.
TEST_P(Tie, OneDrawAmongTheEligibleTeamsOfTheEvent) {
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.team(2, "C", 3);
  rig.team(5, "F", 6);
  rig.engine.barFromQuestion(1);
  rig.random.script = {GetParam().draw};
  const std::uint16_t mask = buttonMask(1) | buttonMask(2) | buttonMask(3) | buttonMask(6);
  EXPECT_EQ(rig.engine.pickWinner(mask), GetParam().winner);
  // A single draw below 3, the number of eligible teams. Drawing below 4 and trying again on a
  // barred team would fail both checks.
  EXPECT_EQ(rig.random.draws, 1);
  EXPECT_EQ(rig.random.lastN, 3u);
}

INSTANTIATE_TEST_SUITE_P(Draws, Tie,
                         ::testing::Values(TieCase{0, 0}, TieCase{1, 2}, TieCase{2, 5}));

TEST(FairTie, ThreeTeamsInOneEventWinAboutEquallyOften) {
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.team(2, "C", 3);
  // The same console's engine, drawing from the production generator.
  StdRandomSource seeded(20240611);
  // Shares the rig's console, clock and outputs and replaces only the random source. The fixed
  // seed makes the counts below the same on each run with the same library.
  const auto engine = makeQuestionEngine(
      EngineDeps{rig.ctx, rig.console.display(), ConsoleInternals::facts(rig.console), rig.clock,
                 seeded, rig.snd, rig.beeper, rig.console.sources(), rig.out});
  constexpr int kDraws = 30000;
  std::array<int, 3> wins{};
  // The winning row serves as the index into wins. That fits because rows 0 to 2 hold the three
  // buttons of mask 0x0007 and none of them is barred.
  for (int k = 0; k < kDraws; ++k) ++wins[static_cast<std::size_t>(engine->pickWinner(0x0007))];
  // Each team should win about 10000 of 30000 draws. The tolerance of 0.015 allows 450 either way,
  // more than five standard deviations of about 82.
  for (int w : wins) EXPECT_NEAR(static_cast<double>(w) / kDraws, 1.0 / 3, 0.015);
  // Button 4 belongs to no team, so there is nobody to choose and the result is -1.
  EXPECT_EQ(engine->pickWinner(0x0008), -1);
}

// Sources built without a seed must differ from each other. One equal pair could be chance, so the
// test fails only if all eight pairs agree, which for independent draws below 2^30 practically
// cannot happen.
TEST(FairTie, ProductionSourceIsNotTheSameEveryRun) {
  StdRandomSource a;
  StdRandomSource b;
  int same = 0;
  for (int k = 0; k < 8; ++k) same += a.below(1u << 30) == b.below(1u << 30) ? 1 : 0;
  EXPECT_LT(same, 8);
}

// In the ring formats button 12 starts a question and beeps; here it must do neither.
TEST(QuizMaster, ButtonTwelveIsNothingOfItsOwnInTheAuction) {
  Rig rig(GameType::Brainzion);
  rig.pressNow(12);
  EXPECT_EQ(rig.phase(), Phase::Idle);
  EXPECT_TRUE(rig.beeper.beeps.empty());
}

// ---------------------------------------------------------------------------
// Presentation

class Presentation : public ::testing::Test {
 protected:
  // Button 0 means that a team has no button yet. The focused row is the one that takes the next
  // button pressed.
  Presentation() : rig(GameType::Brainzion) {
    rig.team(0, "A", 0);
    rig.team(1, "B", 0);
    rig.team(2, "C", 0);
    rig.ctx.teams.setPresentationMode(true);
    rig.presentation.focused = 0;
  }
  // The 500 ms outlast the 400 ms lock-out, so a test may press the same button again and see the
  // presentation's own answer to it rather than a locked button.
  void pressAt(std::uint16_t mask) {
    rig.run(500);
    rig.press(mask);
    rig.engine.OnTimer(QuestionEngine::kPollTimer);
  }
  Rig rig;
};

TEST_F(Presentation, EachTeamClaimsItsButtonInTurnThenThePresentationEnds) {
  rig.run(500);
  rig.pressButton(3);
  rig.pressButton(7);  // a second event of the batch is not presented
  rig.engine.OnTimer(QuestionEngine::kPollTimer);
  EXPECT_EQ(rig.row(0).button, 3);
  EXPECT_EQ(rig.presentation.focused, 1);
  // The digit in the sound name follows the row and not the button: button 3 was pressed, but it
  // went to row 0.
  EXPECT_EQ(rig.sounds(), std::vector<std::string>{"click0.wav"});
  EXPECT_EQ(rig.beeper.beeps, std::vector<BeepKind>{BeepKind::Warning});

  // A button already taken changes neither the row nor the focus. It adds two beeps where a
  // successful claim adds one, which brings the count from 1 to 3.
  pressAt(buttonMask(3));  // row 0 above already holds it
  EXPECT_EQ(rig.row(1).button, 0);
  EXPECT_EQ(rig.presentation.focused, 1);
  EXPECT_EQ(rig.beeper.beeps.size(), 3u);

  pressAt(buttonMask(5) | buttonMask(1));  // both bits of one event, in row order
  EXPECT_EQ(rig.row(1).button, 1);
  EXPECT_EQ(rig.row(2).button, 5);
  // Row 3 has no name: the presentation ends.
  EXPECT_EQ(rig.presentation.ended, 1);
  EXPECT_FALSE(rig.ctx.teams.presentationMode());
  // Each claim is logged when it is made, beginning with row, name and button.
  EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"0|A|3|200|0", "1|B|1|200|0", "2|C|5|200|0"}));
  EXPECT_TRUE(rig.page.boxes.empty());

  // Presses belong to the game again.
  rig.engine.OnStart();
  // Button 3 is A's since the presentation, so the press now reaches the question and opens a box.
  rig.page.verdicts = {V::Cancel};
  pressAt(buttonMask(3));
  EXPECT_EQ(rig.page.boxes.size(), 1u);
}

// The limit is on the button number compared with the count of active rows. In Brain-Ring, with
// two rows, button 3 is refused even though row 0 is waiting, while button 2 may go to row 0.
TEST_F(Presentation, ButtonsBeyondTheActiveRowsAreNotPresented) {
  pressAt(buttonMask(9));
  EXPECT_EQ(rig.row(0).button, 0);
  EXPECT_EQ(rig.beeper.beeps, std::vector<BeepKind>{BeepKind::Warning});

  Rig ring(GameType::BrainRing);
  ring.team(0, "A", 0);
  ring.team(1, "B", 0);
  ring.ctx.teams.setPresentationMode(true);
  ring.presentation.focused = 0;
  ring.pressNow(3);
  EXPECT_EQ(ring.row(0).button, 0);
  ring.run(500);
  ring.pressNow(2);
  EXPECT_EQ(ring.row(0).button, 2);
  EXPECT_EQ(ring.sounds(), std::vector<std::string>{"hammer0.wav"});
}

// With no row focused, and equally with no hooks set, a press beeps twice and assigns nothing. The
// engine has to cope with a null hook pointer, as the last step shows with 2 + 2 beeps.
TEST_F(Presentation, WithoutAFocusedRowOnlyBeeps) {
  rig.presentation.focused = -1;
  pressAt(buttonMask(1));
  EXPECT_EQ(rig.beeper.beeps, (std::vector<BeepKind>{BeepKind::Warning, BeepKind::Warning}));
  EXPECT_TRUE(rig.log.lines.empty());

  rig.engine.setPresentationHooks(nullptr);
  pressAt(buttonMask(2));
  EXPECT_EQ(rig.beeper.beeps.size(), 4u);
}

// ---------------------------------------------------------------------------
// Reset of the question and the box

TEST(Reset, RestartsTheBoxAndReportsTheHeldMask) {
  // The mask 0x0a05 stands for buttons 1, 3, 10 and 12 and is printed in lower-case hex without
  // leading zeros. The reset also throws away the press still waiting in the link and lifts the
  // bar on the team.
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.engine.barFromQuestion(0);
  rig.link.heldMask = 0x0a05;
  rig.press(buttonMask(1));
  // Taken just before the reset, so that only the drain done by OnReset is counted.
  const int drains = rig.link.drains;
  rig.engine.OnReset();
  EXPECT_EQ(rig.out.str(), "Start fail mask = 0xa05\n");
  EXPECT_EQ(rig.link.drains, drains + 1);
  EXPECT_TRUE(rig.link.pending.empty());
  EXPECT_TRUE(rig.engine.mayAnswer(0));
  EXPECT_TRUE(rig.page.rowEnabled[0]);
  EXPECT_EQ(rig.page.focus, "start");
  EXPECT_TRUE(rig.page.boxes.empty());
}

// A box that does not answer the restart costs only a message, on screen and in the output. The
// question started from inside the error box goes on to a false start, whose box is therefore
// second in the list.
TEST(Reset, ASilentBoxIsReportedAndTheGameGoesOn) {
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.link.restartOk = false;
  // The error box holds nothing up: a press while it is open is judged.
  rig.page.onBox = [&] {
    rig.engine.OnStart();
    rig.run(500);
    rig.page.verdicts = {V::Cancel};
    rig.pressNow(1);
  };
  rig.engine.OnReset();
  rig.settle();
  ASSERT_EQ(rig.page.boxes.size(), 2u);
  EXPECT_EQ(rig.page.boxes[0].kind, Box::Error);
  EXPECT_EQ(rig.page.boxes[0].text, "Error: sendRestart() timed out");
  EXPECT_EQ(rig.page.boxes[0].caption, "Error");
  EXPECT_EQ(rig.page.boxes[1].caption, "Фальстарт");
  EXPECT_EQ(rig.out.str(), "Error: sendRestart() timed out\n");
}

// ---------------------------------------------------------------------------
// A score log that cannot be written must not freeze the game.

struct LogFailCase {
  // failFrom counts the lines that still succeed: 0 makes the first append fail, 1 the second, and
  // -1 turns failures off.
  const char* name;
  GameType type;
  int failFrom;  // lines written before the failing append
};

class LogFailure : public ::testing::TestWithParam<LogFailCase> {};

// A right answer opens the verdict box, then writing the score fails and the error box follows.
// The first hook runs in the verdict box and installs the second, which thus runs in the error
// box.
TEST_P(LogFailure, VerdictThatCannotBeLoggedEndsTheQuestionAndIsReportedOnce) {
  const LogFailCase& c = GetParam();
  Rig rig(c.type);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.engine.OnStart();
  rig.engine.OnRestart();
  rig.run(1500);
  rig.log.failFrom = c.failFrom;
  rig.page.verdicts = {V::Yes};
  bool cleanInsideErrorBox = false;
  rig.page.onBox = [&] {
    // Set up for the error box that follows the verdict.
    rig.page.onBox = [&] {
      // The question must be closed and the hall and page cleared before the error box opens,
      // because timers keep running while it is up. Cleaning up afterwards would leave the game
      // stuck in the answer for as long as nobody closes the box.
      cleanInsideErrorBox = rig.phase() == Phase::Idle && !rig.hall().verdict && !rig.page.open &&
                            rig.page.status().empty() && rig.page.team().empty();
      rig.run(100);
    };
  };
  rig.pressNow(1);

  ASSERT_EQ(rig.page.boxes.size(), 2u);
  EXPECT_EQ(rig.page.boxes[1].kind, Box::Error);
  EXPECT_EQ(rig.page.boxes[1].caption, "Error");
  EXPECT_NE(rig.page.boxes[1].text.find("scores.log"), std::string::npos);
  EXPECT_NE(rig.page.boxes[1].text.find("Permission denied"), std::string::npos);
  // The append is not tried again, neither by the polls inside the error box nor when the question
  // ends.
  EXPECT_EQ(rig.log.failures, 1);
  EXPECT_TRUE(cleanInsideErrorBox);
  EXPECT_EQ(rig.phase(), Phase::Idle);
  EXPECT_FALSE(rig.hall().verdict);

  // The next question is played and logged as usual.
  rig.log.failFrom = -1;
  rig.engine.OnStart();
  rig.engine.OnRestart();
  rig.run(1500);
  rig.page.verdicts = {V::Yes};
  rig.pressNow(2);
  EXPECT_EQ(rig.page.boxes.size(), 3u);
  EXPECT_EQ(rig.page.boxes[2].kind, Box::Verdict);
  EXPECT_GT(rig.row(1).score, 0);
  ASSERT_FALSE(rig.log.lines.empty());
  // Searching backwards from position 0 can only match at the start, so this checks that the line
  // begins with row 1 and team B.
  EXPECT_EQ(rig.log.lines.back().rfind("1|B|", 0), 0u);
}

// Brainzion is listed twice because its verdict writes more than one line: with 1 the first line
// goes out and the second fails, and that too must end the question.
INSTANTIATE_TEST_SUITE_P(Formats, LogFailure,
                         ::testing::Values(LogFailCase{"Brainzion_money", GameType::Brainzion, 0},
                                           LogFailCase{"Brainzion_score", GameType::Brainzion, 1},
                                           LogFailCase{"BrainRing", GameType::BrainRing, 0},
                                           LogFailCase{"MultiBrain", GameType::MultiBrain, 0},
                                           LogFailCase{"OwnGame", GameType::OwnGame, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both claims fail to reach the log, so failures is 2, but the second falls while the error box is
// open and gets no box of its own. Neither claim moves the focus, so once the log works again
// button 3 still goes to row 0.
TEST(LogFailurePresentation, ReportedOnceAndThePresentationGoesOn) {
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 0);
  rig.team(1, "B", 0);
  rig.ctx.teams.setPresentationMode(true);
  rig.presentation.focused = 0;
  rig.log.failFrom = 0;
  // Another press fails on the same file while the first error box is open.
  rig.page.onBox = [&] {
    rig.run(500);
    rig.pressNow(2);
  };
  rig.pressNow(1);
  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_EQ(rig.page.boxes[0].kind, Box::Error);
  EXPECT_EQ(rig.log.failures, 2);
  rig.log.failFrom = -1;
  rig.run(500);
  rig.pressNow(3);
  EXPECT_EQ(rig.row(0).button, 3);
  EXPECT_EQ(rig.presentation.focused, 1);
}

// ---------------------------------------------------------------------------
// The clock display

TEST(ClockDisplay, ShowsTwoHalvesFromTenAndOneCentredDigitBelow) {
  // Labels 0 and 1 are the tens and ones halves, label 2 the centred digit. Changing from 10 to 9
  // has to blank both halves as well as write the single digit, or old text would stay beside it.
  Rig rig(GameType::MultiBrain);
  rig.engine.showClock(10, kBlack);
  EXPECT_EQ(rig.page.digits[0], "1");
  EXPECT_EQ(rig.page.digits[1], "0");
  EXPECT_EQ(rig.page.digits[2], "");
  EXPECT_FALSE(rig.page.singleVisible);
  rig.engine.showClock(9, kBlack);
  EXPECT_EQ(rig.page.digits[0], "");
  EXPECT_EQ(rig.page.digits[1], "");
  EXPECT_EQ(rig.page.digits[2], "9");
  EXPECT_TRUE(rig.page.singleVisible);
  rig.engine.showClock(-1, kBlack);
  EXPECT_EQ(rig.page.clock(), "");
  EXPECT_EQ(rig.hall().clockValue, -1);
  EXPECT_TRUE(rig.page.singleVisible);  // a blank clock leaves the visibility alone
}

// Text and colour are tracked apart. From 42 to 41 only the ones label gets new text, but the
// change to red writes the colour of all three labels, the unused one included, taking the count
// from 3 to 6.
TEST(ClockDisplay, RewritesOnlyWhatChanged) {
  Rig rig(GameType::MultiBrain);
  // The first display of a page applies its colour even when it is black.
  EXPECT_EQ(rig.page.colourWrites, 3);
  EXPECT_EQ(rig.page.digitColours[0], kBlack);
  rig.engine.showClock(42, kBlack);
  // Drops the calls made by the first 42, so the check sees only what repeating it does.
  rig.page.digitCalls.clear();
  rig.engine.showClock(42, kBlack);
  EXPECT_TRUE(rig.page.digitCalls.empty());
  EXPECT_EQ(rig.page.colourWrites, 3);
  rig.engine.showClock(41, kRed);
  EXPECT_EQ(rig.page.digitCalls, std::vector<ClockDigit>{ClockDigit::Ones});
  EXPECT_EQ(rig.page.colourWrites, 6);
  EXPECT_EQ(rig.page.digitColours[2], kRed);
}

// The order depends on what is showing: for 42 the centred label is blank and goes first, for 7
// the two halves do. In either case the labels with text are drawn last.
TEST(ClockDisplay, RepaintDrawsBlankLabelsFirst) {
  Rig rig(GameType::MultiBrain);
  rig.engine.showClock(42, kBlack);
  rig.page.digitCalls.clear();
  rig.engine.repaintClock();
  EXPECT_EQ(rig.page.digitCalls,
            (std::vector<ClockDigit>{ClockDigit::Single, ClockDigit::Tens, ClockDigit::Ones}));
  rig.engine.showClock(7, kBlack);
  rig.page.digitCalls.clear();
  rig.engine.repaintClock();
  EXPECT_EQ(rig.page.digitCalls,
            (std::vector<ClockDigit>{ClockDigit::Tens, ClockDigit::Ones, ClockDigit::Single}));
  EXPECT_EQ(rig.page.clock(), "7");
}

}  // namespace
}  // namespace buzz::testing
