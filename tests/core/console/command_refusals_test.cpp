// Commands by id: each names what it answers, and one that does not fit the
// game as it stands is refused with its reason and changes nothing a screen
// or the score log sees.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "console/ConsoleCommand.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

// "Брейн-Ринг" with two teams, brought to phase with the boxes left open.
void bringTo(Rig& rig, Phase phase) {
  // The last argument is the button: pressNow(1) answers for team A in row 0, pressNow(2) for team
  // B in row 1.
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.page.holdBoxes = true;
  if (phase == Phase::Idle) return;
  rig.console.startQuestion();
  rig.run(20);
  // The same press counts as a false start or as an answer depending on whether callTime came
  // first, so this branch has to leave before it.
  if (phase == Phase::FalseStart) {
    rig.pressNow(1);  // before "Время!"
    return;
  }
  if (phase == Phase::Question) return;
  rig.console.callTime();
  rig.run(800);  // past the signal's random delay
  // For TimeCalled nothing is pressed, and the signal is left waiting for an answer.
  if (phase == Phase::Answering) rig.pressNow(1);
}

// The id of the box open now, as a screen reads it from the snapshot.
std::uint64_t openBox(const GameSnapshot& s) {
  // Falls back to 0 when neither box is open.
  if (s.verdict) return s.verdict->id;
  return s.falseStart ? s.falseStart->id : 0;
}

struct CommandCase {
  const char* name;
  Phase phase;
  // Built from the snapshot because a box's id is known only once the rig has reached the phase.
  std::function<ConsoleCommand(const GameSnapshot&)> command;
  Refusal expected;
  // Lets GoogleTest name the case in a failure instead of printing the struct's bytes.
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, AcceptedOrRefusedWithItsReason) {
  const CommandCase& c = GetParam();
  Rig rig(GameType::BrainRing);
  bringTo(rig, c.phase);
  // Stops the case if the set-up missed its phase; a refusal met there would prove nothing about
  // the phase named in the table.
  ASSERT_EQ(rig.phase(), c.phase);
  // Taken after the set-up, so that the facts and log lines of bringTo itself don't count as
  // changes made by the command.
  const std::uint64_t sequence = rig.hall().sequence;
  const std::string log = rig.files.files["scores.log"];
  const std::size_t boxes = rig.page.boxes.size();

  const CommandResult result = rig.console.command(c.command(rig.hall()));

  EXPECT_EQ(result.refusal, c.expected) << refusalWords(result.refusal);
  // For an accepted command the refusal value is the whole check; what follows holds for refusals
  // alone.
  if (result.accepted()) return;
  EXPECT_FALSE(refusalWords(result.refusal).empty());
  // Refused: no fact, no line, no box, the phase as it was.
  EXPECT_EQ(rig.hall().sequence, sequence);
  EXPECT_EQ(rig.files.files["scores.log"], log);
  EXPECT_EQ(rig.page.boxes.size(), boxes);
  EXPECT_EQ(rig.phase(), c.phase);
}

// Under a false start this carries the false start's id, so FalseStartVerdict sends an id that is
// open but belongs to the other kind of box. The expected answer is FalseStartOpen, not Stale.
ConsoleCommand verdictFor(const GameSnapshot& s) {
  return cmd::GiveVerdict{openBox(s), Verdict::Yes};
}
// The mirror case: while a verdict is pending it carries the verdict's id, and VerdictPending is
// expected.
ConsoleCommand okFor(const GameSnapshot& s) {
  return cmd::DismissFalseStart{openBox(s)};
}
template <typename C>
std::function<ConsoleCommand(const GameSnapshot&)> plain(C command) {
  // For commands that need nothing from the snapshot. The command is captured by value, as the
  // temporary it came from is gone when the test runs.
  return [command](const GameSnapshot&) { return ConsoleCommand(command); };
}

