// Input devices in whole games, beside the box: one decision by console time,
// false starts, ties, devices that come and go, and the Buzz! lamps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/BuzzLamps.h"
#include "input/InputDeviceSource.h"
#include "link/Link.h"
#include "support/EngineRig.h"
#include "support/FakeInputDevices.h"

namespace buzz::testing {
namespace {

constexpr std::uint16_t kBtnSouth = 0x130;
constexpr std::uint16_t kBtnTrigger = 0x120;
constexpr std::uint16_t buzzRed(int h) {
  return static_cast<std::uint16_t>(0x2c0 + 5 * (h - 1));
}

// What the hall hears of the game, and what the Buzz! handsets showed while
// a team answered.
struct Hall : FactListener {
  void onFact(const GameFact& f, const GameSnapshot& now) override {
    if (const auto* j = std::get_if<fact::PressJudged>(&f)) judged.push_back(*j);
    if (const auto* p = std::get_if<fact::PhaseChanged>(&f)) {
      if (p->phase == Phase::Answering && buzz) litWhileAnswering.push_back(buzz->lit);
    }
    phase = now.phase;
  }
  std::vector<fact::PressJudged> judged;
  Phase phase = Phase::Idle;
  std::shared_ptr<FakeDeviceState> buzz;
  std::vector<std::vector<bool>> litWhileAnswering;
};

class GamepadGame : public ::testing::Test {
 protected:
  GamepadGame() {
    rig.console.facts().subscribe(lamps);
    rig.console.facts().subscribe(hall);
    // The box's clock runs far from the console's: only console time may decide.
    rig.link.consoleOffset = 555'000;
  }
  ~GamepadGame() override {
    rig.console.facts().unsubscribe(hall);
    rig.console.facts().unsubscribe(lamps);
  }

