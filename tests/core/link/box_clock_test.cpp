// The box's clock on the console's: the mapping from time-command samples,
// and when the link takes them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "link/BoxClockMap.h"
#include "link_fixture.h"

namespace buzz::testing {
namespace {

// A box clock: `start` at console tick 0, running `ppm` fast; wraps at 2^32.
struct BoxClock {
  double start = 0;
  double ppm = 0;
  std::uint32_t at(double consoleTicks) const {
    const double t = start + consoleTicks * (1 + ppm * 1e-6);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(t, 4294967296.0)));
  }
};

struct MapCase {
  const char* name;
  BoxClock box;
  double consoleStart;  // console ticks (unwrapped) at the first sample
  friend void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }
};

class BoxClockMapCase : public ::testing::TestWithParam<MapCase> {};

// Ten minutes of play: the map asks for samples on its own schedule, each a
// 2 ms bracket as over a USB adapter; every press stamp in between maps to
// its console moment within the bound, and once the rate is measured the
// bound is about a millisecond.
TEST_P(BoxClockMapCase, StampsMapWithinTheirBound) {
  const MapCase& c = GetParam();
  BoxClockMap map;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> inStep(0, 100);
  EXPECT_FALSE(map.toConsole(123).has_value());
  int samples = 0;
  std::uint32_t lastError = 0;
  for (double t = c.consoleStart; t < c.consoleStart + 6'000'000; t += 100) {
    const auto now = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t));
    if (map.refreshDue(now)) {
      ASSERT_NE(map.addSample(now, c.box.at(t + 7), now + 20), ClockFit::Added::Rejected);
      ++samples;
    }
    const double press = t + inStep(rng);
    const auto m = map.toConsole(c.box.at(press));
    ASSERT_TRUE(m.has_value());
    const auto truth = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(press)));
    const auto miss = static_cast<std::int32_t>(m->consoleTicks - truth);
    ASSERT_LE(std::abs(miss), static_cast<std::int32_t>(m->errorTicks) + 1) << "at " << t;
    lastError = m->errorTicks;
  }
  EXPECT_TRUE(map.fit().rateMeasured());
  EXPECT_LE(lastError, 15u);
  // Every 2 s until the rate is known, every 15 s after: dozens, not thousands.
  EXPECT_GT(samples, 40);
  EXPECT_LT(samples, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxClockMapCase,
    ::testing::Values(MapCase{"InStep", {1'000'000, 0}, 50'000},
                      MapCase{"Fast300ppm", {1'000'000, 300}, 50'000},
                      MapCase{"SlowTwoPercent", {1'000'000, -20'000}, 50'000},
                      // The box's 2^32 wrap comes five minutes in.
                      MapCase{"BoxClockWraps", {4294967296.0 - 3'000'000, 50}, 0},
                      MapCase{"ConsoleClockWraps", {77, -80}, 4294967296.0 - 2'000'000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxClockMapTest, ASilentBoxIsAskedAgainOnlyAfterAWhile) {
  BoxClockMap map;
  EXPECT_TRUE(map.refreshDue(1000));
  map.refreshFailed(1000);
  EXPECT_FALSE(map.refreshDue(1000 + BoxClockMap::kRetryTicks - 1));
  EXPECT_TRUE(map.refreshDue(1000 + BoxClockMap::kRetryTicks));
  map.addSample(200'000, 5, 200'010);
  EXPECT_FALSE(map.refreshDue(200'010 + BoxClockMap::kRefreshEarlyTicks - 1));
  EXPECT_TRUE(map.refreshDue(200'010 + BoxClockMap::kRefreshEarlyTicks));
}

// ---------------------------------------------------------------------------
// The link: which bytes go to the box, and the console ticks of its presses.

class BoxClockLink : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    dev->onWrite = [this](std::uint8_t c) {
      if (c == 's') dev->send(ev(MCR_EV_STOP, 0, 0));
      if (c == 'r') {
        if (clockRestarts) box.start = -static_cast<double>(clock.nowTicks());
        dev->send(ev(MCR_EV_RESTART, 0, 0));
      }
      // The box reads its clock once the command is in, and its reply is
      // on the wire for a millisecond; it comes 2 ms after the command.
      if (c == 't' && answersTime) {
        dev->sendAt(clock.now + 2, ev(MCR_EV_TIME, 0, box.at(clock.nowTicks() + 5)));
      }
    };
    open();
  }
  // Ten seconds of the poll's cheap check; returns how many time commands went out.
  int pollFor(std::uint32_t ms) {
    dev->written.clear();
    for (std::uint32_t t = 0; t < ms; t += 10) {
      (void)link.hasEvents();
      clock.advance(10);
    }
    int times = 0;
    for (std::uint8_t b : dev->written) times += b == 't' ? 1 : 0;
    return times;
  }
  std::vector<SourcedEvent> drainLink() {
    std::vector<SourcedEvent> out;
    link.drainInto(out);
    return out;
  }

  BoxClock box{3'000'000'000.0, 250};
  bool answersTime = true;
  bool clockRestarts = false;
  bool gateOpen = true;
};

TEST_F(BoxClockLink, WithTheBoxAloneNoTimeCommandIsEverSent) {
  link.setClockGate([this] { return gateOpen; });  // a gate alone turns nothing on
  std::uint16_t held = 0;
  EXPECT_TRUE(link.restart(held));
  EXPECT_TRUE(link.stop());
  EXPECT_EQ(pollFor(30'000), 0);
  EXPECT_EQ(link.holdTicks(clock.nowTicks()), 0u);
  dev->send(ev(0, 0x0004, box.at(clock.nowTicks() - 300)));
  clock.advance(5);
  const auto out = drainLink();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].event.time, box.at(clock.nowTicks() - 350));  // the box's own stamp
  EXPECT_EQ(out[0].consoleTicks, clock.now * 10u);               // the drain's moment
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{}));
}

TEST_F(BoxClockLink, WhilePhonesPlayEachRestartSamplesAndPressesGetTheirOwnMoment) {
  link.mapClock(true);
  std::uint16_t held = 0;
  dev->written.clear();
  const std::uint32_t asked = clock.nowTicks();
  EXPECT_TRUE(link.restart(held));
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{'r', 't'}));
  ASSERT_TRUE(link.clockMap().valid());
  // The reply came 2 ms after the command; the wire times of the command
  // byte and the 6-byte reply at 57600 baud leave a 0.9 ms bracket.
  EXPECT_LE(link.clockMap().toConsole(box.at(asked + 5))->errorTicks, 6u);
  EXPECT_EQ(link.holdTicks(clock.nowTicks()), Link::kTransitTicks);
  // Pressed 30 ms before the drain: the event says when, not when it was read.
  const std::uint32_t pressed = clock.nowTicks() + 1000;
  clock.advance(130);
  dev->send(ev(0, 0x0010, box.at(pressed)));
  const auto out = drainLink();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].event.time, box.at(pressed));
  const auto mapped = link.clockMap().toConsole(box.at(pressed));
  EXPECT_EQ(out[0].consoleTicks, mapped->consoleTicks);
  EXPECT_LE(std::abs(static_cast<std::int32_t>(out[0].consoleTicks - pressed)),
            static_cast<std::int32_t>(mapped->errorTicks) + 1);
  EXPECT_LT(mapped->errorTicks, 100u);  // not the 30 ms of waiting
}

struct GateCase {
  const char* name;
  bool gate;       // the console says now is safe
  bool answers;    // the box answers the time command
  int timesIn10s;  // time commands over ten seconds of idle polls
  friend void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
};

class BoxClockGate : public BoxClockLink, public ::testing::WithParamInterface<GateCase> {};

// Idle samples: only through the gate, every 2 s until the rate is known, and
// a box that does not answer is asked again only after 10 s (each silent
// wait costs the poll 200 ms).
TEST_P(BoxClockGate, IdleSamplesFollowTheGateAndTheSchedule) {
  link.mapClock(true);
  link.setClockGate([this] { return gateOpen; });
  gateOpen = GetParam().gate;
  answersTime = GetParam().answers;
  EXPECT_EQ(pollFor(10'000), GetParam().timesIn10s);
}

INSTANTIATE_TEST_SUITE_P(Moments, BoxClockGate,
                         ::testing::Values(GateCase{"QuestionRunning", false, true, 0},
                                           GateCase{"BetweenQuestions", true, true, 5},
                                           GateCase{"SilentBox", true, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxClockLink, NoSampleWhilePressesWait) {
  link.mapClock(true);
  link.setClockGate([this] { return gateOpen; });
  dev->send(ev(0, 0x0001, 42));
  dev->written.clear();
  EXPECT_TRUE(link.hasEvents());
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{}));
  (void)drainLink();
  EXPECT_FALSE(link.hasEvents());
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{'t'}));
}

// A box that starts its clock afresh with each restart: the sample the
// restart takes shows the jump, and presses map on the new time line.
TEST_F(BoxClockLink, ABoxThatRestartsItsClockIsFollowed) {
  link.mapClock(true);
  clockRestarts = true;
  std::uint16_t held = 0;
  for (int q = 0; q < 3; ++q) {
    ASSERT_TRUE(link.restart(held));
    const std::uint32_t pressed = clock.nowTicks() + 20;
    clock.advance(40);
    dev->send(ev(0, 0x0001, box.at(pressed)));
    const auto out = drainLink();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LE(std::abs(static_cast<std::int32_t>(out[0].consoleTicks - pressed)), 30) << q;
    clock.advance(60'000);
  }
  EXPECT_GE(link.clockMap().fit().size(), 1u);
}

TEST_F(BoxClockLink, TurningTheMapOffForgetsIt) {
  link.mapClock(true);
  std::uint16_t held = 0;
  ASSERT_TRUE(link.restart(held));
  link.mapClock(false);
  EXPECT_FALSE(link.clockMap().valid());
  dev->written.clear();
  ASSERT_TRUE(link.restart(held));
  EXPECT_EQ(dev->written, (std::vector<std::uint8_t>{'r'}));
}

}  // namespace
}  // namespace buzz::testing
