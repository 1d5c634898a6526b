/*
 * Tests the keyboard as a button source, along with the two pure rules around it: which port name
 * selects it and what a key code means. Presses go in through injectPress, wait in a bounded
 * buffer stamped with the fake clock, and come out through drainInto. Time moves only when a test
 * sets or advances the clock, so stamps are compared exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/ButtonSource.h"
#include "link/EventBuffer.h"
#include "link/KeyFilter.h"
#include "link/KeyboardSource.h"
#include "link/PortNames.h"
#include "support/FakeBytePort.h"

namespace buzz::testing {
namespace {

class KeyboardSourceTest : public ::testing::Test {
 protected:
  // Starts from an empty vector on each call, so the size of the result is the number of events
  // this one drain handed out.
  std::vector<SourcedEvent> drain() {
    std::vector<SourcedEvent> out;
    keys.drainInto(out);
    return out;
  }

  FakeClock clock{1000};
  KeyboardSource keys{clock};
};

TEST_F(KeyboardSourceTest, HoldsNothingUntilAKeyIsPressed) {
  EXPECT_EQ(keys.descriptor(), KeyboardSource::kDescriptor);
  EXPECT_FALSE(keys.hasEvents());
  clock.advance(10000);
  EXPECT_TRUE(drain().empty());
}

TEST_F(KeyboardSourceTest, CommandsAnswerAtOnce) {
  clock.set(123456);
  // A value no press has produced, so both a cleared and an overwritten mask would show. A caller
  // has to initialise the mask itself, since a successful restart leaves it alone.
  std::uint16_t held = 0x0ABC;
  EXPECT_TRUE(keys.restart(held));
  EXPECT_EQ(held, 0x0ABC);  // left as the caller set it
  std::uint32_t t = 0;
  EXPECT_TRUE(keys.readBoxTime(t));
  // A press injected at this same moment would be stamped 1234560, ten ticks to the millisecond.
  EXPECT_EQ(t, 123456u);  // milliseconds, not ticks
  ASSERT_TRUE(keys.injectPress(2));
  EXPECT_FALSE(keys.stop());
  EXPECT_EQ(drain().size(), 1u);  // a stop that failed empties nothing
  // None of the commands waited: the clock stands where the test set it.
  EXPECT_EQ(clock.nowMs(), 123456u);
}

TEST_F(KeyboardSourceTest, InjectedPressesCarryTheirButtonAndTicks) {
  clock.set(1500);
  ASSERT_TRUE(keys.injectPress(0));
  clock.advance(3);
  ASSERT_TRUE(keys.injectPress(0));
  ASSERT_TRUE(keys.injectPress(11));
  // Valid buttons are 0 to 11, one for each mask bit up to 0x0800. A number outside them is
  // refused and leaves no event, hence three events below and not five.
  EXPECT_FALSE(keys.injectPress(12));
  EXPECT_FALSE(keys.injectPress(-1));
  EXPECT_TRUE(keys.hasEvents());
  const auto out = drain();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(fields(out[0].event), fields(ev(MCR_EV_KEY, 0x0001, 15000)));
  // 3 ms after the first press: 1503 ms x 10 = 15030 ticks. Repeating button 0 gives a second
  // event; the two are not merged.
  EXPECT_EQ(fields(out[1].event), fields(ev(MCR_EV_KEY, 0x0001, 15030)));
  EXPECT_EQ(fields(out[2].event), fields(ev(MCR_EV_KEY, 0x0800, 15030)));
  for (const SourcedEvent& e : out) {
    EXPECT_EQ(e.source, KeyboardSource::kDescriptor);
    EXPECT_EQ(e.consoleTicks, e.event.time);  // stamped on the console's own clock
  }
  EXPECT_FALSE(keys.hasEvents());
}

TEST_F(KeyboardSourceTest, PressStampWrapsModulo2To32) {
  clock.set(429496730);  // x10 = 2^32 + 4
  ASSERT_TRUE(keys.injectPress(5));
  clock.set(0xFFFFFFFFu);
  ASSERT_TRUE(keys.injectPress(5));
  const auto out = drain();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].event.time, 4u);
  // 0xFFFFFFFF x 10 is 10 short of a multiple of 2^32, which leaves 0xFFFFFFF6. The events stay in
  // the order they were injected, whatever their stamps.
  EXPECT_EQ(out[1].event.time, 0xFFFFFFF6u);
  EXPECT_EQ(out[0].event.mask, 0x0020);
  EXPECT_EQ(out[1].consoleTicks, 0xFFFFFFF6u);
}

TEST_F(KeyboardSourceTest, FullBufferDropsAndCountsPresses) {
  // The remainder keeps the button within 0 to 11, so a refusal in this loop could come only from
  // the buffer, not from the range check.
  for (int i = 0; i < EventBuffer::kCapacity; ++i) ASSERT_TRUE(keys.injectPress(i % 12));
  EXPECT_FALSE(keys.injectPress(0));
  EXPECT_EQ(keys.dropped(), 1u);
  // The refused press pushed out none of the stored ones, and draining makes room again for the
  // press below.
  EXPECT_EQ(drain().size(), static_cast<std::size_t>(EventBuffer::kCapacity));
  EXPECT_TRUE(keys.injectPress(0));
}

// The one rule that picks keyboard mode over a serial port.
struct PortCase {
  const char* name;
  bool keyboard;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }
};

class KeyboardPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(KeyboardPortTest, Name) {
  // The quotes in the message make an empty name or a stray space visible.
  EXPECT_EQ(isKeyboardPort(GetParam().name), GetParam().keyboard) << '"' << GetParam().name << '"';
}

// The whole name has to match, with case ignored: nothing is trimmed and no prefix is enough. In
// the last entry the hex escape ends at N because N is not a hex digit; a letter from A to F there
// would be read as part of it.
INSTANTIATE_TEST_SUITE_P(Names, KeyboardPortTest,
                         ::testing::Values(PortCase{"CON", true}, PortCase{"con", true},
                                           PortCase{"cOn", true},
                                           // Names that only look like it open a port.
                                           PortCase{"CON1", false}, PortCase{"CO", false},
                                           PortCase{"COM1", false}, PortCase{"", false},
                                           PortCase{" CON", false}, PortCase{"CON ", false},
                                           PortCase{"/dev/CON", false},
                                           // Cyrillic "С" and "О" in UTF-8: not the device.
                                           PortCase{"\xD0\xA1\xD0\x9EN", false}));

// The verdict counts buttons from 1, with 0 for no button, while injectPress counts from 0.
// Passing a verdict's 12 on unchanged would be refused.
struct KeyCase {
  int vk;
  bool keyboardMode;
  KeyVerdict::Action action;
  int button;
};

class KeyFilterTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilterTest, Verdict) {
  const KeyCase& c = GetParam();
  const KeyVerdict v = filterKey(c.vk, c.keyboardMode);
  EXPECT_EQ(v.action, c.action);
  EXPECT_EQ(v.button, c.button);
}

using A = KeyVerdict::Action;
// Digits 1 to 9 give their own number and 0x41 to 0x43 continue with 10 to 12. The neighbours on
// both sides, 0x30 and 0x44, are listed to pin the ends of the two ranges.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTest,
    ::testing::Values(KeyCase{0x31, true, A::Press, 1}, KeyCase{0x35, true, A::Press, 5},
                      KeyCase{0x39, true, A::Press, 9}, KeyCase{0x41, true, A::Press, 10},
                      KeyCase{0x42, true, A::Press, 11}, KeyCase{0x43, true, A::Press, 12},
                      // Key 0, D, keypad 1 (VK_NUMPAD1) and Enter reach the control.
                      KeyCase{0x30, true, A::PassOn, 0}, KeyCase{0x44, true, A::PassOn, 0},
                      KeyCase{0x61, true, A::PassOn, 0}, KeyCase{0x0D, true, A::PassOn, 0},
                      // With a box the keys press nothing.
                      KeyCase{0x31, false, A::PassOn, 0}, KeyCase{0x43, false, A::PassOn, 0},
                      // Esc must never close the window, in either mode.
                      KeyCase{0x1B, true, A::Swallow, 0}, KeyCase{0x1B, false, A::Swallow, 0}));

}  // namespace
}  // namespace buzz::testing
