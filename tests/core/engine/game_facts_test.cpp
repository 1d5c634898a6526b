// What the hall can follow: the game facts and their snapshot, the press
// order of a question with its gaps and ties, and the display that several
// views share.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/FactListener.h"
#include "engine/GameDisplay.h"
#include "engine/PressOrderText.h"
#include "input/InputDeviceSource.h"
#include "link/KeyboardSource.h"
#include "link/Link.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

// Records every fact by kind, with the snapshot's phase at that moment.
struct FactLog : FactListener {
  // The two vectors grow together, so facts[i] was reported while the snapshot stood at phases[i].
  // The phase is copied because the snapshot moves on with the game.
  void onFact(const GameFact& f, const GameSnapshot& now) override {
    facts.push_back(f);
    phases.push_back(now.phase);
  }
  template <typename T>
  std::vector<T> all() const {
    // Picks one kind of fact out of the mixed list and keeps the order of arrival, so a test can
    // check both the number and the sequence. T must be one of the variant's alternatives, or it
    // does not compile.
    std::vector<T> out;
    for (const GameFact& f : facts) {
      if (const T* t = std::get_if<T>(&f)) out.push_back(*t);
    }
    return out;
  }
  std::vector<GameFact> facts;
  std::vector<Phase> phases;
};

// Two teams in Brain-Ring with the signal sounded and the window open.
struct RingQuestion : ::testing::Test {
  // The log subscribes before OnStart, so the tests also see the start of this first question.
  // Teams come first, which lets the snapshot carry their names from the beginning.
  RingQuestion() : rig(GameType::BrainRing) {
    rig.team(0, "Alpha", 1);
    rig.team(1, "Beta", 2);
    rig.console.facts().subscribe(log);
    rig.engine.OnStart();
    rig.engine.OnRestart();
    rig.run(1000);  // the random delay (200 ms with the scripted draw) and the signal
  }
  Rig rig;
  FactLog log;
};

TEST_F(RingQuestion, AQuestionTellsTheHallEachStepInOrder) {
  rig.page.verdicts = {V::Yes};
  bool answeringInsideBox = false;
  // The Answering phase lasts only as long as the box, so it has to be read in the hook. By the
  // time pressNow returns, the verdict has already moved the phase to Idle.
  rig.page.onBox = [&] {
    const GameSnapshot& s = rig.console.facts().snapshot();
    answeringInsideBox = s.phase == Phase::Answering && s.phaseRow == 1;
  };
  rig.pressNow(2);

  EXPECT_TRUE(answeringInsideBox);
  ASSERT_EQ(log.all<fact::QuestionStarted>().size(), 1u);
  const auto phases = log.all<fact::PhaseChanged>();
  std::vector<Phase> seen;
  for (const auto& p : phases) seen.push_back(p.phase);
  // The signal appears as a fact of its own and not as a phase, so the phase goes from TimeCalled
  // straight to Answering.
  EXPECT_EQ(seen, (std::vector<Phase>{Phase::Question, Phase::TimeCalled, Phase::Answering,
                                      Phase::Idle}));
  ASSERT_EQ(log.all<fact::Signal>().size(), 1u);
  EXPECT_EQ(log.all<fact::Signal>()[0].seconds, 60);

  const auto judged = log.all<fact::PressJudged>();
  ASSERT_EQ(judged.size(), 1u);
  EXPECT_EQ(judged[0].row, 1);
  EXPECT_EQ(judged[0].kind, PressKind::Answer);
  ASSERT_TRUE(judged[0].reactionMs.has_value());
  // The fact carries the press order with the judged mark already set, so a listener need not wait
  // for a later fact to know who is answering.
  ASSERT_EQ(judged[0].presses.presses().size(), 1u);
  EXPECT_TRUE(judged[0].presses.presses()[0].judged);

  const auto verdicts = log.all<fact::VerdictGiven>();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].row, 1);
  EXPECT_EQ(verdicts[0].verdict, V::Yes);
  // The stake's point reached the hall's table.
  EXPECT_EQ(rig.console.facts().snapshot().teams[1].score, 1);
  EXPECT_EQ(rig.console.facts().snapshot().teams[1].name, "Beta");
}

