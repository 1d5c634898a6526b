// The input-device source on recorded streams of real devices' capabilities.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "input/InputDeviceSource.h"
#include "support/FakeInputDevices.h"

namespace buzz::testing {
namespace {

// Key codes as Linux input events carry them.
constexpr std::uint16_t kBtnSouth = 0x130;
constexpr std::uint16_t kBtnTrigger = 0x120;
constexpr std::uint16_t kBtnThumb = 0x121;
// Handset h's big red button on a Buzz! receiver.
constexpr std::uint16_t buzzRed(int h) {
  // Handsets count from 1 and take five codes each, red first: handset 3 gives 0x2c0 + 10 = 0x2ca.
  return static_cast<std::uint16_t>(0x2c0 + 5 * (h - 1));
}

// Puts a real InputDeviceSource on a fake device list and a fake clock, so a test sets both the
// stamp of a press and the moment it is read. A tick is 0.1 ms while clock.advance() takes
// milliseconds, so advance(10) makes room for stamps up to 100 ticks back.
class InputSource : public ::testing::Test {
 protected:
  // A report of these key changes ("code value" pairs) at console tick t.
  void report(FakeDeviceState& d, std::uint64_t t,
              std::initializer_list<std::pair<std::uint16_t, int>> keys) {
    // The device stamps in microseconds, so the tick is converted once and shared by the keys and
    // the closing sync event, which ends the report.
    const std::int64_t us = list.deviceUs(t);
    for (auto [code, value] : keys) d.waiting.push_back({input::kKey, code, value, us});
    d.waiting.push_back({input::kSyn, input::kSynReport, 0, us});
  }
  // Does one poll: the events are drained if hasEvents() says there are some. An empty result can
  // therefore also mean that drainInto() was not called.
  std::vector<SourcedEvent> drain() {
    std::vector<SourcedEvent> out;
    if (source.hasEvents()) source.drainInto(out);
    return out;
  }
  std::uint64_t now() { return clock.nowTicks(); }
  std::string key(const FakeDeviceState& d) const { return d.identity.key(); }

  // The order matters: members are built from the top down, and the source takes the list, the
  // clock and the stream declared above it.
  FakeClock clock;
  FakeInputDeviceList list{clock};
  std::ostringstream out;
  InputDeviceSource source{list, clock, out};
};

struct DeviceCase {
  const char* name;
  FakeDeviceState device;
  std::uint16_t code;
};
// googletest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class EachDevice : public InputSource, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(EachDevice, BoundPressLeavesOnTheKernelStampMappedToConsoleTime) {
  auto d = list.plug(GetParam().device);
  source.setBindings({{key(*d), GetParam().code, 5}});
  // Nothing has been pressed yet; this first poll is there to let the source find and open the
  // plugged device. Most tests below begin with such a drain.
  ASSERT_TRUE(drain().empty());
  ASSERT_EQ(source.devices().size(), 1u);

  clock.advance(40);
  // The clock moved 400 ticks since the device was opened, so a stamp 373 ticks back, and the
  // later ones up to pressed + 120, all lie between the opening and now.
  const std::uint64_t pressed = now() - 373;  // 37.3 ms before this poll
  report(*d, pressed, {{GetParam().code, 1}});
  report(*d, pressed + 50, {{GetParam().code, 2}});  // auto-repeat
  report(*d, pressed + 90, {{GetParam().code, 0}});
  // Another button of the device, bound to nothing.
  const std::uint16_t other =
      d->buttons.front() == GetParam().code ? d->buttons.back() : d->buttons.front();
  // Four reports are waiting now, with two downs among them. One event may come out, for the bound
  // down; the repeat, the release and the unbound button give none.
  report(*d, pressed + 120, {{other, 1}});
  const auto got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].source, InputDeviceSource::kDescriptor);
  EXPECT_EQ(got[0].event.mask, buttonMask(5));
  EXPECT_EQ(got[0].consoleTicks, static_cast<std::uint32_t>(pressed));
  // A box press keeps the box's own stamp in event.time; here that field holds console time too.
  EXPECT_EQ(got[0].event.time, got[0].consoleTicks);
}

