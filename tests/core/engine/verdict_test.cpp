// A verdict given from another screen (Console::giveVerdict) ends the
// question exactly as the page's own box does, only the first answer counts,
// and nothing else ends the question while the box waits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FactListener.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

// What the hall heard: the phases and the verdicts, in order.
struct HallLog : FactListener {
  void onFact(const GameFact& f, const GameSnapshot&) override {
    if (const auto* p = std::get_if<fact::PhaseChanged>(&f)) {
      heard.push_back("phase " + std::to_string(static_cast<int>(p->phase)) + " row " +
                      std::to_string(p->row));
    } else if (const auto* r = std::get_if<fact::VerdictRequested>(&f)) {
      heard.push_back("asked " + std::to_string(r->row) + " " + r->caption + " " + r->text);
      requests.push_back(*r);
    } else if (const auto* g = std::get_if<fact::VerdictGiven>(&f)) {
      heard.push_back("given " + std::to_string(g->row) + " " +
                      std::to_string(static_cast<int>(g->verdict)));
    }
  }
  std::vector<std::string> heard;
  std::vector<fact::VerdictRequested> requests;
};

struct VerdictCase {
  const char* name;
  GameType type;
  V verdict;
  bool logs;  // the verdict writes a line
};

// Everything a screen or the log shows once the verdict is over.
struct Seen {
  std::vector<std::string> heard;
  std::vector<std::string> log;
  std::string status, team, clock;
  int selection = -1;
  Phase phase = Phase::Idle;
  bool verdictPending = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class VerdictFromAnyScreen : public ::testing::TestWithParam<VerdictCase> {
 protected:
  // The same question in each format up to the verdict box: team "A" answers.
  static void askVerdict(Rig& rig) {
    rig.team(0, "A", 1);
    rig.team(1, "B", 2);
    rig.team(2, "C", 3);
    rig.engine.OnStart();
    if (rig.ctx.format().type != GameType::Brainzion && rig.ctx.format().type != GameType::OwnGame)
      rig.engine.OnRestart();
    rig.run(1500);  // past the random delay and the signal
    rig.pressNow(1);
  }
  static Seen seen(Rig& rig, const HallLog& hall) {
    const GameSnapshot& s = rig.console.facts().snapshot();
    return {hall.heard,       rig.log.lines,      rig.page.status(), rig.page.team(),
            rig.page.clock(), rig.page.selection, s.phase,           s.verdict.has_value()};
  }
};

TEST_P(VerdictFromAnyScreen, EndsTheQuestionAsThePagesBoxDoesAndCountsOnce) {
  const VerdictCase& c = GetParam();

  Rig byBox(c.type);
  HallLog boxHall;
  byBox.console.facts().subscribe(boxHall);
  byBox.page.verdicts = {c.verdict};
  askVerdict(byBox);
  ASSERT_EQ(byBox.page.boxes.size(), 1u);

  Rig remote(c.type);
  HallLog remoteHall;
  remote.console.facts().subscribe(remoteHall);
  remote.page.holdBoxes = true;
  askVerdict(remote);
  // The box is open and every screen knows what it asks.
  ASSERT_EQ(remote.page.open, Box::Verdict);
  const auto& asked = remote.console.facts().snapshot().verdict;
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->row, 0);
  EXPECT_EQ(asked->text, remote.page.boxes[0].text);
  EXPECT_EQ(asked->caption, remote.page.boxes[0].caption);
  EXPECT_EQ(asked->choices, (std::array<std::string, 3>{"Да", "Нет", "Отмена"}));
  EXPECT_EQ(remote.page.requests.back(), *asked);
  EXPECT_FALSE(remote.page.status().empty());

  // The box owns the question: the quiz master's commands wait for it.
  remote.engine.OnStart();
  remote.engine.OnRestart();
  remote.engine.OnReset();
  EXPECT_EQ(remote.page.open, Box::Verdict);

