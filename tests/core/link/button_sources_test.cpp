#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/ButtonSources.h"
#include "link/KeyboardSource.h"
#include "link/Link.h"
#include "net/NetworkSource.h"
#include "support/FakeBytePort.h"

namespace buzz::testing {
namespace {

// A source that hands out what the test gave it and answers stop and restart
// as told, counting the calls.
class ScriptedSource : public ButtonSource {
 public:
  explicit ScriptedSource(SourceDescriptor source) : source_(source) {}

  SourceDescriptor descriptor() const override { return source_; }
  bool hasEvents() override { return !pending.empty(); }
  void drainInto(std::vector<SourcedEvent>& out) override {
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  bool stop() override {
    ++stops;
    return stopOk;
  }
  bool restart(std::uint16_t& heldMask) override {
    ++restarts;
    if (restartOk) heldMask = held;
    return restartOk;
  }
  std::uint32_t holdTicks(std::uint32_t) override { return hold; }
  void taken(const SourcedEvent& e) override { takenTicks.push_back(e.consoleTicks); }
  void lost(const SourcedEvent& e) override { lostTicks.push_back(e.consoleTicks); }

  std::vector<SourcedEvent> pending;
  std::vector<std::uint32_t> takenTicks;  // what the engine got of this source
  std::vector<std::uint32_t> lostTicks;   // what a stop dropped while held
  std::uint32_t hold = 0;
  bool stopOk = true;
  bool restartOk = true;
  std::uint16_t held = 0;
  int stops = 0;
  int restarts = 0;

 private:
  SourceDescriptor source_;
};

// Source s's event number i carries time s*100+i, so the merged batch says
// where each event came from and in which place.
struct MergeCase {
  const char* name;
  std::vector<std::vector<std::uint32_t>> ticks;  // per source, in the order it drains
  std::vector<std::uint32_t> order;               // the merged batch, as s*100+i
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, Order) {
  const MergeCase& c = GetParam();
  ButtonSources sources;
  const SourceDescriptor kinds[] = {Link::kDescriptor, KeyboardSource::kDescriptor,
                                    NetworkSource::kDescriptor};
  for (std::size_t s = 0; s < c.ticks.size(); ++s) {
    auto src = std::make_unique<ScriptedSource>(kinds[s]);
    for (std::size_t i = 0; i < c.ticks[s].size(); ++i) {
      const auto label = static_cast<std::uint32_t>(s * 100 + i);
      src->pending.push_back(SourcedEvent{ev(0, 1, label), kinds[s], c.ticks[s][i]});
    }
    sources.add(std::move(src));
  }
  const auto out = sources.drainEvents();
  std::vector<std::uint32_t> order;
  for (const SourcedEvent& e : out) {
    order.push_back(e.event.time);
    EXPECT_EQ(e.source, kinds[e.event.time / 100]);  // the tag travels with its event
    EXPECT_EQ(e.consoleTicks, c.ticks[e.event.time / 100][e.event.time % 100]);
  }
  EXPECT_EQ(order, c.order);
  EXPECT_FALSE(sources.eventsWaiting());
  EXPECT_TRUE(sources.drainEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, MergeTest,
    ::testing::Values(
        MergeCase{"Interleaved", {{10, 30, 50}, {20, 40}}, {0, 100, 1, 101, 2}},
        MergeCase{"EqualTicksFirstAddedFirst", {{10, 20}, {10, 20}}, {0, 100, 1, 101}},
        MergeCase{"EqualTicksLaterSourceCannotOvertake", {{20}, {10, 20, 20}}, {100, 0, 101, 102}},
        // 0xFFFFFFF0 < 0xFFFFFFFA < 5 < 0x10 on a clock that wraps.
        MergeCase{"AcrossTheWrap", {{0xFFFFFFF0u, 5}, {0xFFFFFFFAu, 0x10}}, {0, 100, 1, 101}},
        // Half the circle apart neither is earlier: the source added first
        // goes first, as on equal ticks (not the other way round).
        MergeCase{"HalfTheCircleApartIsATie", {{0x80000000u}, {0}}, {0, 100}},
        MergeCase{"HalfTheCircleApartEitherWay", {{0}, {0x80000000u}}, {0, 100}},
        // A source whose stamps go backwards keeps its own order; the other
        // source slots in by comparing heads only.
        MergeCase{"BackwardsStampsKeepTheirOrder", {{50, 10, 30}, {20, 60}}, {100, 0, 1, 2, 101}},
        MergeCase{"OneSourceIsExactlyItsDrain", {{30, 10, 0xFFFFFFFFu, 20}}, {0, 1, 2, 3}},
        MergeCase{"AnEmptySource", {{}, {7, 3}}, {100, 101}},
        MergeCase{"ThreeSources", {{10, 30}, {10}, {5, 30}}, {200, 0, 100, 1, 201}},
        MergeCase{"Nothing", {{}, {}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonSourcesTest, EachDrainHandsOutOnlyWhatCameSinceTheLast) {
  ButtonSources sources;
  EXPECT_FALSE(sources.eventsWaiting());
  EXPECT_TRUE(sources.drainEvents().empty());
  auto* a = static_cast<ScriptedSource*>(
      sources.add(std::make_unique<ScriptedSource>(Link::kDescriptor)));
  auto* b = static_cast<ScriptedSource*>(
      sources.add(std::make_unique<ScriptedSource>(KeyboardSource::kDescriptor)));
  EXPECT_EQ(sources.add(nullptr), nullptr);
  ASSERT_EQ(sources.sources().size(), 2u);
  EXPECT_EQ(sources.sources()[1].get(), b);

  a->pending.push_back(SourcedEvent{ev(0, 1, 1), Link::kDescriptor, 10});
  b->pending.push_back(SourcedEvent{ev(0, 2, 2), KeyboardSource::kDescriptor, 5});
  EXPECT_TRUE(sources.eventsWaiting());
  ASSERT_EQ(sources.drainEvents().size(), 2u);
  EXPECT_FALSE(sources.eventsWaiting());

  b->pending.push_back(SourcedEvent{ev(0, 4, 3), KeyboardSource::kDescriptor, 20});
  EXPECT_TRUE(sources.eventsWaiting());  // one source with events is enough
  const auto second = sources.drainEvents();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].event.mask, 0x0004);
}

// Stop and restart reach every source, in the order added, whatever an earlier
// one answered.
struct FanOutCase {
  const char* name;
  std::vector<bool> ok;
  std::vector<std::uint16_t> held;  // what each source reports held on success
  bool allOk;
  std::uint16_t heldAfter;  // the caller's mask, 0xFFFF before the call
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const FanOutCase& c, std::ostream* os) { *os << c.name; }
};

class FanOutTest : public ::testing::TestWithParam<FanOutCase> {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < GetParam().ok.size(); ++i) {
      auto* s = static_cast<ScriptedSource*>(
          sources.add(std::make_unique<ScriptedSource>(Link::kDescriptor)));
      s->stopOk = s->restartOk = GetParam().ok[i];
      s->held = GetParam().held[i];
      scripted.push_back(s);
    }
  }

