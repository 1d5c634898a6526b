// What each phone press is told, from the engine's own judgement: the real
// console on fakes, a phone source that can release several presses as one
// event (as a clock-synced source does for presses within their error), and
// PressResults following the facts.

#include <gtest/gtest.h>

#include <map>

#include "PressResults.h"
#include "ReleasedPresses.h"
#include "net/NetworkSource.h"
#include "support/EngineRig.h"

namespace buzznet {
namespace {

using buzz::Verdict;
using Kind = PressOutcome::Kind;

// Presses wait until the next drain, which hands them all out as one event
// stamped with the clock: simultaneous for the engine. While holding, it keeps
// them back, as a source waiting out its collection window does; with a
// window, the merge of sources keeps what it drained for that long, as it
// does while another phone may still report an earlier touch. Fates come
// when the engine takes the event, as the server's sources tell them.
class OneEventSource : public buzz::ButtonSource, public PressSink {
 public:
  explicit OneEventSource(buzz::MillisClock& clock) : clock_(clock) {}
  void phoneJoined(PhoneId, int) override {}
  void phoneLeft(PhoneId) override {}
  void clockSample(PhoneId, std::int64_t, double, std::int64_t) override {}
  void press(const PhonePress& p) override { waiting_.push_back(p); }
  std::vector<PressFate> takeFates() override {
    std::vector<PressFate> out;
    out.swap(fates_);
    return out;
  }
  buzz::SourceDescriptor descriptor() const override { return buzz::NetworkSource::kDescriptor; }
  bool hasEvents() override { return !holding && !waiting_.empty(); }
  void drainInto(std::vector<buzz::SourcedEvent>& out) override {
    buzz::SourcedEvent ev;
    ev.source = buzz::NetworkSource::kDescriptor;
    ev.event.time = clock_.nowMs() * 10u;
    ev.consoleTicks = ev.event.time;
    for (const PhonePress& p : waiting_) ev.event.mask |= buzz::buttonMask(p.button);
    out.push_back(ev);
    for (const PhonePress& p : waiting_) released_.add(p.tag, ev);
    waiting_.clear();
  }
  bool stop() override {
    for (const PhonePress& p : waiting_) fates_.push_back({p.tag, false, {}});
    waiting_.clear();
    return true;
  }
  bool restart(std::uint16_t&) override { return true; }
  std::uint32_t holdTicks(std::uint32_t) override { return windowMs * 10; }
  void taken(const buzz::SourcedEvent& ev) override { released_.taken(ev, fates_); }
  void lost(const buzz::SourcedEvent& ev) override { released_.lost(ev, fates_); }
  bool holding = false;
  std::uint32_t windowMs = 0;

 private:
  buzz::MillisClock& clock_;
  std::vector<PhonePress> waiting_;
  ReleasedPresses released_;
  std::vector<PressFate> fates_;
};

struct PhoneResults : ::testing::Test {
  PhoneResults() : rig(buzz::GameType::MultiBrain) {
    rig.team(0, "Alpha", 1);
    rig.team(1, "Beta", 2);
    rig.team(2, "Gamma", 3);
    rig.ctx.teams.refreshTeamViews();
    source = static_cast<OneEventSource*>(
        rig.console.addSource(std::make_unique<OneEventSource>(rig.clock)));
    results = std::make_unique<PressResults>(*source);
    rig.console.facts().subscribe(*results);
  }
  ~PhoneResults() override { rig.console.facts().unsubscribe(*results); }

  void timeCalled() {
    rig.engine.OnStart();
    rig.engine.OnRestart();
    rig.run(20);
  }
  // Phone of row presses; the tag is returned.
  std::uint64_t press(int row) {
    const std::uint64_t tag = nextTag++;
    results->track(tag, row);
    source->press({static_cast<PhoneId>(row + 1), tag, row + 1, 0.0, 0});
    return tag;
  }
  // One poll, then the server's tick.
  std::map<std::uint64_t, PressOutcome> poll() {
    rig.step();
    results->settle(rig.console.facts().snapshot());
    std::map<std::uint64_t, PressOutcome> out;
    for (const PressOutcome& o : results->take()) {
      EXPECT_EQ(out.count(o.tag), 0u) << "two results for one press";
      out[o.tag] = o;
    }
    return out;
  }

  buzz::testing::Rig rig;
  OneEventSource* source = nullptr;
  std::unique_ptr<PressResults> results;
  std::uint64_t nextTag = 1;
};

TEST_F(PhoneResults, SimultaneousPressesAreToldTheDraw) {
  timeCalled();
  rig.random.script = {1, 1};  // Alpha's draw fails, Beta (the last) wins
  rig.page.verdicts = {Verdict::Cancel};
  const auto a = press(0);
  const auto b = press(1);
  auto r = poll();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[a].kind, Kind::Tie);
  EXPECT_FALSE(r[a].won);
  EXPECT_EQ(r[a].winner, "Beta");
  EXPECT_EQ(r[b].kind, Kind::Tie);
  EXPECT_TRUE(r[b].won);
  EXPECT_FALSE(results->waiting());
}

TEST_F(PhoneResults, PressBeforeTheSignalIsAFalseStart) {
  rig.engine.OnStart();  // announced: the question is being read
  rig.run(20);
  const auto a = press(0);
  auto r = poll();
  EXPECT_EQ(r[a].kind, Kind::FalseStart);
  // Alpha is greyed for the rest of the question.
  rig.run(500);
  const auto again = press(0);
  r = poll();
  EXPECT_EQ(r[again].kind, Kind::NotAllowed);
  EXPECT_EQ(r[again].reason, "greyed");
}

TEST_F(PhoneResults, SecondPressWithin400MsIsLockedOut) {
  timeCalled();
  rig.page.verdicts = {Verdict::Cancel};  // the question goes on as before
  const auto a = press(0);
  EXPECT_EQ(poll()[a].kind, Kind::First);
  rig.clock.advance(200);
  const auto b = press(0);
  EXPECT_EQ(poll()[b].kind, Kind::Locked);
  rig.clock.advance(300);
  rig.page.verdicts = {Verdict::Cancel};
  const auto c = press(0);
  EXPECT_EQ(poll()[c].kind, Kind::First);
}

// The source has let the press go, but the merge keeps it while the window
// lasts: the phone hears nothing until the engine has judged it, however long.
TEST_F(PhoneResults, PressTheMergeStillHoldsWaitsForTheEngine) {
  timeCalled();
  source->windowMs = 150;
  rig.page.verdicts = {Verdict::Cancel};
  const auto a = press(0);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(poll().empty()) << "poll " << i;
  source->windowMs = 0;
  const auto r = poll();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r.at(a).kind, Kind::First);
}

TEST_F(PhoneResults, NoQuestionAndResetAreStated) {
  const auto idle = press(0);
  auto r = poll();
  EXPECT_EQ(r[idle].kind, Kind::NotAllowed);
  EXPECT_EQ(r[idle].reason, "idle");
  // A press the source still holds back when the question is reset.
  source->holding = true;
  const auto waiting = press(1);
  rig.engine.OnReset();
  results->settle(rig.console.facts().snapshot());
  r.clear();
  for (const PressOutcome& o : results->take()) r[o.tag] = o;
  EXPECT_EQ(r[waiting].kind, Kind::Dropped);
  EXPECT_EQ(r[waiting].reason, "reset");
}

}  // namespace
}  // namespace buzznet