// A phase inside a command is the one its sender saw: StartQuestion{Phase::Question} sent in Idle
// is refused as WrongPhase, while StartQuestion{} skips that comparison and is judged by the
// game's state alone. ChooseValue{0} is Unchanged because value 0 is already chosen at the start,
// 1 is accepted and 3 lies outside the box. An id of 0 in Idle stands for no box, and gets
// NoVerdict or NoFalseStart.
INSTANTIATE_TEST_SUITE_P(
    PhasesAndCommands, Commands,
    ::testing::Values(
        CommandCase{"IdleStart", Phase::Idle, plain(cmd::StartQuestion{}), Refusal::None},
        CommandCase{"IdleStartExpectingIdle", Phase::Idle, plain(cmd::StartQuestion{Phase::Idle}),
                    Refusal::None},
        CommandCase{"IdleStartSeenInAnotherPhase", Phase::Idle,
                    plain(cmd::StartQuestion{Phase::Question}), Refusal::WrongPhase},
        CommandCase{"IdleVerdict", Phase::Idle, plain(cmd::GiveVerdict{0, Verdict::Yes}),
                    Refusal::NoVerdict},
        CommandCase{"IdleFalseStartOk", Phase::Idle, plain(cmd::DismissFalseStart{0}),
                    Refusal::NoFalseStart},
        CommandCase{"IdleUndo", Phase::Idle, plain(cmd::Undo{}), Refusal::NothingToUndo},
        CommandCase{"IdleRedo", Phase::Idle, plain(cmd::Redo{}), Refusal::NothingToRedo},
        CommandCase{"ValueOutsideTheBox", Phase::Idle, plain(cmd::ChooseValue{3}),
                    Refusal::NoSuchValue},
        CommandCase{"ValueAlreadyChosen", Phase::Idle, plain(cmd::ChooseValue{0}),
                    Refusal::Unchanged},
        CommandCase{"AnotherValue", Phase::Idle, plain(cmd::ChooseValue{1}), Refusal::None},
        CommandCase{"CheckboxTheFormatLacks", Phase::Idle, plain(cmd::ToggleDouble{true}),
                    Refusal::NoCheckbox},
        CommandCase{"QuestionTime", Phase::Question, plain(cmd::CallTime{Phase::Question}),
                    Refusal::None},
        CommandCase{"QuestionResetSeenAfterTime", Phase::Question,
                    plain(cmd::ResetQuestion{Phase::TimeCalled}), Refusal::WrongPhase},
        CommandCase{"TimeCalledReset", Phase::TimeCalled, plain(cmd::ResetQuestion{}),
                    Refusal::None},
        CommandCase{"AnsweringStart", Phase::Answering, plain(cmd::StartQuestion{}),
                    Refusal::VerdictPending},
        CommandCase{"AnsweringReset", Phase::Answering, plain(cmd::ResetQuestion{}),
                    Refusal::VerdictPending},
        CommandCase{"AnsweringVerdict", Phase::Answering, verdictFor, Refusal::None},
        CommandCase{"AnsweringVerdictForABoxNotAskedYet", Phase::Answering,
                    [](const GameSnapshot& s) -> ConsoleCommand {
                      // One above the open box's id, so not issued yet. It is refused as
                      // VerdictPending; Stale is for ids already settled, as the VerdictIds tests
                      // show.
                      return cmd::GiveVerdict{openBox(s) + 1, Verdict::Yes};
                    },
                    Refusal::VerdictPending},
        CommandCase{"AnsweringFalseStartOk", Phase::Answering, okFor, Refusal::VerdictPending},
        CommandCase{"FalseStartOk", Phase::FalseStart, okFor, Refusal::None},
        CommandCase{"FalseStartVerdict", Phase::FalseStart, verdictFor, Refusal::FalseStartOpen},
        CommandCase{"FalseStartTime", Phase::FalseStart, plain(cmd::CallTime{}),
                    Refusal::FalseStartOpen}),
    [](const auto& info) { return std::string(info.param.name); });

