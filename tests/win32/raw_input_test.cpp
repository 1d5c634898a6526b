// What the Raw Input source makes of a device's reports without a device:
// the HID button usages one report holds down, turned into presses and
// releases with the codes Linux gives the same buttons; the performance
// counter turned into microseconds; recorded reports of a Buzz! receiver
// through the input-device source to the presses the engine gets, on the
// console's clock; and the list itself with no device. Built with mingw-w64
// and run under Wine by tests/windows/wine_core.sh (Wine has no HID devices).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "HidButtonTracker.h"
#include "QpcClock.h"
#include "RawInputDevice.h"
#include "RawInputDeviceList.h"
#include "input/InputDeviceSource.h"
#include "support/FakeClock.h"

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

// One Buzz! receiver whose reports came through Raw Input, stamped with a
// 10 MHz performance counter that reads qpcNow when the console's clock reads
// what the fake clock says.
class RecordedList : public buzz::InputDeviceList {
 public:
  explicit RecordedList(buzz::testing::FakeClock& clock) : clock_(clock) {}
  std::vector<std::unique_ptr<buzz::InputDevice>> scan(
      const std::vector<std::string>& open) override {
    std::vector<std::unique_ptr<buzz::InputDevice>> out;
    if (open.empty() && !feed->gone)
      out.push_back(std::make_unique<RawInputDevice>(path, identity, buttons, feed));
    return out;
  }
  void takeMessages(std::vector<std::string>&) override {}
  std::int64_t nowUs() override { return qpc.micros(qpcAt(clock_.nowTicks())); }

  // The counter at console tick t: 3 days and a bit up when the console's
  // clock started.
  std::int64_t qpcAt(std::uint32_t ticks) const {
    return 2'600'000'000'123LL + std::int64_t{ticks} * 1000;
  }
  // A report taken msAgo before now.
  void report(const std::vector<std::uint16_t>& down, std::uint32_t ticksAgo) {
    feed->take(down, qpc.micros(qpcAt(clock_.nowTicks() - ticksAgo)));
  }

  const QpcClock qpc{10'000'000};
  const std::string path = "\\\\?\\HID#VID_054C&PID_1000#7&1c2e6f0&0&0000#{4d1e55b2}";
  const buzz::InputDeviceIdentity identity{0x054c, 0x1000, "", path, "Buzz"};
  std::vector<std::uint16_t> buttons{0x2c0, 0x2c5, 0x2ca, 0x2cf};
  std::shared_ptr<RawInputDevice::Feed> feed =
      std::make_shared<RawInputDevice::Feed>(HidButtonTracker::Layout::Buzz);

 private:
  buzz::testing::FakeClock& clock_;
};

TEST(RawInputReports, PressesReachTheGameOnTheConsolesClock) {
  buzz::testing::FakeClock clock(5'000'000);
  RecordedList list(clock);
  std::ostringstream out;
  buzz::InputDeviceSource source(list, clock, out);
  const std::string key = list.identity.key();
  source.setBindings({{key, 0x2c0, 1}, {key, 0x2c5, 2}, {key, 0x2ca, 3}});
  EXPECT_FALSE(source.hasEvents());  // the receiver is found, nothing pressed yet
  ASSERT_EQ(source.devices().size(), 1u);

  const std::uint32_t now = clock.nowTicks();
  list.report({1, 11}, 250);    // handsets 1 and 3 in one report, 25 ms ago
  list.report({1, 11}, 200);    // still held: nothing new
  list.report({1, 6, 11}, 50);  // handset 2, 5 ms ago
  list.report({}, 10);          // all let go
  ASSERT_TRUE(source.hasEvents());
  std::vector<buzz::SourcedEvent> got;
  source.drainInto(got);
  ASSERT_EQ(got.size(), 2u);
  // One report, one event: a tie for the engine's draw.
  EXPECT_EQ(got[0].event.mask, buzz::buttonMask(1) | buzz::buttonMask(3));
  EXPECT_EQ(got[0].consoleTicks, now - 250);
  EXPECT_EQ(got[1].event.mask, buzz::buttonMask(2));
  EXPECT_EQ(got[1].consoleTicks, now - 50);
  EXPECT_EQ(got[1].source, buzz::InputDeviceSource::kDescriptor);

  // Unplugged: what it sent still counts, then it is gone.
  list.report({16}, 20);  // handset 4, unbound: no press
  list.report({6}, 10);
  list.feed->gone = true;
  ASSERT_TRUE(source.hasEvents());
  got.clear();
  source.drainInto(got);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event.mask, buzz::buttonMask(2));
  EXPECT_EQ(got[0].consoleTicks, now - 10);
  EXPECT_TRUE(source.devices().empty());
}

// Wine has no HID devices: the list comes up, finds none and says nothing.
TEST(RawInputDeviceListTest, NoDeviceAndNothingToSay) {
  RawInputDeviceList list;
  EXPECT_TRUE(list.scan({}).empty());
  std::vector<std::string> messages;
  list.takeMessages(messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  const std::int64_t a = list.nowUs();
  Sleep(5);
  EXPECT_GT(list.nowUs(), a);
}

}  // namespace
