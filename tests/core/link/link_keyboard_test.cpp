#include <gtest/gtest.h>

#include "link/KeyFilter.h"
#include "link_fixture.h"

namespace buzz::fake {
namespace {

class KeyboardModeTest : public LinkTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    open(GetParam());
  }
};

TEST_P(KeyboardModeTest, NeverTouchesAPort) {
  EXPECT_TRUE(link.keyboardMode());
  EXPECT_FALSE(opened);
  EXPECT_EQ(link.mcrPending(), 0u);
  EXPECT_FALSE(link.mcrHasEvents());
  clock.advance(10000);  // no reopen attempts either
  EXPECT_TRUE(link.mcrDrainEvents().empty());
  EXPECT_TRUE(opener.attempts.empty());
}

TEST_P(KeyboardModeTest, CommandsAnswerAtOnceAndSendNothing) {
  clock.set(123456);
  std::uint16_t held = 0x0ABC;
  EXPECT_TRUE(link.mcrRestart(held));
  EXPECT_EQ(held, 0x0ABC);  // left as the caller set it
  std::uint32_t t = 0;
  EXPECT_TRUE(link.mcrGetTime(t));
  EXPECT_EQ(t, 123456u);  // milliseconds, not ticks
  ASSERT_TRUE(link.mcrInjectPress(2));
  EXPECT_FALSE(link.mcrStop());
  EXPECT_EQ(buffer.count(), 1);  // a stop that failed empties nothing
  EXPECT_EQ(clock.nowMs(), 123456u);
  EXPECT_EQ(idleCalls, 0);
  EXPECT_FALSE(link.mcrSendCommand('r'));
  ButtonEvent e;
  EXPECT_FALSE(link.mcrReadPacket(e));
}

TEST_P(KeyboardModeTest, InjectedPressesCarryTheirButtonAndTicks) {
  clock.set(1500);
  ASSERT_TRUE(link.mcrInjectPress(0));
  clock.advance(3);
  ASSERT_TRUE(link.mcrInjectPress(0));
  ASSERT_TRUE(link.mcrInjectPress(11));
  EXPECT_FALSE(link.mcrInjectPress(12));
  EXPECT_FALSE(link.mcrInjectPress(-1));
  EXPECT_TRUE(link.mcrHasEvents());
  const auto out = link.mcrDrainEvents();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(fields(out[0]), fields(ev(MCR_EV_KEY, 0x0001, 15000)));
  EXPECT_EQ(fields(out[1]), fields(ev(MCR_EV_KEY, 0x0001, 15030)));
  EXPECT_EQ(fields(out[2]), fields(ev(MCR_EV_KEY, 0x0800, 15030)));
}

TEST_P(KeyboardModeTest, PressStampWrapsModulo2To32) {
  clock.set(429496730);  // x10 = 2^32 + 4
  ASSERT_TRUE(link.mcrInjectPress(5));
  clock.set(0xFFFFFFFFu);
  ASSERT_TRUE(link.mcrInjectPress(5));
  const auto out = link.mcrDrainEvents();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].time, 4u);
  EXPECT_EQ(out[1].time, 0xFFFFFFF6u);
  EXPECT_EQ(out[0].mask, 0x0020);
}

TEST_P(KeyboardModeTest, FullBufferDropsAndCountsPresses) {
  for (int i = 0; i < EventBuffer::kCapacity; ++i) ASSERT_TRUE(link.mcrInjectPress(i % 12));
  EXPECT_FALSE(link.mcrInjectPress(0));
  EXPECT_EQ(buffer.dropped(), 1u);
  EXPECT_EQ(link.mcrDrainEvents().size(), static_cast<std::size_t>(EventBuffer::kCapacity));
  EXPECT_TRUE(link.mcrInjectPress(0));
}

INSTANTIATE_TEST_SUITE_P(Names, KeyboardModeTest, ::testing::Values("CON", "con", "cOn"));

TEST_F(LinkTest, NamesThatOnlyLookLikeConOpenAPort) {
  for (const char* name : {"CON1", "CO", "COM1"}) {
    Link other(buffer, clock, &opener);
    EXPECT_TRUE(other.mcrOpen(name, 57600)) << name;
    EXPECT_FALSE(other.keyboardMode()) << name;
  }
}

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
}  // namespace buzz::fake
