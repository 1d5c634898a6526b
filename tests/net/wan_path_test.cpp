// The home links the WAN tests and benches play (support/WanPath.h): what
// each profile promises of its delays, as a message stream sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/WanPath.h"

namespace buzz::testing {

void PrintTo(const WanProfile& p, std::ostream* os) {
  *os << p.name;
}

namespace {

// Ten messages a second each way for ten minutes: the one-way delays up.
std::vector<double> delaysUp(const WanProfile& p, std::uint64_t seed, double startMs = 5'000) {
  WanPath path(p, seed);
  std::vector<double> d;
  for (double t = startMs; t < startMs + 600'000; t += 100) {
    (void)path.down(t + 3);
    d.push_back(path.up(t) - t);
  }
  return d;
}

double share(const std::vector<double>& v, double atLeast) {
  return static_cast<double>(
             std::count_if(v.begin(), v.end(), [&](double x) { return x >= atLeast; })) /
         static_cast<double>(v.size());
}

// Every profile: never below its least delay, never out of order, the same
// for the same seed and not for another.
class WanProfiles : public ::testing::TestWithParam<WanProfile> {};

TEST_P(WanProfiles, OrderedAboveTheLeastDelayAndSeeded) {
  const WanProfile& p = GetParam();
  WanPath path(p, 3);
  double lastUp = 0, lastDown = 0;
  for (double t = 1'000; t < 200'000; t += 7) {
    const double up = path.up(t);
    const double down = path.down(t);
    EXPECT_GE(up - t, p.upMs - 1e-9);
    EXPECT_GE(down - t, p.downMs - 1e-9);
    EXPECT_GE(up, lastUp);
    EXPECT_GE(down, lastDown);
    lastUp = up;
    lastDown = down;
  }
  EXPECT_EQ(delaysUp(p, 5), delaysUp(p, 5));
  EXPECT_NE(delaysUp(p, 5), delaysUp(p, 6));
}

INSTANTIATE_TEST_SUITE_P(All, WanProfiles, ::testing::ValuesIn(WanProfile::all()),
                         [](const auto& info) { return info.param.name; });

TEST(WanPath, JitterStaysWithinThreeTimesItsFigure) {
  const auto d = delaysUp(WanProfile::even("rtt250", 250, 40), 1);
  // Exponential of mean 20 ms: about 5 % beyond 60 ms, none beyond 120 ms.
  EXPECT_NEAR(share(d, 125 + 60), 0.05, 0.015);
  EXPECT_EQ(share(d, 125 + 120 + 1e-6), 0.0);
}

TEST(WanPath, ALostSegmentStallsEverythingBehindIt) {
  const WanProfile loss = *WanProfile::named("loss");
  const auto d = delaysUp(loss, 2);
  // Without loss nothing takes 60 + 60 ms of jitter more; with it about 1 %
  // of the writes and some of those behind them wait 200 ms or more.
  EXPECT_EQ(share(delaysUp(WanProfile::even("even", 120, 20), 2), 60 + 60 + 1e-6), 0.0);
  EXPECT_GE(share(d, 60 + 200), 0.01);
  EXPECT_LE(share(d, 60 + 200), 0.05);
}

TEST(WanPath, ASatelliteSpikesEveryFifteenSeconds) {
  const WanProfile sat = *WanProfile::named("satellite");
  WanPath path(sat, 4);
  std::vector<double> spikes;  // when a message took 75 ms more than it could otherwise
  for (double t = 0; t < 150'000; t += 50) {
    if (path.up(t) - t >= sat.upMs + 3 * sat.jitterMs + 75 - 30) spikes.push_back(t);
  }
  ASSERT_FALSE(spikes.empty());
  // Ten spikes of 1.5 s in 150 s, 15 s apart.
  int starts = 1;
  for (std::size_t i = 1; i < spikes.size(); ++i) {
    if (spikes[i] - spikes[i - 1] > 2'000) {
      ++starts;
      EXPECT_NEAR(spikes[i] - spikes[i - 1], 15'000 - 1'500, 1'600);
    }
  }
  EXPECT_NEAR(starts, 10, 1);
}

}  // namespace
}  // namespace buzz::testing