INSTANTIATE_TEST_SUITE_P(
    RealDevices, EachDevice,
    ::testing::Values(
        DeviceCase{"Xbox360A", devices::xbox360("/dev/input/event3", "usb-0000:00:14.0-1/input0"),
                   kBtnSouth},
        DeviceCase{"ArcadeEncoderButton2",
                   devices::arcadeEncoder("/dev/input/event4", "usb-0000:00:14.0-2/input0"),
                   kBtnThumb},
        DeviceCase{"BuzzHandset3Red",
                   devices::buzz("/dev/input/event5", "usb-0000:00:14.0-3/input0"), buzzRed(3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputSource, TwoEncodersOfOneModelAreToldApartByWhereTheyArePlugged) {
  auto a = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-0000:00:14.0-2/input0"));
  auto b = list.plug(devices::arcadeEncoder("/dev/input/event7", "usb-0000:00:14.0-4/input0"));
  ASSERT_NE(key(*a), key(*b));
  // Both encoders send the same code, so the device key in the binding is all that separates
  // button 1 from button 2.
  source.setBindings({{key(*a), kBtnTrigger, 1}, {key(*b), kBtnTrigger, 2}});
  drain();
  clock.advance(10);
  report(*b, now() - 30, {{kBtnTrigger, 1}});
  report(*a, now() - 20, {{kBtnTrigger, 1}});
  const auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  // Each device's own events in its order; the merge by time is ButtonSources'.
  EXPECT_EQ(got[0].event.mask | got[1].event.mask, buttonMask(1) | buttonMask(2));
  for (const auto& e : got) {
    // The mask tells whose event it is: button 1 is encoder a, pressed 20 ticks ago, and button 2
    // is encoder b, pressed 30 ticks ago. The order of the two is left open.
    EXPECT_EQ(e.consoleTicks, e.event.mask == buttonMask(1) ? now() - 20 : now() - 30);
  }
}

TEST_F(InputSource, ButtonsOfOneReportShareOneEventAndItsStamp) {
  auto d = list.plug(devices::buzz("/dev/input/event5", "usb-1"));
  source.setBindings(
      {{key(*d), buzzRed(1), 1}, {key(*d), buzzRed(2), 2}, {key(*d), buzzRed(4), 4}});
  drain();
  clock.advance(10);
  // evemu's form: handsets 1 and 2 in one report, handset 4 one report later.
  d->waiting = recorded(list.deviceUs(now() - 80), R"(
E: 0.000000 0001 02c0 0001
E: 0.000000 0001 02c5 0001
E: 0.000000 0000 0000 0000
E: 0.000004 0001 02cf 0001
E: 0.000004 0000 0000 0000
)");
  const auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].event.mask, buttonMask(1) | buttonMask(2));
  // Handset 4 stays in an event of its own although its tick equals the first one's: the sync
  // event, not the time, divides presses.
  EXPECT_EQ(got[1].event.mask, buttonMask(4));
  EXPECT_EQ(got[0].consoleTicks, now() - 80);
  EXPECT_EQ(got[1].consoleTicks, now() - 80);  // 4 µs later: the same 0.1 ms tick
}

TEST_F(InputSource, ADroppedReportCountsForNothingAndKeysStartAfresh) {
  auto d = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  source.setBindings({{key(*d), kBtnSouth, 1}, {key(*d), 0x131, 2}});
  drain();
  clock.advance(10);
  report(*d, now() - 90, {{kBtnSouth, 1}});  // held down through the loss
  const std::int64_t lost = list.deviceUs(now() - 60);
  d->waiting.push_back({input::kKey, 0x131, 1, lost});
  // The drop marker comes before the report is closed, so the 0x131 down ahead of it is lost with
  // the report and button 2 never shows in the result.
  d->waiting.push_back({input::kSyn, input::kSynDropped, 0, lost});
  d->waiting.push_back({input::kSyn, input::kSynReport, 0, lost});
  // No release was seen since the first down. Were the key still taken as held, this down would
  // not count as a new press.
  report(*d, now() - 30, {{kBtnSouth, 1}});  // a down after the loss is a press again
  const auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].event.mask, buttonMask(1));
  EXPECT_EQ(got[1].event.mask, buttonMask(1));
  EXPECT_EQ(got[1].consoleTicks, now() - 30);
}