// A verdict is matched by its id, so an answer sent twice can't score twice: the first Yes gives
// team A its point, and the repeats leave score, sequence and log alone.
TEST(VerdictIds, ARepeatedVerdictIsStaleAndChangesNothing) {
  Rig rig(GameType::BrainRing);
  bringTo(rig, Phase::Answering);
  const std::uint64_t id = rig.hall().verdict->id;
  ASSERT_TRUE(rig.console.command(cmd::GiveVerdict{id, Verdict::Yes}).accepted());
  ASSERT_EQ(rig.row(0).score, 1);
  // Recorded after the accepted verdict, whose own changes are expected; from here on nothing may
  // be added.
  const std::uint64_t sequence = rig.hall().sequence;
  const std::string log = rig.files.files["scores.log"];

  // A second screen, or the same one twice, with the same answer or another.
  EXPECT_EQ(rig.console.command(cmd::GiveVerdict{id, Verdict::Yes}).refusal, Refusal::Stale);
  // A different answer to a settled id is just as stale, so a late No can't take the point back.
  EXPECT_EQ(rig.console.command(cmd::GiveVerdict{id, Verdict::No}).refusal, Refusal::Stale);
  EXPECT_EQ(rig.row(0).score, 1);
  EXPECT_EQ(rig.hall().sequence, sequence);
  EXPECT_EQ(rig.files.files["scores.log"], log);
}

// Covers a late answer that arrives while a newer box is open. Matching by phase alone would let
// it through, since the phase is Answering both times; the id tells the two requests apart.
TEST(VerdictIds, AVerdictForAnEarlierRequestDoesNotSettleTheNext) {
  Rig rig(GameType::BrainRing);
  bringTo(rig, Phase::Answering);
  const std::uint64_t first = rig.hall().verdict->id;
  // "Отмена": the question goes on, and the other team answers.
  ASSERT_TRUE(rig.console.command(cmd::GiveVerdict{first, Verdict::Cancel}).accepted());
  rig.run(10);
  rig.pressNow(2);
  // Checked before the id is read, since without a second box there is none to read.
  ASSERT_TRUE(rig.hall().verdict);
  const std::uint64_t second = rig.hall().verdict->id;
  // The second request must have a higher id of its own; with a reused one, the late answer below
  // would settle the wrong box.
  ASSERT_GT(second, first);
  const std::string log = rig.files.files["scores.log"];

  EXPECT_EQ(rig.console.command(cmd::GiveVerdict{first, Verdict::Yes}).refusal, Refusal::Stale);
  EXPECT_EQ(rig.files.files["scores.log"], log);
  EXPECT_EQ(rig.phase(), Phase::Answering);
  // The stale answer must also leave the second box open, under the same id, for the real verdict.
  EXPECT_EQ(rig.hall().verdict->id, second);

  EXPECT_TRUE(rig.console.command(cmd::GiveVerdict{second, Verdict::Yes}).accepted());
  EXPECT_EQ(rig.row(1).score, 1);
  // The point goes to team B, who pressed second; the cancelled answer left team A at 0.
  EXPECT_EQ(rig.row(0).score, 0);
}

// The false-start box follows the same rule as a verdict: its id closes it once, and a repeat is
// stale. The page's count of closed boxes stays at 1, so the repeat doesn't reach the screen
// either.
TEST(VerdictIds, TheFalseStartBoxIsAnsweredByItsOwnId) {
  Rig rig(GameType::BrainRing);
  bringTo(rig, Phase::FalseStart);
  const std::uint64_t id = rig.hall().falseStart->id;
  EXPECT_TRUE(rig.console.command(cmd::DismissFalseStart{id}).accepted());
  EXPECT_EQ(rig.page.falseStartsClosed, 1);
  const std::uint64_t sequence = rig.hall().sequence;
  EXPECT_EQ(rig.console.command(cmd::DismissFalseStart{id}).refusal, Refusal::Stale);
  EXPECT_EQ(rig.hall().sequence, sequence);
  EXPECT_EQ(rig.page.falseStartsClosed, 1);
}

}  // namespace
}  // namespace buzz::testing