  ButtonSources sources;
  std::vector<ScriptedSource*> scripted;
};

TEST_P(FanOutTest, Stop) {
  EXPECT_EQ(sources.sendStop(), GetParam().allOk);
  for (const ScriptedSource* s : scripted) EXPECT_EQ(s->stops, 1);
}

TEST_P(FanOutTest, Restart) {
  std::uint16_t held = 0xFFFF;
  EXPECT_EQ(sources.sendRestart(held), GetParam().allOk);
  EXPECT_EQ(held, GetParam().heldAfter);
  for (const ScriptedSource* s : scripted) EXPECT_EQ(s->restarts, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FanOutTest,
    ::testing::Values(FanOutCase{"AllSucceed", {true, true}, {0x0001, 0x0804}, true, 0x0805},
                      FanOutCase{"NothingHeld", {true, true, true}, {0, 0, 0}, true, 0},
                      FanOutCase{"FirstFails", {false, true}, {0x0001, 0x0004}, false, 0xFFFF},
                      FanOutCase{"LastFails", {true, true, false}, {1, 2, 4}, false, 0xFFFF},
                      FanOutCase{"AllFail", {false, false}, {1, 2}, false, 0xFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

// The console's own pair: the box over a fake port and the keyboard, both on
// one clock.
class BoxAndKeyboardTest : public ::testing::Test {
 protected:
  BoxAndKeyboardTest() {
    box = static_cast<Link*>(sources.add(std::make_unique<Link>(clock, &opener)));
    keys = static_cast<KeyboardSource*>(sources.add(std::make_unique<KeyboardSource>(clock)));
    box->open("COM1", 57600);
  }

  FakeClock clock{1000};
  std::shared_ptr<FakeDevice> dev = std::make_shared<FakeDevice>(clock);
  FakeOpener opener{clock, dev};
  ButtonSources sources;
  Link* box = nullptr;
  KeyboardSource* keys = nullptr;
};

TEST_F(BoxAndKeyboardTest, PressesComeInConsoleTimeOrder) {
  ASSERT_TRUE(keys->injectPress(0));  // ticks 10000
  dev->send(ev(0, 0x0004, 77));       // the box's own clock: no use for ordering
  clock.advance(3);
  ASSERT_TRUE(keys->injectPress(1));  // ticks 10030
  clock.advance(4);                   // the poll drains at 1007 ms: the box's press gets 10070
  ASSERT_TRUE(sources.eventsWaiting());
  const auto out = sources.drainEvents();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].event.mask, 0x0001);
  EXPECT_EQ(out[1].event.mask, 0x0002);
  EXPECT_EQ(fields(out[2].event), fields(ev(0, 0x0004, 77)));
  EXPECT_EQ(out[2].source, Link::kDescriptor);
  EXPECT_EQ(out[2].consoleTicks, 10070u);
}

TEST_F(BoxAndKeyboardTest, ResetReachesTheBoxAndTheKeyboardAnswersForItself) {
  dev->onWrite = [this](std::uint8_t c) {
    if (c == 's') dev->send(ev(MCR_EV_STOP, 0, 0));
    if (c == 'r') dev->send(ev(MCR_EV_RESTART, 0x0804, 0));
  };
  // The keyboard has nothing to acknowledge a stop with.
  EXPECT_FALSE(sources.sendStop());
  std::uint16_t held = 0xFFFF;
  EXPECT_TRUE(sources.sendRestart(held));
  EXPECT_EQ(held, 0x0804);  // the box's mask; the keyboard adds none
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{'s', 'r'}));
}

// ---------------------------------------------------------------------------
// The common clock (phones play)

class CommonClockTest : public ::testing::Test {
 protected:
  CommonClockTest() {
    box = static_cast<ScriptedSource*>(
        sources.add(std::make_unique<ScriptedSource>(Link::kDescriptor)));
    net = static_cast<ScriptedSource*>(
        sources.add(std::make_unique<ScriptedSource>(NetworkSource::kDescriptor)));
    sources.setCommonClock(&clock);
  }
  void at(std::uint32_t ticks) { clock.setTicks(ticks); }
  std::vector<std::uint32_t> drainTimes() {
    std::vector<std::uint32_t> t;
    for (const SourcedEvent& e : sources.drainEvents()) {
      EXPECT_EQ(e.event.time, e.consoleTicks);
      t.push_back(e.consoleTicks);
    }
    return t;
  }