  // Announce, call time and wait for the answer window.
  void toWindow() {
    rig.engine.OnStart();
    rig.engine.OnRestart();
    for (int i = 0; i < 400 && rig.console.facts().snapshot().phase != Phase::TimeCalled; ++i)
      rig.step();
    ASSERT_EQ(rig.console.facts().snapshot().phase, Phase::TimeCalled);
    rig.run(2000);  // past the signal
  }
  // A box press of button b at console tick t.
  void boxPress(int b, std::uint32_t t) {
    rig.link.pending.push_back({MCR_EV_KEY, buttonMask(b), t - 555'000u});
  }
  void report(FakeDeviceState& d, std::uint32_t t,
              std::initializer_list<std::pair<std::uint16_t, int>> keys) {
    const std::int64_t us = list.deviceUs(t);
    for (auto [code, value] : keys) d.waiting.push_back({input::kKey, code, value, us});
    d.waiting.push_back({input::kSyn, input::kSynReport, 0, us});
  }
  // A report and, in the next report of the same moment, another.
  void report(FakeDeviceState& d, std::uint32_t t,
              std::initializer_list<std::pair<std::uint16_t, int>> keys,
              std::initializer_list<std::pair<std::uint16_t, int>> then) {
    report(d, t, keys);
    report(d, t, then);
  }
  std::uint32_t now() { return rig.clock.nowTicks(); }
  std::vector<SourceDescriptor> judgedSources() const {
    std::vector<SourceDescriptor> out;
    for (const PressRecord& p : hall.judged.back().presses.presses()) out.push_back(p.source);
    return out;
  }

  Rig rig{GameType::BrainRing};
  FakeInputDeviceList list{rig.clock};
  InputDeviceSource& source = *static_cast<InputDeviceSource*>(
      rig.console.addSource(std::make_unique<InputDeviceSource>(list, rig.clock, rig.out)));
  BuzzLamps lamps{source};
  Hall hall;
};

struct Race {
  const char* name;
  std::int32_t gamepadLeadTicks;  // how much earlier the gamepad pressed
  int answers;                    // row judged; -1: a draw of both
};
void PrintTo(const Race& r, std::ostream* os) {
  *os << r.name;
}

class BoxAgainstGamepad : public GamepadGame, public ::testing::WithParamInterface<Race> {};

TEST_P(BoxAgainstGamepad, TheEarlierPressOnTheConsolesClockAnswers) {
  auto pad = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  source.setBindings({{pad->identity.key(), kBtnSouth, 2}});
  rig.team(0, "Box", 1);
  rig.team(1, "Pad", 2);
  toWindow();
  rig.random.script = {1};
  const std::uint32_t t = now() - 40;
  boxPress(1, t);
  report(*pad, t - GetParam().gamepadLeadTicks, {{kBtnSouth, 1}});
  rig.run(30);
  ASSERT_EQ(hall.judged.size(), 1u);
  EXPECT_EQ(hall.judged[0].kind, PressKind::Answer);
  if (GetParam().answers < 0) {
    EXPECT_EQ(rig.random.lastN, 2u);   // the draw was between both teams
    EXPECT_EQ(hall.judged[0].row, 1);  // and picked the second
  } else {
    EXPECT_EQ(rig.random.lastN, 1u);  // one team in the winning event
    EXPECT_EQ(hall.judged[0].row, GetParam().answers);
  }
  const auto sources = judgedSources();
  EXPECT_EQ(std::count(sources.begin(), sources.end(), InputDeviceSource::kDescriptor), 1);
  EXPECT_EQ(std::count(sources.begin(), sources.end(), Link::kDescriptor), 1);
}

INSTANTIATE_TEST_SUITE_P(Races, BoxAgainstGamepad,
                         ::testing::Values(Race{"GamepadFirstBy1Tick", 1, 1},
                                           Race{"BoxFirstBy1Tick", -1, 0},
                                           Race{"SameTickIsADraw", 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GamepadGame, TwoHandsetsInOneReportGoToTheDraw) {
  auto buzz = list.plug(devices::buzz("/dev/input/event5", "usb-1"));
  const std::string k = buzz->identity.key();
  source.setBindings({{k, buzzRed(1), 3}, {k, buzzRed(2), 4}});
  rig.team(0, "One", 3);
  rig.team(1, "Two", 4);
  toWindow();
  rig.random.script = {0};
  report(*buzz, now() - 20, {{buzzRed(2), 1}, {buzzRed(1), 1}});
  rig.run(30);
  ASSERT_EQ(hall.judged.size(), 1u);
  EXPECT_EQ(rig.random.lastN, 2u);
  EXPECT_EQ(hall.judged[0].row, 0);
}

TEST_F(GamepadGame, APressBeforeTheSignalIsAFalseStart) {
  auto enc = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-1"));
  source.setBindings({{enc->identity.key(), kBtnTrigger, 2}});
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.engine.OnStart();
  rig.run(100);
  report(*enc, now() - 30, {{kBtnTrigger, 1}});
  rig.run(30);
  ASSERT_EQ(hall.judged.size(), 1u);
  EXPECT_EQ(hall.judged[0].row, 1);
  EXPECT_EQ(hall.judged[0].kind, PressKind::FalseStart);
}

TEST_F(GamepadGame, TheLockOutMeasuresAPressByItsStampNotByWhenItWasRead) {
  auto pad = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  source.setBindings({{pad->identity.key(), kBtnSouth, 2}});
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  toWindow();
  const std::uint32_t first = now() - 10;
  report(*pad, first, {{kBtnSouth, 1}}, {{kBtnSouth, 0}});
  rig.run(30);  // judged; the box is closed without a verdict, the window goes on
  ASSERT_EQ(hall.judged.size(), 1u);
  rig.run(600);
  // 300 ms after the first by its stamp, though read 600 ms after: locked out.
  report(*pad, first + 3000, {{kBtnSouth, 1}}, {{kBtnSouth, 0}});
  rig.run(30);
  EXPECT_EQ(hall.judged.size(), 1u);
  report(*pad, now() - 10, {{kBtnSouth, 1}});
  rig.run(30);
  EXPECT_EQ(hall.judged.size(), 2u);
}

TEST_F(GamepadGame, DevicesPluggedAndUnpluggedMidQuestionStillCount) {
  rig.team(0, "Late", 1);
  rig.team(1, "Gone", 2);
  toWindow();
  // Plugged in while the clock runs: found by the next scan.
  auto late = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-2"));
  auto gone = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  source.setBindings(
      {{late->identity.key(), kBtnTrigger, 1}, {gone->identity.key(), kBtnSouth, 2}});
  rig.run(600);
  ASSERT_EQ(source.devices().size(), 2u);
  // The pad's press is waiting when its cable comes out; the encoder pressed later.
  report(*gone, now() - 25, {{kBtnSouth, 1}});
  list.unplug(gone);
  rig.run(10);
  report(*late, now() - 5, {{kBtnTrigger, 1}});
  rig.run(30);
  ASSERT_FALSE(hall.judged.empty());
  EXPECT_EQ(hall.judged[0].row, 1);
  EXPECT_EQ(source.devices().size(), 1u);
}

TEST_F(GamepadGame, AFloodFromOneTeamDoesNotHideAnEarlierPressOfAnother) {
  auto enc = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-1"));
  auto pad = list.plug(devices::xbox360("/dev/input/event3", "usb-2"));
  source.setBindings({{enc->identity.key(), kBtnTrigger, 1}, {pad->identity.key(), kBtnSouth, 2}});
  rig.team(0, "Flood", 1);
  rig.team(1, "Calm", 2);
  toWindow();
  const std::uint32_t t = now() - 95;
  for (std::uint32_t i = 0; i < 5000; ++i) {
    report(*enc, t + 1 + i % 90, {{kBtnTrigger, 1}});
    report(*enc, t + 1 + i % 90, {{kBtnTrigger, 0}});
  }
  report(*pad, t, {{kBtnSouth, 1}});
  rig.run(30);
  ASSERT_FALSE(hall.judged.empty());
  EXPECT_EQ(hall.judged[0].row, 1);
}

TEST_F(GamepadGame, TheAnsweringHandsetLightsAndTheResetPutsItOut) {
  hall.buzz = list.plug(devices::buzz("/dev/input/event5", "usb-1"));
  const std::string k = hall.buzz->identity.key();
  source.setBindings({{k, buzzRed(1), 5}, {k, buzzRed(3), 6}});
  rig.team(0, "Handset 1", 5);
  rig.team(1, "Handset 3", 6);
  rig.ctx.teams.refreshTeamViews();  // the hall learns the buttons
  toWindow();
  report(*hall.buzz, now() - 10, {{buzzRed(3), 1}});
  rig.run(30);
  ASSERT_EQ(hall.litWhileAnswering.size(), 1u);
  EXPECT_EQ(hall.litWhileAnswering[0], (std::vector<bool>{false, false, true, false}));
  rig.engine.OnReset();
  EXPECT_EQ(hall.phase, Phase::Idle);
  EXPECT_EQ(hall.buzz->lit, (std::vector<bool>{false, false, false, false}));
}

}  // namespace
}  // namespace buzz::testing