TEST_F(InputSource, AVanishedDeviceStillDeliversWhatItSentAndComesBackWhenReplugged) {
  auto d = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-1"));
  source.setBindings({{key(*d), kBtnTrigger, 3}});
  drain();
  clock.advance(10);
  report(*d, now() - 15, {{kBtnTrigger, 1}});
  // The press is still unread when the device goes. The next drain has to deliver it first and
  // then close the device, drop it from devices() and log the loss.
  list.unplug(d);
  const auto got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event.mask, buttonMask(3));
  EXPECT_TRUE(source.devices().empty());
  EXPECT_FALSE(d->open);
  EXPECT_NE(out.str().find("gone"), std::string::npos);

  auto again = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-1"));
  clock.advance(100);
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(source.devices().empty());  // the next scan is not due yet
  clock.advance(500);
  // The press was made before the source opened the device again, and it must still arrive with
  // its own stamp.
  report(*again, now() - 4, {{kBtnTrigger, 1}});
  const auto back = drain();  // the scan opens it, then reads it
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].consoleTicks, now() - 4);
}

TEST_F(InputSource, TheListsMessagesReachTheDiagnosticStreamAndTheScreenOnce) {
  std::vector<std::string> shown;
  source.onMessage([&](const std::string& m) { shown.push_back(m); });
  list.messages.push_back("Cannot read the input device /dev/input/event9: Permission denied.");
  drain();
  // 600 ms is enough for another scan, as the replugging test shows, so the second drain would
  // bring a repeated message to light.
  clock.advance(600);
  drain();
  EXPECT_EQ(source.messages().size(), 1u);
  EXPECT_EQ(shown, source.messages());
  const std::string log = out.str();
  EXPECT_NE(log.find("/dev/input/event9"), std::string::npos);
  // The first and last places found agree when the path is logged once. They would also agree if
  // it were missing, which the check above rules out.
  EXPECT_EQ(log.find("/dev/input/event9"), log.rfind("/dev/input/event9"));
}

TEST_F(InputSource, CaptureTakesTheNextPressOfAnyButtonOnceAndTheGameGetsNone) {
  auto pad = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  auto buzz = list.plug(devices::buzz("/dev/input/event5", "usb-2"));
  source.setBindings({{key(*pad), kBtnSouth, 1}});
  drain();
  std::vector<CapturedButton> caught;
  source.captureNext([&](const CapturedButton& c) { caught.push_back(c); });
  clock.advance(10);
  report(*pad, now() - 50, {{kBtnSouth, 1}});  // bound, but capture comes first
  // This second press is in the same drain. It must not be caught as well, since one captureNext()
  // takes one press.
  report(*buzz, now() - 40, {{buzzRed(2), 1}});
  EXPECT_TRUE(drain().empty());
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].deviceKey, key(*pad));
  EXPECT_EQ(caught[0].code, kBtnSouth);
  EXPECT_FALSE(source.capturing());

  clock.advance(10);
  // The button was still down from the caught press, so it is released first. The new down then
  // goes to the game under its binding, and the callback stays silent.
  report(*pad, now() - 20, {{kBtnSouth, 0}});
  report(*pad, now() - 10, {{kBtnSouth, 1}});
  EXPECT_EQ(drain().size(), 1u);
  EXPECT_EQ(caught.size(), 1u);
}