  FakeClock clock{0};
  ButtonSources sources;
  ScriptedSource* box = nullptr;
  ScriptedSource* net = nullptr;
};

// An event leaves once no source can still bring an earlier one, stamped
// with its console moment, in console-time order across drains.
TEST_F(CommonClockTest, EventsWaitForEverySourceAndLeaveInTimeOrder) {
  EXPECT_TRUE(sources.commonClock());
  at(1200);
  net->hold = 500;  // the phones may still bring presses from 700 on
  box->pending.push_back(SourcedEvent{ev(0, 1, 77), Link::kDescriptor, 1000});
  EXPECT_TRUE(sources.eventsWaiting());
  EXPECT_TRUE(drainTimes().empty());
  EXPECT_FALSE(sources.eventsWaiting());  // held, not yet due
  EXPECT_TRUE(box->takenTicks.empty());   // drained is not taken
  at(1400);
  net->pending.push_back(SourcedEvent{ev(0, 2, 990), NetworkSource::kDescriptor, 990});
  EXPECT_TRUE(drainTimes().empty());
  at(1480);
  box->pending.push_back(SourcedEvent{ev(0, 4, 90), Link::kDescriptor, 970});
  at(1490);
  EXPECT_EQ(drainTimes(), (std::vector<std::uint32_t>{970, 990}));
  at(1500);
  EXPECT_TRUE(sources.eventsWaiting());
  EXPECT_EQ(drainTimes(), (std::vector<std::uint32_t>{1000}));
  // The box's own stamp gave way to its console moment.
  // Each source hears of its own events once the engine got them.
  EXPECT_EQ(box->takenTicks, (std::vector<std::uint32_t>{970, 1000}));
  EXPECT_EQ(net->takenTicks, (std::vector<std::uint32_t>{990}));
}

// The console moment replaces the time; the source's own stamp stays beside
// it, on the common clock as off it, for the gaps between one source's presses.
TEST_F(CommonClockTest, EachEventKeepsItsSourcesOwnStamp) {
  for (const bool common : {true, false}) {
    sources.setCommonClock(common ? &clock : nullptr);
    at(5000);
    box->pending.push_back(SourcedEvent{ev(0, 1, 0xFFFFFFF0u), Link::kDescriptor, 4100});
    box->pending.push_back(SourcedEvent{ev(0, 2, 0xFFFFFFF0u + 400), Link::kDescriptor, 4499});
    net->pending.push_back(SourcedEvent{ev(0, 4, 4300), NetworkSource::kDescriptor, 4300});
    std::vector<std::uint32_t> stamps;
    for (const SourcedEvent& e : sources.drainEvents()) {
      EXPECT_EQ(e.event.time, common ? e.consoleTicks : e.stamp) << common;
      stamps.push_back(e.stamp);
    }
    EXPECT_EQ(stamps, (std::vector<std::uint32_t>{0xFFFFFFF0u, 4300, 0xFFFFFFF0u + 400})) << common;
  }
}

TEST_F(CommonClockTest, AStopDropsWhatIsHeldAndOffHandsItOut) {
  at(1000);
  net->hold = 1000;
  box->pending.push_back(SourcedEvent{ev(0, 1, 1), Link::kDescriptor, 900});
  EXPECT_TRUE(drainTimes().empty());
  EXPECT_TRUE(sources.sendStop());
  EXPECT_EQ(box->lostTicks, (std::vector<std::uint32_t>{900}));
  at(5000);
  EXPECT_TRUE(drainTimes().empty());
  box->pending.push_back(SourcedEvent{ev(0, 1, 2), Link::kDescriptor, 4500});
  EXPECT_TRUE(drainTimes().empty());
  sources.setCommonClock(nullptr);
  EXPECT_TRUE(sources.eventsWaiting());
  const auto out = sources.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].consoleTicks, 4500u);
  EXPECT_EQ(box->takenTicks, (std::vector<std::uint32_t>{4500}));
  EXPECT_TRUE(net->takenTicks.empty() && net->lostTicks.empty());
}

// With the box alone the common clock stays off and a batch is the link's
// own drain: the box's stamps, the drain's moment, nothing held.
TEST_F(BoxAndKeyboardTest, WithoutPhonesBatchesAreTheSourcesOwn) {
  EXPECT_FALSE(sources.commonClock());
  dev->send(ev(0, 0x0004, 0xFFFFFFF0u));
  dev->send(ev(0x3000, 0x0801, 12));
  clock.advance(2);
  const auto out = sources.drainEvents();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(fields(out[0].event), fields(ev(0, 0x0004, 0xFFFFFFF0u)));
  EXPECT_EQ(fields(out[1].event), fields(ev(0x3000, 0x0801, 12)));
  EXPECT_EQ(out[0].consoleTicks, 10020u);
  EXPECT_EQ(out[1].consoleTicks, 10020u);
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{}));
}

}  // namespace
}  // namespace buzz::testing
