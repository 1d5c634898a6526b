// The LAN server's clock-synced source on the real engine: what phones are
// told when the order of touch and the order of arrival disagree, and when
// two touches lie within the clocks' error.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "PressResults.h"
#include "SyncedSource.h"
#include "support/EngineRig.h"
#include "support/SimPhone.h"

namespace buzznet {
namespace {

using buzz::Verdict;
using buzz::testing::SimPhone;
using Kind = PressOutcome::Kind;

struct SyncedResults : ::testing::Test {
  SyncedResults() : rig(buzz::GameType::MultiBrain) {
    rig.team(0, "Alpha", 1);
    rig.team(1, "Beta", 2);
    rig.ctx.teams.refreshTeamViews();
    source = static_cast<SyncedSource*>(
        rig.console.addSource(std::make_unique<SyncedSource>(rig.clock)));
    results = std::make_unique<PressResults>(*source);
    rig.console.facts().subscribe(*results);
    for (PhoneId id : {kAlpha, kBeta}) source->phoneJoined(id, static_cast<int>(id));
  }
  ~SyncedResults() override { rig.console.facts().unsubscribe(*results); }

  static constexpr PhoneId kAlpha = 1;
  static constexpr PhoneId kBeta = 2;
  std::int64_t nowUs() const { return static_cast<std::int64_t>(rig.clock.now) * 1000; }
  // The server's ping exchange with a phone: 1 ms each way, ending now.
  void sample(PhoneId id) {
    source->clockSample(id, nowUs() - 2000, clocks[id].readingAt((nowUs() - 1000) / 100.0),
                        nowUs());
  }
  // The phone touched at ms (the console's clock); its press arrives now.
  std::uint64_t press(PhoneId id, std::uint32_t touchMs) {
    const std::uint64_t tag = nextTag++;
    results->track(tag, static_cast<int>(id) - 1);
    source->press({id, tag, static_cast<int>(id), clocks[id].readingAt(touchMs * 10.0), nowUs()});
    return tag;
  }
  // 10 ms steps with both phones answering pings, until every press is told.
  std::map<std::uint64_t, PressOutcome> settle() {
    std::map<std::uint64_t, PressOutcome> out;
    for (int i = 0; i < 50 && (out.empty() || results->waiting()); ++i) {
      sample(kAlpha);
      sample(kBeta);
      rig.step();
      results->settle(rig.console.facts().snapshot());
      for (const PressOutcome& o : results->take()) out[o.tag] = o;
    }
    return out;
  }
  void timeCalled() {
    rig.engine.OnStart();
    rig.engine.OnRestart();
    for (int i = 0; i < 20; ++i) {
      sample(kAlpha);
      sample(kBeta);
      rig.step();
    }
  }

  buzz::testing::Rig rig;
  SyncedSource* source = nullptr;
  std::unique_ptr<PressResults> results;
  std::map<PhoneId, SimPhone> clocks{{kAlpha, {40'000.0, 30}}, {kBeta, {-900.0, -45}}};
  std::uint64_t nextTag = 1;
};

// Alpha touched 12 ms before Beta, but its press came 40 ms later.
TEST_F(SyncedResults, TheFirstTouchWinsWhateverCameFirst) {
  timeCalled();
  rig.page.verdicts = {Verdict::Cancel};
  const std::uint32_t t0 = rig.clock.now;
  rig.clock.advance(20);
  const auto beta = press(kBeta, t0 + 12);
  rig.clock.advance(40);
  const auto alpha = press(kAlpha, t0);
  const auto r = settle();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r.at(alpha).kind, Kind::First);
  EXPECT_EQ(r.at(beta).kind, Kind::Late);
  EXPECT_EQ(r.at(beta).winner, "Alpha");
  EXPECT_NEAR(static_cast<double>(r.at(beta).gapTicks), 120, 3);
}

TEST_F(SyncedResults, TouchesWithinTheErrorAreDrawn) {
  timeCalled();
  rig.page.verdicts = {Verdict::Cancel};
  rig.random.script = {0};  // Alpha, the first eligible row, wins the draw
  const std::uint32_t t0 = rig.clock.now;
  rig.clock.advance(15);
  const auto alpha = press(kAlpha, t0);
  const auto beta = press(kBeta, t0);
  const auto r = settle();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r.at(alpha).kind, Kind::Tie);
  EXPECT_TRUE(r.at(alpha).won);
  EXPECT_EQ(r.at(beta).kind, Kind::Tie);
  EXPECT_FALSE(r.at(beta).won);
}

// Every press comes back with a fate: a phone the source does not know is
// refused at once, and a reset drops what is held.
TEST_F(SyncedResults, EveryPressComesBackOnce) {
  source->press({99, 7, 1, 0.0, nowUs()});
  timeCalled();
  rig.clock.advance(5);
  source->press({kAlpha, 8, 1, clocks[kAlpha].readingAt(rig.clock.now * 10.0), nowUs()});
  source->phoneLeft(kBeta);
  source->phoneLeft(kBeta);
  EXPECT_EQ(source->source().phoneCount(), 1u);
  rig.engine.OnReset();
  const auto fates = source->takeFates();
  ASSERT_EQ(fates.size(), 2u);
  EXPECT_EQ(fates[0].tag, 7u);
  EXPECT_FALSE(fates[0].released);
  EXPECT_EQ(fates[1].tag, 8u);
  // Beta gone, nobody is waited for, but the reset came before a poll took it.
  EXPECT_FALSE(fates[1].released);
  EXPECT_TRUE(source->takeFates().empty());
  // Told only once the poll has it.
  source->press({kAlpha, 9, 1, clocks[kAlpha].readingAt(rig.clock.now * 10.0), nowUs()});
  rig.step();
  EXPECT_TRUE(source->takeFates().empty());
  sample(kAlpha);
  rig.step();
  const auto taken = source->takeFates();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(taken[0].released);
}

}  // namespace
}  // namespace buzznet