TEST_F(InputSource, OnABuzzHandsetOnlyTheBigRedButtonCounts) {
  auto buzz = list.plug(devices::buzz("/dev/input/event5", "usb-2"));
  // The last of handset 2's five codes: 0x2c5 + 4 = 0x2c9. A binding to it is accepted but yields
  // no event.
  const std::uint16_t blue2 = buzzRed(2) + 4;
  source.setBindings({{key(*buzz), blue2, 3}});
  drain();
  clock.advance(10);
  report(*buzz, now() - 30, {{blue2, 1}});
  EXPECT_TRUE(drain().empty());
  std::vector<CapturedButton> caught;
  source.captureNext([&](const CapturedButton& c) { caught.push_back(c); });
  // Code 0x2c8 must not use up the capture, which goes on waiting and takes the red button after
  // it.
  report(*buzz, now() - 20, {{blue2 - 1, 1}});  // orange
  report(*buzz, now() - 10, {{buzzRed(2), 1}});
  drain();
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].code, buzzRed(2));
}

TEST_F(InputSource, AFloodOfReportsKeepsEveryPressInOrder) {
  auto d = list.plug(devices::arcadeEncoder("/dev/input/event4", "usb-1"));
  std::vector<ButtonBinding> b;
  // Codes 0x120 to 0x12b become buttons 1 to 12, so press 13 of the loop below, with 13 % 12 = 1,
  // sends 0x121 and is expected as button 2.
  for (int i = 0; i < 12; ++i) b.push_back({key(*d), static_cast<std::uint16_t>(0x120 + i), i + 1});
  source.setBindings(b);
  drain();
  clock.advance(1000);
  // 20000 reports in one read: each button down and up, 0.1 ms apart.
  const std::uint64_t start = now() - 10'000;
  // The clock was moved 10,000 ticks, so the last press, at start + 9,999, is one tick before now
  // and no stamp lies ahead of the console.
  for (std::uint64_t i = 0; i < 10'000; ++i) {
    const auto code = static_cast<std::uint16_t>(0x120 + i % 12);
    report(*d, start + i, {{code, 1}});
    report(*d, start + i, {{code, 0}});
  }
  const auto got = drain();
  ASSERT_EQ(got.size(), 10'000u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].consoleTicks, start + i);
    ASSERT_EQ(got[i].event.mask, buttonMask(static_cast<int>(i % 12) + 1));
  }
}

TEST_F(InputSource, AStampAheadOfTheConsoleIsTakenAsNow) {
  auto d = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  source.setBindings({{key(*d), kBtnSouth, 1}});
  drain();
  clock.advance(10);
  // The stamp lies 500 ticks, or 50 ms, in the future. The clock stands still during the drain, so
  // the expected tick is exactly now().
  report(*d, now() + 500, {{kBtnSouth, 1}});
  const auto got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].consoleTicks, now());
}

TEST_F(InputSource, StopDropsWhatWaitsAndRestartTellsTheButtonsHeldDown) {
  auto d = list.plug(devices::xbox360("/dev/input/event3", "usb-1"));
  source.setBindings({{key(*d), kBtnSouth, 2}, {key(*d), 0x131, 7}});
  drain();
  clock.advance(10);
  report(*d, now() - 10, {{kBtnSouth, 1}, {0x131, 1}});
  // Makes sure something is waiting, or the empty drain after stop() would prove nothing.
  ASSERT_TRUE(source.hasEvents());
  EXPECT_TRUE(source.stop());
  EXPECT_TRUE(drain().empty());
  std::uint16_t held = 0;
  EXPECT_TRUE(source.restart(held));
  // The two downs were dropped as presses, yet the source still knows that both keys are held and
  // gives their bound buttons.
  EXPECT_EQ(held, buttonMask(2) | buttonMask(7));
  report(*d, now(), {{0x131, 0}});
  drain();
  EXPECT_TRUE(source.restart(held));
  // held came in with both buttons set and leaves with button 2 alone, so restart() overwrites it
  // rather than adding to it.
  EXPECT_EQ(held, buttonMask(2));
}

}  // namespace
}  // namespace buzz::testing