TEST_F(RingQuestion, ATieAndLatePressesAreKeptInOrderWithTheirGaps) {
  rig.random.script = {1};  // the draw picks the second of the tie
  rig.page.verdicts = {V::Cancel};
  rig.page.onBox = [&] {
    // Alpha again while the box is open: past its lock-out, 37.2 ms after the tie.
    rig.link.pending.push_back({0x0000, buttonMask(1), rig.boxTime() + 372});
    rig.engine.OnTimer(QuestionEngine::kPollTimer);
  };
  rig.press(buttonMask(1) | buttonMask(2));
  rig.engine.OnTimer(QuestionEngine::kPollTimer);
  rig.settle();

  const PressOrder& order = rig.engine.presses();
  ASSERT_EQ(order.presses().size(), 2u);  // the late one is Alpha's, locked out
  EXPECT_EQ(order.presses()[0].row, 0);
  EXPECT_EQ(order.presses()[1].row, 1);
  EXPECT_EQ(order.presses()[0].event, order.presses()[1].event);
  EXPECT_FALSE(order.presses()[0].judged);
  EXPECT_TRUE(order.presses()[1].judged);
  EXPECT_TRUE(order.presses()[1].drawn);
  EXPECT_EQ(order.gapTicks(0), 0);

  // A later press of another button is listed with its gap.
  rig.page.verdicts = {V::Cancel};
  rig.page.onBox = [&] {
    rig.link.pending.push_back({0x0000, buttonMask(1), rig.boxTime() + 4372});
    rig.engine.OnTimer(QuestionEngine::kPollTimer);
  };
  rig.run(500);
  rig.link.pending.push_back({0x0000, buttonMask(2), rig.boxTime()});
  rig.engine.OnTimer(QuestionEngine::kPollTimer);
  rig.settle();
  const PressOrder& now = rig.console.facts().snapshot().presses;
  ASSERT_GE(now.presses().size(), 4u);
  EXPECT_EQ(PressOrder::formatGap(*now.gapTicks(3) - *now.gapTicks(2)), "+437.2 мс");
}

// The order outlives the reset so that it can still be read between questions; starting the next
// question is what clears it, in the engine and in the snapshot alike.
TEST_F(RingQuestion, TheNextQuestionStartsAFreshPressOrder) {
  rig.page.verdicts = {V::No};
  rig.pressNow(1);
  EXPECT_EQ(rig.engine.presses().presses().size(), 1u);
  rig.engine.OnReset();
  // The hall still reads the last question's order after the reset ...
  EXPECT_EQ(rig.console.facts().snapshot().presses.presses().size(), 1u);
  rig.engine.OnStart();
  // ... until the next question begins.
  EXPECT_TRUE(rig.engine.presses().empty());
  EXPECT_TRUE(rig.console.facts().snapshot().presses.empty());
  // One start comes from the fixture and one from this test.
  EXPECT_EQ(log.all<fact::QuestionStarted>().size(), 2u);
}

// A second team presses while the first one's verdict box is open: the box
// keeps the question, the press only joins the order.
class PressDuringBox : public ::testing::TestWithParam<GameType> {};

