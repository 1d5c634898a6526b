// What the Raw Input source makes of a device's reports without a device:
// the HID button usages one report holds down, turned into presses and
// releases with the codes Linux gives the same buttons, and the performance
// counter turned into microseconds. Built with mingw-w64 and run under Wine
// by tests/windows/wine_core.sh (Wine has no HID devices).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "HidButtonTracker.h"
#include "QpcClock.h"

namespace {

using Change = HidButtonTracker::Change;

using Layout = HidButtonTracker::Layout;

struct CodeCase {
  std::uint16_t usage;
  Layout layout;
  std::uint16_t code;
};

class LinuxCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(LinuxCodeTest, UsageToCode) {
  EXPECT_EQ(HidButtonTracker::linuxCode(GetParam().usage, GetParam().layout), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Usages, LinuxCodeTest,
    testing::Values(CodeCase{0, Layout::Joystick, 0},
                    CodeCase{1, Layout::Joystick, 0x120},   // BTN_TRIGGER: an encoder's button 1
                    CodeCase{16, Layout::Joystick, 0x12f},  // the last of the joystick block
                    CodeCase{17, Layout::Joystick, 0x2c0},  // then BTN_TRIGGER_HAPPY1
                    CodeCase{56, Layout::Joystick, 0x2e7},  // BTN_TRIGGER_HAPPY40
                    CodeCase{57, Layout::Joystick, 0},      // beyond what Linux numbers
                    CodeCase{1, Layout::Gamepad, 0x130},    // BTN_SOUTH (A) of a game pad
                    CodeCase{15, Layout::Gamepad, 0x13e},   // BTN_THUMBR
                    CodeCase{16, Layout::Gamepad, 0x2c0},
                    CodeCase{1, Layout::Buzz, 0x2c0},     // handset 1's red button
                    CodeCase{6, Layout::Buzz, 0x2c5},     // handset 2's red button
                    CodeCase{20, Layout::Buzz, 0x2d3}));  // handset 4's blue button

TEST(HidButtonTrackerTest, ReportsBecomePressesAndReleases) {
  HidButtonTracker buzz(Layout::Buzz);
  // Handsets 1 and 3 press their red buttons in one report: one report, two presses.
  EXPECT_EQ(buzz.update({11, 1}), (std::vector<Change>{{0x2c0, true}, {0x2ca, true}}));
  // Held down, the same usages again: nothing new.
  EXPECT_EQ(buzz.update({1, 11, 11}), std::vector<Change>{});
  // Handset 1 lets go while handset 2 presses; releases come first.
  EXPECT_EQ(buzz.update({6, 11}), (std::vector<Change>{{0x2c0, false}, {0x2c5, true}}));
  // All let go; usage 0 (a padding slot) is no button.
  EXPECT_EQ(buzz.update({0}), (std::vector<Change>{{0x2c5, false}, {0x2ca, false}}));
  EXPECT_EQ(buzz.update({}), std::vector<Change>{});
}

TEST(HidButtonTrackerTest, ForgetMakesHeldButtonsNewPresses) {
  HidButtonTracker pad(Layout::Gamepad);
  EXPECT_EQ(pad.update({1}), (std::vector<Change>{{0x130, true}}));
  pad.forget();  // the device was lost and came back with the button still held
  EXPECT_EQ(pad.update({1}), (std::vector<Change>{{0x130, true}}));
}

struct QpcCase {
  std::int64_t frequency;
  std::int64_t count;
  std::int64_t micros;
};

class QpcMicrosTest : public testing::TestWithParam<QpcCase> {};

TEST_P(QpcMicrosTest, CountToMicros) {
  EXPECT_EQ(QpcClock(GetParam().frequency).micros(GetParam().count), GetParam().micros);
}

INSTANTIATE_TEST_SUITE_P(Counters, QpcMicrosTest,
                         testing::Values(QpcCase{10'000'000, 0, 0},  // Windows 10's usual 10 MHz
                                         QpcCase{10'000'000, 9, 0},  // below a microsecond: cut
                                         QpcCase{10'000'000, 12'345'678, 1'234'567},
                                         // 30 days up: count * 1e6 would overflow 64 bits
                                         QpcCase{10'000'000, 25'920'000'000'000, 2'592'000'000'000},
                                         // an odd frequency (an old TSC-based counter), 1.5 s
                                         QpcCase{3'579'545, 5'369'317, 1'499'999},
                                         QpcCase{2'995'000'000,
                                                 2'995'000'000LL * 86'400 + 1'497'500'000,
                                                 86'400'500'000}));

TEST(QpcClockTest, TheSystemCounterRunsForward) {
  const QpcClock clock;
  ASSERT_GT(clock.frequency(), 0);
  const std::int64_t a = clock.nowMicros();
  Sleep(20);
  const std::int64_t b = clock.nowMicros();
  EXPECT_GE(b - a, 15'000);
  EXPECT_LT(b - a, 2'000'000);
}

}  // namespace
