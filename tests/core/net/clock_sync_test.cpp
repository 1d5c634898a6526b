#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "net/ClockSync.h"
#include "support/SimPhone.h"

namespace buzz::testing {
namespace {

// One ping at console tick `sent` (unwrapped), `down` ticks to the phone,
// `up` ticks back. Console ticks handed to the estimator wrap at 2^32 as the
// real clock does.
ClockSync::Pong exchange(ClockSync& sync, const SimPhone& phone, std::int64_t sent, double down,
                         double up) {
  const double reading = phone.readingAt(static_cast<double>(sent) + down);
  const auto back = static_cast<std::int64_t>(std::ceil(static_cast<double>(sent) + down + up));
  return sync.sample(static_cast<std::uint32_t>(sent), reading, static_cast<std::uint32_t>(back));
}

// The touch at true time t maps within its error bound (one tick more for
// the whole-tick result), and returns that bound.
std::uint32_t expectCovers(const ClockSync& sync, const SimPhone& phone, std::int64_t t) {
  const auto m = sync.toConsole(phone.readingAt(static_cast<double>(t)));
  EXPECT_TRUE(m.has_value());
  if (!m) return 0;
  const auto miss = static_cast<std::int32_t>(m->consoleTicks - static_cast<std::uint32_t>(t));
  EXPECT_LE(std::abs(miss), static_cast<std::int32_t>(m->errorTicks) + 1)
      << "at " << t << ": mapped " << m->consoleTicks << " ± " << m->errorTicks;
  return m->errorTicks;
}

struct SyncCase {
  const char* name;
  double offsetMs;
  double driftPpm;
  std::int64_t start;  // console ticks of the first ping
  double minDown, maxDown, minUp, maxUp;
  std::uint32_t maxError;  // the bound after 60 s of pings, ticks
  friend void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }
};

class ClockSyncCase : public ::testing::TestWithParam<SyncCase> {};

// Pings every 250 ms for a minute with delays drawn in the case's ranges: every
// touch in between maps within its bound, and the bound comes down to what
// the fastest exchanges allow.
TEST_P(ClockSyncCase, TouchesMapWithinTheirBound) {
  const SyncCase& c = GetParam();
  SimPhone phone{c.offsetMs, c.driftPpm};
  ClockSync sync;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> down(c.minDown, c.maxDown);
  std::uniform_real_distribution<double> up(c.minUp, c.maxUp);
  EXPECT_FALSE(sync.toConsole(1000.0).has_value());
  std::uint32_t last = 0;
  for (std::int64_t t = c.start; t < c.start + 600'000; t += 2500) {
    const ClockSync::Pong r = exchange(sync, phone, t, down(rng), up(rng));
    ASSERT_EQ(r, ClockSync::Pong::Sample) << "at " << t;
    last = expectCovers(sync, phone, t + 1234);  // a touch between two pings
  }
  EXPECT_LE(last, c.maxError);
  EXPECT_LE(*sync.errorTicks(), c.maxError);
}

INSTANTIATE_TEST_SUITE_P(
    Phones, ClockSyncCase,
    ::testing::Values(
        // Fixed, even delays of 2 ms each way: the bracket is 4 ms wide, plus
        // a grain of the phone's clock each side.
        SyncCase{"EvenDelays", 5'000'000.0, 0, 100'000, 20, 20, 20, 20, 22},
        // 0.3 to 30 ms each way: the lucky exchanges decide, not the 30 ms.
        SyncCase{"SpreadDelays", -123.4, 0, 100'000, 3, 300, 3, 300, 30},
        // Lopsided: the way back always slow. The bound still holds, it is just wider.
        SyncCase{"Lopsided", 42.0, 0, 100'000, 1, 5, 80, 120, 65},
        SyncCase{"FastPhone", 777.7, 60, 100'000, 3, 60, 3, 60, 12},
        SyncCase{"SlowPhone", 777.7, -150, 100'000, 3, 60, 3, 60, 12},
        // The console's 0.1 ms clock wraps at 2^32 in the middle of the minute.
        SyncCase{"ConsoleClockWraps", 10.0, 30, 4'294'967'296LL - 300'000, 3, 60, 3, 60, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Phones at home: the same least delay each way and jitter above it, pinged
// every 100 ms for 20 s. Every touch maps within its bound; the bound comes
// to the 10 ms the even ways are allowed, not half the round trip; the delay
// bound covers the one-way delays up to their 95th percentile and stays near
// it.
struct HomeCase {
  const char* name;
  double oneWayMs;  // least delay each way
  double jitterMs;  // above it, uniform, each message its own
  std::uint32_t maxError;
  friend void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }
};

class ClockSyncHome : public ::testing::TestWithParam<HomeCase> {};

TEST_P(ClockSyncHome, EvenWaysPinTheClockAndTheDelayIsMeasured) {
  const HomeCase& c = GetParam();
  SimPhone phone{-4321.0, 40};
  ClockSync sync;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> jitter(0, c.jitterMs * 10);
  const double base = c.oneWayMs * 10;
  for (std::int64_t t = 100'000; t < 300'000; t += 1000) {
    ASSERT_EQ(exchange(sync, phone, t, base + jitter(rng), base + jitter(rng)),
              ClockSync::Pong::Sample);
    if (t > 110'000) expectCovers(sync, phone, t + 321);
  }
  EXPECT_LE(*sync.errorTicks(), c.maxError);
  const double p95 = base + 0.95 * c.jitterMs * 10;
  const auto bound = *sync.delayBoundTicks();
  EXPECT_GE(bound, p95 - 0.05 * c.jitterMs * 10);
  // The delay up is read from the earliest the reading can have been (up to
  // twice the error early), and the error is added.
  EXPECT_LE(bound, p95 + 3 * *sync.errorTicks() + 0.05 * c.jitterMs * 10 + 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, ClockSyncHome,
                         ::testing::Values(HomeCase{"Hall", 1.5, 3, 30},
                                           HomeCase{"Rtt40", 20, 10, 115},
                                           HomeCase{"Rtt120", 60, 20, 115},
                                           HomeCase{"Rtt250", 125, 40, 115},
                                           HomeCase{"Rtt250Jitter10", 125, 10, 115}),
                         [](const auto& info) { return std::string(info.param.name); });

// On hard bounds (no assumption of even ways), a single exchange with a
// 0.6 ms round trip among many slow ones sets the bound; the slow ones after
// it do not widen it, only the drift allowance for the time since does.
TEST(ClockSyncTest, TheFastestExchangeDecides) {
  SimPhone phone{1000.0, 0};
  ClockSync::Config hard = ClockSync::defaultConfig();
  hard.fit.symmetricSlackTicks = -1;
  ClockSync sync(hard);
  for (int i = 0; i < 10; ++i) exchange(sync, phone, 100'000 + i * 2500, 200, 200);
  EXPECT_GE(*sync.errorTicks(), 200u);
  exchange(sync, phone, 130'000, 3, 3);
  EXPECT_LE(*sync.errorTicks(), 5u);
  for (int i = 0; i < 10; ++i) exchange(sync, phone, 132'500 + i * 2500, 150, 250);
  // 200 ppm of the 2.8 s since the fast exchange: 5.6 ticks each side.
  EXPECT_LE(*sync.errorTicks(), 5u + 6u);
  expectCovers(sync, phone, 160'000);
}

// A phone 80 ppm fast, pinged for two minutes over a quick link: the rate is
// measured, and a touch 20 s after the last ping (a long silence) still maps
// within a bound well under what the 200 ppm allowance alone gives (4 ms).
TEST(ClockSyncTest, DriftIsMeasuredAndCarriedForward) {
  SimPhone phone{50.0, 80};
  ClockSync sync;
  for (std::int64_t t = 0; t < 1'200'000; t += 2500) exchange(sync, phone, t, 5, 5);
  ASSERT_TRUE(sync.fit().rateMeasured());
  EXPECT_NEAR(sync.fit().driftPpm(), -80, sync.fit().driftUncertaintyPpm() + 0.5);
  EXPECT_LT(sync.fit().driftUncertaintyPpm(), 30);
  const std::uint32_t err = expectCovers(sync, phone, 1'200'000 + 200'000);
  EXPECT_LT(err, 20u);
}

// The phone slept 30 s and its clock stood still: the first answer after it
// contradicts the fit, which starts again from it, so a touch right after is
// mapped on the new time line.
TEST(ClockSyncTest, ASleepingPhoneIsFollowed) {
  SimPhone phone{0, 20};
  ClockSync sync;
  std::int64_t t = 0;
  for (; t < 100'000; t += 2500) exchange(sync, phone, t, 10, 10);
  phone.stoppedAtTicks = static_cast<double>(t);
  phone.stoppedForTicks = 300'000;
  t += 300'000 + 500;
  EXPECT_EQ(exchange(sync, phone, t, 10, 10), ClockSync::Pong::Restarted);
  EXPECT_EQ(sync.restarts(), 1u);
  EXPECT_LE(expectCovers(sync, phone, t + 30), 25u);
}

// Half a second in flight says nothing of the clock, but is the round trip.
TEST(ClockSyncTest, ASlowAnswerGivesNoSample) {
  SimPhone phone{0, 0};
  ClockSync sync;
  EXPECT_EQ(exchange(sync, phone, 1000, 100, 100), ClockSync::Pong::Sample);
  EXPECT_EQ(exchange(sync, phone, 2000, 2500, 2501), ClockSync::Pong::TooSlow);
  EXPECT_EQ(*sync.lastRoundTripTicks(), 5001u);
  EXPECT_EQ(sync.fit().size(), 1u);
}

}  // namespace
}  // namespace buzz::testing