TEST_P(PressDuringBox, OnlyJoinsThePressOrder) {
  Rig rig(GetParam());
  rig.team(0, "Alpha", 1);
  rig.team(1, "Beta", 2);
  FactLog log;
  rig.console.facts().subscribe(log);
  rig.engine.OnStart();
  // The two ring formats need time called before a press counts as an answer. In the others the
  // press is accepted shortly after the start.
  if (GetParam() == GameType::BrainRing || GetParam() == GameType::MultiBrain) {
    rig.engine.OnRestart();
    rig.run(1000);  // past the delay and the signal: the window is open
  } else {
    rig.run(100);
  }
  rig.page.verdicts = {V::Cancel};
  std::string answering;
  // A copy, not a reference: the snapshot changes once the box closes, and the checks below are
  // about what it held while Beta was pressing.
  GameSnapshot inBox;
  rig.page.onBox = [&] {
    rig.run(500);  // Beta's press arrives while the box is open
    // This press is handled inside the one still waiting for its verdict. It must be recorded
    // without opening a second box or replacing the answering team.
    rig.pressNow(2);
    rig.run(100);
    answering = rig.page.team();
    inBox = rig.console.facts().snapshot();
  };
  rig.pressNow(1);

  EXPECT_EQ(answering, "Alpha");
  EXPECT_EQ(inBox.phase, Phase::Answering);
  EXPECT_EQ(inBox.phaseRow, 0);
  ASSERT_EQ(inBox.presses.presses().size(), 2u);
  EXPECT_TRUE(inBox.presses.presses()[0].judged);
  EXPECT_FALSE(inBox.presses.presses()[1].judged);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
  const auto judged = log.all<fact::PressJudged>();
  ASSERT_EQ(judged.size(), 1u);
  EXPECT_EQ(judged[0].row, 0);
  // Checks the whole history, not just the end: a brief switch to Beta's row would leave a
  // PhaseChanged behind even if it were put right afterwards.
  for (const auto& p : log.all<fact::PhaseChanged>()) {
    if (p.phase == Phase::Answering) {
      EXPECT_EQ(p.row, 0);
    }
  }
  // The order the next fact carries does not call Beta's press judged either.
  EXPECT_FALSE(rig.engine.presses().presses()[1].judged);
}

INSTANTIATE_TEST_SUITE_P(Formats, PressDuringBox,
                         ::testing::Values(GameType::Brainzion, GameType::BrainRing,
                                           GameType::MultiBrain, GameType::OwnGame),
                         [](const auto& info) {
                           switch (info.param) {
                             case GameType::Brainzion:
                               return "Brainzion";
                             case GameType::BrainRing:
                               return "BrainRing";
                             case GameType::MultiBrain:
                               return "MultiBrain";
                             case GameType::OwnGame:
                               return "OwnGame";
                           }
                           // Not a legal character in a test name, so a format added to the list
                           // without a case here is rejected by GoogleTest instead of running
                           // under a vague name.
                           return "?";
                         });

// Reports the console cannot order are one event: a draw decides and the
// hall reads a tie. Stamps compare on a clock both reports share: the same
// source's own, or else the console's.
struct Report {
  SourceDescriptor source;
  int button;
  std::int32_t stamp;      // ticks after the first report's stamp
  std::int32_t onConsole;  // the console's ticks minus the stamp
};

// Describes what arrives and what must come of it: who answers, how many teams the draw was among,
// and the lines shown. The draw is an index counted from 0 within the tied teams.
struct StampCase {
  const char* name;
  std::vector<Report> reports;  // in the order they arrive
  std::uint32_t draw;
  std::uint32_t drawnAmong;  // teams in the draw: 1 is no tie
  const char* answers;
  std::vector<std::string> lines;
};

// WithParamInterface adds the parameter without a second Test base, so the prepared question of
// RingQuestion can be reused.
class EqualStamps : public RingQuestion, public ::testing::WithParamInterface<StampCase> {};

