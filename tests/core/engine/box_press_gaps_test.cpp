// The hall's gaps between box reports while phones play. The box's stamps are
// then mapped onto the console's clock to order them among the phones'
// presses; one box report is still measured from another on the box's own
// clock, however the mapping rounds, however the reports fall into polls and
// whichever team the draw picks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "console/Console.h"
#include "engine/PressOrderText.h"
#include "net/NetworkSource.h"
#include "support/BoxLinkedConsole.h"
#include "support/ConsoleInternals.h"
#include "support/FakeBytePort.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/FakeSource.h"
#include "support/MemoryFileSystem.h"

namespace buzz::testing {
namespace {

// The box's clock: 0.1 ms ticks running `ppm` fast against the console's.
struct BoxClockCase {
  const char* name;
  double ppm;
  // The console's tenth of a millisecond at every poll, so at every time
  // command: odd puts the mapped moments of the box's stamps on whole ticks,
  // where rounding them down takes one off. It differs from run to run.
  std::uint32_t pollSub;
  std::uint32_t at(double consoleTicks) const {
    const double t = 3'000'000'000.0 + consoleTicks * (1 + ppm * 1e-6);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(t, 4294967296.0)));
  }
};

// When each report reaches the console, in ms after the poll before the tie's
// moment; the box wrote them back to back.
struct Arrival {
  const char* name;
  std::uint32_t first, second, third;
};

// Three teams in "Брейн-Ринг" on a real link to a fake box that answers the
// time command, with a phone source plugged in: every source on the console's
// clock, the box's mapped from its samples over 15 s of idle polls.
class BoxGaps : public ::testing::TestWithParam<std::tuple<BoxClockCase, Arrival, int, bool>>,
                public BoxLinkedConsole {
 protected:
  BoxGaps()
      : BoxLinkedConsole([this] { return box.at(clock.nowTicks() + 5); }),
        box(std::get<0>(GetParam())) {
    console.addSource(std::make_unique<FakeSource>(NetworkSource::kDescriptor));
    TeamTable& teams = ConsoleInternals::teams(console);
    teams.setTeamCount(3);
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
      teams.setTeamName(i, names[i], false);
      teams.setTeamButton(i, i + 1, false);
    }
    page.holdBoxes = true;
    clock.sub = box.pollSub;  // the start's restart takes the first sample
    console.start(timers, page);
    poll(1500);
    engine().OnStart();
    engine().OnRestart();
    poll(100);  // the random delay and the signal
  }

  QuestionEngine& engine() { return ConsoleInternals::engine(console); }

  // The page's 10 ms timers, n times.
  void poll(int n) {
    for (int i = 0; i < n; ++i) {
      clock.now += 10;
      clock.sub = box.pollSub;
      for (int id : {QuestionEngine::kPauseTimer, QuestionEngine::kDelayTimer}) {
        auto it = timers.due.find(id);
        if (it != timers.due.end() && static_cast<std::int32_t>(clock.now - it->second) >= 0)
          engine().OnTimer(id);
      }
      engine().OnTimer(QuestionEngine::kRefreshTimer);
      engine().OnTimer(QuestionEngine::kPollTimer);
    }
  }

  BoxClockCase box;
};

// Alpha and Beta on one stamp, Gamma's report 40.0 ms of the box's clock later.
TEST_P(BoxGaps, TheThirdReportIsFortyMillisecondsAfterTheTie) {
  const Arrival& a = std::get<1>(GetParam());
  const int draw = std::get<2>(GetParam());
  const bool oneReport = std::get<3>(GetParam());
  const std::uint32_t from = clock.now;
  const std::uint32_t tie = box.at(clock.nowTicks() + 3);
  if (oneReport) {
    dev->sendAt(from + a.first, ev(0, buttonMask(1) | buttonMask(2), tie));
  } else {
    dev->sendAt(from + a.first, ev(0, buttonMask(1), tie));
    dev->sendAt(from + a.second, ev(0, buttonMask(2), tie));
  }
  dev->sendAt(from + a.third, ev(0, buttonMask(3), tie + 400));
  random.script = {static_cast<std::uint32_t>(draw)};
  poll(20);

  EXPECT_EQ(random.lastN, 2u);
  const GameSnapshot& hall = console.facts().snapshot();
  const std::string chosen = draw == 0 ? "Alpha" : "Beta";
  EXPECT_EQ(describePressOrder(hall.presses, hall.teams),
            (std::vector<std::string>{"Alpha, Beta — одновременно — жребий: " + chosen,
                                      "Gamma +40.0 мс"}));
}

INSTANTIATE_TEST_SUITE_P(
    Polls, BoxGaps,
    ::testing::Combine(::testing::Values(BoxClockCase{"InStep", 0, 0},
                                         BoxClockCase{"InStepOnATick", 0, 1},
                                         BoxClockCase{"CrystalFast", 250, 2},
                                         BoxClockCase{"CrystalFastOnATick", 250, 1},
                                         BoxClockCase{"CrystalSlowOnATick", -250, 1},
                                         BoxClockCase{"OscillatorTwoPercentFast", 20'000, 0}),
                       ::testing::Values(Arrival{"AllInOnePoll", 1, 1, 1},
                                         Arrival{"SecondReportNextPoll", 1, 12, 12},
                                         Arrival{"ThirdReportNextPoll", 1, 1, 12},
                                         Arrival{"EachInItsOwnPoll", 1, 12, 25},
                                         Arrival{"ThirdAfterItsMoment", 1, 12, 41}),
                       ::testing::Values(0, 1), ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
             (std::get<2>(info.param) == 0 ? "_AlphaDrawn" : "_BetaDrawn") +
             (std::get<3>(info.param) ? "_OneReport" : "_TwoReports");
    });

}  // namespace
}  // namespace buzz::testing
