#include <gtest/gtest.h>

#include "link_fixture.h"

namespace buzz::fake {
namespace {

class ReplugTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    open("/dev/ttyUSB0");
    ASSERT_TRUE(opened);
    dev->onWrite = [this](std::uint8_t c) {
      if (c == 'r') dev->send(ev(MCR_EV_RESTART, 0x0004, 1));
    };
  }
  // Polls like the 10 ms timer for ms milliseconds.
  void pollFor(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; i += 10) {
      if (link.mcrHasEvents()) link.mcrDrainEvents();
      clock.advance(10);
    }
  }
};

TEST_F(ReplugTest, LostPortIsClosedAndReopenedAboutOnceASecond) {
  dev->lost = true;
  opener.plugged = false;
  EXPECT_EQ(link.mcrPending(), 0u);
  EXPECT_FALSE(link.portOpen());
  EXPECT_EQ(link.lossCount(), 1u);
  const std::uint32_t lostAt = clock.nowMs();

  pollFor(3050);
  ASSERT_EQ(opener.attempts.size(), 4u);  // the one of mcrOpen, then one a second
  EXPECT_EQ(opener.attempts[1], lostAt + 1000);
  EXPECT_EQ(opener.attempts[2], lostAt + 2000);
  EXPECT_EQ(opener.attempts[3], lostAt + 3000);
  EXPECT_EQ(opener.lastName, "/dev/ttyUSB0");

  opener.plugged = true;
  pollFor(1000);
  EXPECT_TRUE(link.portOpen());
  EXPECT_EQ(opener.attempts.size(), 5u);
  pollFor(3000);
  EXPECT_EQ(opener.attempts.size(), 5u);  // an open port is left alone

  std::uint16_t held = 0;
  EXPECT_TRUE(link.mcrRestart(held));
  EXPECT_EQ(held, 0x0004);
}

TEST_F(ReplugTest, CommandsWhileLostFailOnTheClockAlone) {
  dev->lost = true;
  opener.plugged = false;
  std::uint16_t held = 0;
  const std::uint32_t start = clock.nowMs();
  EXPECT_FALSE(link.mcrRestart(held));
  EXPECT_EQ(clock.nowMs() - start, 200u);
  EXPECT_FALSE(link.portOpen());
  EXPECT_FALSE(link.mcrStop());
  EXPECT_EQ(clock.nowMs() - start, 400u);
}

TEST_F(ReplugTest, ReadingNothingAfterBytesWereReportedMeansTheBoxIsGone) {
  dev->phantomPending = true;
  EXPECT_TRUE(link.mcrHasEvents());
  EXPECT_TRUE(link.mcrDrainEvents().empty());
  EXPECT_FALSE(link.portOpen());
  EXPECT_EQ(link.lossCount(), 1u);
  // No more reads are tried: the poll does not hammer a dead device.
  const int reads = dev->reads;
  pollFor(500);
  EXPECT_EQ(dev->reads, reads);
  pollFor(600);
  EXPECT_TRUE(link.portOpen());
}

TEST_F(ReplugTest, LossDuringAWaitEndsItOnTime) {
  dev->onWrite = [this](std::uint8_t) {
    dev->send(ev(0, 1, 1));
    dev->lost = true;
  };
  std::uint16_t held = 0;
  const std::uint32_t start = clock.nowMs();
  EXPECT_FALSE(link.mcrRestart(held));
  EXPECT_EQ(clock.nowMs() - start, 200u);
  EXPECT_FALSE(link.portOpen());
}

TEST_F(LinkTest, PortAbsentAtStartIsOpenedOnceItAppears) {
  opener.plugged = false;
  open("COM1");
  EXPECT_FALSE(opened);
  clock.advance(999);
  EXPECT_EQ(link.mcrPending(), 0u);
  EXPECT_EQ(opener.attempts.size(), 1u);
  opener.plugged = true;
  dev->send(ev(0, 2, 3));
  clock.advance(1);
  EXPECT_TRUE(link.mcrHasEvents());
  EXPECT_TRUE(link.portOpen());
  ASSERT_EQ(link.mcrDrainEvents().size(), 1u);
}

}  // namespace
}  // namespace buzz::fake