TEST_P(EqualStamps, AreATieDrawnAmongTheirTeams) {
  const StampCase& c = GetParam();
  rig.ctx.teams.setTeamCount(3);
  rig.team(2, "Gamma", 3);
  rig.ctx.teams.refreshTeamViews();
  auto& keyboard = *static_cast<FakeSource*>(
      rig.console.addSource(std::make_unique<FakeSource>(KeyboardSource::kDescriptor)));
  const std::uint32_t t0 = rig.boxTime();
  for (const Report& r : c.reports) {
    FakeSource& to = r.source == Link::kDescriptor ? rig.link : keyboard;
    to.consoleOffset = r.onConsole;
    to.pending.push_back(
        {MCR_EV_KEY, buttonMask(r.button), t0 + static_cast<std::uint32_t>(r.stamp)});
  }
  rig.random.script = {c.draw};
  rig.page.verdicts = {V::Cancel};
  rig.engine.OnTimer(QuestionEngine::kPollTimer);

  ASSERT_EQ(rig.page.boxes.size(), 1u);
  EXPECT_NE(rig.page.boxes[0].text.find(std::string("\"") + c.answers + "\""), std::string::npos)
      << rig.page.boxes[0].text;
  EXPECT_EQ(rig.random.lastN, c.drawnAmong);
  const GameSnapshot& s = rig.console.facts().snapshot();
  EXPECT_EQ(describePressOrder(s.presses, s.teams), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, EqualStamps,
    ::testing::Values(
        StampCase{"BoxSameStampSecondDrawn",
                  {{Link::kDescriptor, 1, 0, 0}, {Link::kDescriptor, 2, 0, 0}},
                  1,
                  2,
                  "Beta",
                  {"Alpha, Beta — одновременно — жребий: Beta"}},
        StampCase{"BoxSameStampFirstDrawn",
                  {{Link::kDescriptor, 1, 0, 0}, {Link::kDescriptor, 2, 0, 0}},
                  0,
                  2,
                  "Alpha",
                  {"Alpha, Beta — одновременно — жребий: Alpha"}},
        StampCase{"BoxTenthOfAMsApart",
                  {{Link::kDescriptor, 1, 0, 0}, {Link::kDescriptor, 2, 1, 0}},
                  1,
                  1,
                  "Alpha",
                  {"Alpha", "Beta +0.1 мс"}},
        StampCase{"TieThenALaterPress",
                  {{Link::kDescriptor, 1, 0, 0},
                   {Link::kDescriptor, 2, 0, 0},
                   {Link::kDescriptor, 3, 50, 0}},
                  1,
                  2,
                  "Beta",
                  {"Alpha, Beta — одновременно — жребий: Beta", "Gamma +5.0 мс"}},
        StampCase{"OtherSourceSameConsoleTick",
                  {{Link::kDescriptor, 1, 0, 0}, {KeyboardSource::kDescriptor, 2, -3, 3}},
                  1,
                  2,
                  "Beta",
                  {"Alpha, Beta (клавиатура) — одновременно — жребий: Beta"}},
        StampCase{"OtherSourceSameStampLaterOnTheConsole",
                  {{Link::kDescriptor, 1, 0, 0}, {KeyboardSource::kDescriptor, 2, 0, 5}},
                  1,
                  1,
                  "Alpha",
                  {"Alpha", "Beta (клавиатура) +0.5 мс"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PressOrderGaps, SameSourceUsesItsStampsOtherSourcesTheConsoleClock) {
  PressOrder order;
  const std::uint32_t first = order.nextEvent();
  order.record({0, 1, 4'294'967'000u, 100, Link::kDescriptor});
  order.nextEvent();
  // The box clock wrapped: 296 + 372 ticks later.
  order.record({1, 2, 372u, 900, Link::kDescriptor});
  order.nextEvent();
  order.record({2, 3, 5, 100 + 1234, KeyboardSource::kDescriptor});
  order.markJudged(0, first);
  EXPECT_EQ(order.gapTicks(1), 668);
  EXPECT_EQ(order.gapTicks(2), 1234);
  EXPECT_EQ(PressOrder::formatGap(668), "+66.8 мс");
  EXPECT_EQ(PressOrder::formatGap(-5), "\u22120.5 мс");
  EXPECT_EQ(PressOrder::formatGap(0), "+0.0 мс");
}

struct TextCase {
  const char* name;
  std::vector<PressRecord> presses;  // event numbers as given
  // A row below 0 leaves the order without a judged press, and judgedEvent is then not used.
  int judgedRow;
  std::uint32_t judgedEvent;
  std::vector<std::string> lines;
};

class PressText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PressText, ReadsAsTheHallSeesIt) {
  const TextCase& c = GetParam();
  PressOrder order;
  std::uint32_t event = 0;
  for (PressRecord p : c.presses) {
    while (event < p.event) event = order.nextEvent();
    order.record(p);
  }
  if (c.judgedRow >= 0) order.markJudged(c.judgedRow, c.judgedEvent);
  TeamLines teams;
  teams[0].name = "Эрудиты";
  teams[1].name = "Знатоки";
  teams[2].name = "Совы";
  EXPECT_EQ(describePressOrder(order, teams), c.lines);
}

PressRecord at(int row, std::uint32_t ticks, std::uint32_t event,
               SourceDescriptor source = Link::kDescriptor, bool eligible = true) {
  PressRecord p;
  p.row = row;
  p.button = row + 1;
  p.ticks = ticks;
  p.consoleTicks = ticks;
  p.source = source;
  p.event = event;
  p.eligible = eligible;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PressText,
    ::testing::Values(
        TextCase{"WinnerThenLater",
                 {at(0, 1000, 1), at(1, 1372, 2), at(2, 5000, 3)},
                 0,
                 1,
                 {"Эрудиты", "Знатоки +37.2 мс", "Совы +400.0 мс"}},
        TextCase{"TieDrawn",
                 {at(0, 1000, 1), at(1, 1000, 1), at(2, 1100, 2)},
                 1,
                 1,
                 {"Эрудиты, Знатоки — одновременно — жребий: Знатоки", "Совы +10.0 мс"}},
        TextCase{
            "KeyboardAndGreyed",
            {at(2, 900, 1, Link::kDescriptor, false), at(0, 1000, 2, KeyboardSource::kDescriptor)},
            0,
            2,
            {"Совы (не может отвечать) −10.0 мс", "Эрудиты (клавиатура)"}},
        TextCase{"GamepadBesideTheBox",
                 {at(1, 1000, 1, InputDeviceSource::kDescriptor), at(0, 1150, 2),
                  at(2, 1150, 2, InputDeviceSource::kDescriptor)},
                 1,
                 1,
                 {"Знатоки (геймпад)", "Эрудиты, Совы (геймпад) — одновременно — жребий +15.0 мс"}},
        TextCase{"NothingJudgedYet", {at(0, 1000, 1)}, -1, 0, {"Эрудиты"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every word of the press order comes from the texts given; names stay as typed.
TEST(PressTextWords, ComeFromTheGivenTexts) {
  struct English : GameTexts {
    std::string unnamedButton(int button) const override {
      return "button " + std::to_string(button);
    }
    std::string sourceMark(std::string_view mark) const override {
      return mark == "(клавиатура)" ? "(keyboard)" : mark == "(геймпад)" ? "(gamepad)" : "?";
    }
    std::string cannotAnswerMark() const override { return "(may not answer)"; }
    std::string simultaneousDraw() const override { return "simultaneous — drawn"; }
    std::string millisecondsUnit() const override { return "ms"; }
  } english;
  PressOrder order;
  order.nextEvent();
  order.record(at(2, 900, 1, Link::kDescriptor, false));
  const std::uint32_t tie = order.nextEvent();
  order.record(at(0, 1000, 2, KeyboardSource::kDescriptor));
  order.record(at(1, 1000, 2, InputDeviceSource::kDescriptor));
  order.markJudged(1, tie);
  TeamLines teams;
  teams[0].name = "Эрудиты";
  EXPECT_EQ(describePressOrder(order, teams, english),
            (std::vector<std::string>{
                "button 3 (may not answer) \u221210.0 ms",
                "Эрудиты (keyboard), button 2 (gamepad) — simultaneous — drawn: button 2"}));
}

// No listener is subscribed here: phase, clock, stake, money and the right to answer must all be
// readable from the snapshot without having heard a single fact.
TEST(Snapshot, ALateListenerStartsFromTheSnapshotAlone) {
  Rig rig(GameType::Brainzion);
  rig.team(0, "Alpha", 1, 200);
  rig.ctx.teams.refreshTeamViews();
  rig.engine.OnStart();
  rig.run(3000);  // price 57
  const GameSnapshot& s = rig.console.facts().snapshot();
  EXPECT_EQ(s.phase, Phase::Question);
  EXPECT_EQ(s.clockValue, 57);
  EXPECT_EQ(s.stake, "x1");
  EXPECT_EQ(s.teams[0].money, 200);
  // A bit mask by row; bit 0 stands for the first team.
  EXPECT_EQ(s.mayAnswer & 1u, 1u);
  rig.tick(true);
  EXPECT_EQ(rig.console.facts().snapshot().stake, "x3");
  EXPECT_EQ(rig.console.facts().snapshot().blitzQuestion, 1);
}

// A client numbers what it heard: one that was away (a phone reconnecting)
// sees the gap and redraws from the snapshot, which matches what it missed.
struct NumberedLog : FactListener {
  void onFact(const GameFact&, const GameSnapshot& now) override { seen.push_back(now.sequence); }
  std::vector<std::uint64_t> seen;
};

TEST_F(RingQuestion, FactsAreNumberedSoAClientThatWasAwayKnowsIt) {
  NumberedLog stayed;
  NumberedLog away;
  rig.console.facts().subscribe(stayed);
  rig.console.facts().subscribe(away);
  const std::uint64_t before = rig.console.facts().snapshot().sequence;
  EXPECT_GT(before, 0u);  // the start's facts are numbered too

  rig.page.verdicts = {V::No};
  rig.pressNow(2);  // Beta answers wrong; the question goes on
  rig.console.facts().unsubscribe(away);
  const std::uint64_t left = away.seen.back();
  rig.page.verdicts = {V::Yes};
  rig.pressNow(1);  // Alpha answers while the client is away
  rig.console.facts().subscribe(away);
  rig.engine.OnStart();  // the next question: the client is told again

  ASSERT_FALSE(stayed.seen.empty());
  for (std::size_t k = 0; k < stayed.seen.size(); ++k) EXPECT_EQ(stayed.seen[k], before + 1 + k);
  const auto back = std::find(away.seen.begin(), away.seen.end(), left) + 1;
  ASSERT_NE(back, away.seen.end());
  EXPECT_GT(*back, left + 1);  // the gap it missed
  EXPECT_EQ(rig.console.facts().snapshot().sequence, stayed.seen.back());
  EXPECT_EQ(rig.console.facts().snapshot().teams[0].score, 1);  // what it missed is in the snapshot
}

// A view that leaves while it is being told something.
struct LeavingView : GameView {
  GameDisplay* display = nullptr;
  int texts = 0;
  // Unsubscribes from within the call that the display is making to it. The display must survive
  // losing a view in the middle of telling its views, and must still serve the others.
  void showText(PageLabel, const std::string&) override {
    ++texts;
    display->unsubscribe(*this);
  }
};

TEST(Display, ViewsShareItAndALateOneIsBroughtUpToDate) {
  GameDisplay display;
  FakePage first;
  LeavingView leaving;
  leaving.display = &display;
  display.subscribe(first);
  display.subscribe(leaving);
  display.setValueItems({"1", "2", "3"});
  // Comes after the items, since the selection is a position among them: 2 is the third item, the
  // "3" returned at the end.
  display.selectValue(2);
  display.setTextColour(PageLabel::Status, kGreen);
  display.showText(PageLabel::Status, "отвечает команда");
  display.showText(PageLabel::Status, "again");
  EXPECT_EQ(leaving.texts, 1);
  EXPECT_EQ(first.status(), "again");

  display.setRowEnabled(3, false);
  display.setRowEnabled(3, false);  // no change: not sent again
  FakePage late;
  // Set to the opposite of what the display holds, so the check below passes only if syncTo sends
  // disabled rows too.
  late.rowEnabled[3] = true;
  // Brings the page up to date without subscribing it: text, colour, items, selection and row
  // state all come from what the display has remembered.
  display.syncTo(late);
  EXPECT_EQ(late.status(), "again");
  EXPECT_EQ(late.colours[0], kGreen);
  EXPECT_EQ(late.items, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(late.selection, 2);
  EXPECT_FALSE(late.rowEnabled[3]);
  EXPECT_EQ(display.selectedValue(), "3");
}

}  // namespace
}  // namespace buzz::testing