  EXPECT_TRUE(remote.console.giveVerdict(c.verdict));
  // The page's box closed, and a second screen's answer finds nothing to answer.
  EXPECT_FALSE(remote.page.open.has_value());
  EXPECT_EQ(remote.page.verdictsClosed, 1);
  const Seen once = seen(remote, remoteHall);
  EXPECT_FALSE(remote.console.giveVerdict(c.verdict == V::Yes ? V::No : V::Yes));
  EXPECT_FALSE(remote.console.dismissFalseStart());
  EXPECT_EQ(seen(remote, remoteHall), once);

  EXPECT_EQ(seen(byBox, boxHall), once);
  EXPECT_FALSE(once.verdictPending);
  EXPECT_EQ(once.status, "");
  EXPECT_EQ(once.team, "");
  EXPECT_EQ(!once.log.empty(), c.logs);
  ASSERT_EQ(remoteHall.requests.size(), 1u);
  EXPECT_EQ(remoteHall.heard.back().rfind("phase", 0), 0u);

  // The game goes on: a verdict given later finds the next box only.
  remote.run(200);
  EXPECT_EQ(remote.page.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VerdictFromAnyScreen,
    ::testing::Values(VerdictCase{"BrainzionYes", GameType::Brainzion, V::Yes, true},
                      VerdictCase{"BrainzionNo", GameType::Brainzion, V::No, true},
                      VerdictCase{"BrainzionCancel", GameType::Brainzion, V::Cancel, false},
                      VerdictCase{"BrainRingYes", GameType::BrainRing, V::Yes, true},
                      VerdictCase{"BrainRingNo", GameType::BrainRing, V::No, false},
                      VerdictCase{"BrainRingCancel", GameType::BrainRing, V::Cancel, false},
                      VerdictCase{"MultiBrainYes", GameType::MultiBrain, V::Yes, true},
                      VerdictCase{"MultiBrainNo", GameType::MultiBrain, V::No, false},
                      VerdictCase{"OwnGameYes", GameType::OwnGame, V::Yes, true},
                      VerdictCase{"OwnGameNo", GameType::OwnGame, V::No, true},
                      VerdictCase{"OwnGameCancel", GameType::OwnGame, V::Cancel, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FalseStartFromAnyScreen, OkEndsTheBoxOnceAndTheQuestionGoesOn) {
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.team(2, "C", 3);
  rig.page.holdBoxes = true;
  rig.engine.OnStart();
  rig.pressNow(1);  // before "Время!"
  ASSERT_EQ(rig.page.open, Box::Warning);
  EXPECT_EQ(rig.console.facts().snapshot().phase, Phase::FalseStart);
  // Every screen knows what the page's box says, so a remote can show it.
  const auto& shown = rig.console.facts().snapshot().falseStart;
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->row, 0);
  EXPECT_EQ(shown->text, rig.page.boxes[0].text);
  EXPECT_EQ(shown->caption, rig.page.boxes[0].caption);
  // Not a verdict: "Да" from a remote does not close it.
  EXPECT_FALSE(rig.console.giveVerdict(V::Yes));
  EXPECT_TRUE(rig.console.dismissFalseStart());
  // The OK from another screen closes the page's own box.
  EXPECT_FALSE(rig.page.open.has_value());
  EXPECT_EQ(rig.page.falseStartsClosed, 1);
  EXPECT_FALSE(rig.console.facts().snapshot().falseStart.has_value());
  EXPECT_FALSE(rig.console.dismissFalseStart());
  EXPECT_EQ(rig.page.falseStartsClosed, 1);
  EXPECT_EQ(rig.console.facts().snapshot().phase, Phase::Question);
  EXPECT_EQ(rig.page.status(), "");
  EXPECT_TRUE(rig.log.lines.empty());
  // "A" may no longer answer; "B" may.
  rig.engine.OnRestart();
  rig.run(1500);
  rig.pressNow(1);
  EXPECT_EQ(rig.page.boxes.size(), 1u);
  rig.pressNow(2);
  ASSERT_EQ(rig.page.boxes.size(), 2u);
  EXPECT_EQ(rig.page.boxes[1].kind, Box::Verdict);
}

}  // namespace
}  // namespace buzz::testing
