#include <gtest/gtest.h>

#include <string>

#include "link_fixture.h"

namespace buzz::testing {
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
      if (link.eventsWaiting()) link.drainEvents();
      clock.advance(10);
    }
  }
};

TEST_F(ReplugTest, LostPortIsClosedAndReopenedAboutOnceASecond) {
  dev->lost = true;
  opener.plugged = false;
  EXPECT_EQ(link.pendingBytes(), 0u);
  EXPECT_FALSE(link.portOpen());
  EXPECT_EQ(link.lossCount(), 1u);
  const std::uint32_t lostAt = clock.nowMs();

  pollFor(3050);
  ASSERT_EQ(opener.attempts.size(), 4u);  // the one of open, then one a second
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
  EXPECT_TRUE(link.sendRestart(held));
  EXPECT_EQ(held, 0x0004);
}

TEST_F(ReplugTest, CommandsWhileLostFailAtOnce) {
  dev->lost = true;
  opener.plugged = false;
  std::uint16_t held = 0;
  const std::uint32_t start = clock.nowMs();
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(clock.nowMs() - start, 0u);
  EXPECT_FALSE(link.portOpen());
  EXPECT_FALSE(link.sendStop());
  EXPECT_EQ(clock.nowMs() - start, 0u);
}

TEST_F(ReplugTest, ReadingNothingAfterBytesWereReportedMeansTheBoxIsGone) {
  dev->phantomPending = true;
  EXPECT_TRUE(link.eventsWaiting());
  EXPECT_TRUE(link.drainEvents().empty());
  EXPECT_FALSE(link.portOpen());
  EXPECT_EQ(link.lossCount(), 1u);
  // No more reads are tried: the poll does not hammer a dead device.
  const int reads = dev->reads;
  pollFor(500);
  EXPECT_EQ(dev->reads, reads);
  pollFor(600);
  EXPECT_TRUE(link.portOpen());
}

TEST_F(ReplugTest, LossOnTheCommandsWriteEndsTheWaitAtOnce) {
  dev->onWrite = [this](std::uint8_t) {
    dev->send(ev(0, 1, 1));
    dev->lost = true;
  };
  std::uint16_t held = 0;
  const std::uint32_t start = clock.nowMs();
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(clock.nowMs() - start, 0u);
  EXPECT_FALSE(link.portOpen());
}

TEST_F(ReplugTest, LossDuringTheWaitEndsItThenKeepsWhatCameBefore) {
  dev->onWrite = [this](std::uint8_t) {
    dev->send(ev(0, 1, 1));
    dev->vanishAt = clock.nowMs() + 50;
  };
  std::uint16_t held = 0;
  const std::uint32_t start = clock.nowMs();
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(clock.nowMs() - start, 50u);
  EXPECT_FALSE(link.portOpen());
  EXPECT_EQ(idleCalls, 0);
  // The press read before the loss reaches the next poll.
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(fields(out[0]), fields(ev(0, 1, 1)));
}

// A reset stops and restarts the box. Without an open port both commands fail
// at once, so the console does not freeze for 400 ms per reset while the box
// is unplugged; a port that is open but silent still gets its two 200 ms waits.
enum class Box {
  NeverOpened,
  AbsentAtOpen,
  UnpluggedSinceTheLastPoll,
  VanishesDuringTheStop,
  Silent
};

struct ResetCase {
  const char* name;
  Box box;
  std::uint32_t resetMs;  // fake-clock time the stop and the restart take together
  bool portOpenAfter;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }
};

class UnpluggedResetTest : public LinkTest, public ::testing::WithParamInterface<ResetCase> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    switch (GetParam().box) {
      case Box::NeverOpened:
        break;
      case Box::AbsentAtOpen:
        opener.plugged = false;
        open();
        break;
      case Box::UnpluggedSinceTheLastPoll:
        open();
        dev->lost = true;
        opener.plugged = false;
        break;
      case Box::VanishesDuringTheStop:
        open();
        dev->onWrite = [this](std::uint8_t) { dev->vanishAt = clock.nowMs() + 30; };
        opener.plugged = false;
        break;
      case Box::Silent:
        open();
        break;
    }
  }
};

TEST_P(UnpluggedResetTest, StopThenRestart) {
  const std::uint32_t start = clock.nowMs();
  EXPECT_FALSE(link.sendStop());
  std::uint16_t held = 0x0FFF;
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(held, 0x0FFF);
  EXPECT_EQ(clock.nowMs() - start, GetParam().resetMs);
  EXPECT_EQ(link.portOpen(), GetParam().portOpenAfter);
}

INSTANTIATE_TEST_SUITE_P(Boxes, UnpluggedResetTest,
                         ::testing::Values(ResetCase{"NeverOpened", Box::NeverOpened, 0, false},
                                           ResetCase{"AbsentAtOpen", Box::AbsentAtOpen, 0, false},
                                           ResetCase{"UnpluggedSinceTheLastPoll",
                                                     Box::UnpluggedSinceTheLastPoll, 0, false},
                                           ResetCase{"VanishesDuringTheStop",
                                                     Box::VanishesDuringTheStop, 30, false},
                                           ResetCase{"SilentButOpen", Box::Silent, 400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, PortAbsentAtStartIsOpenedOnceItAppears) {
  opener.plugged = false;
  open("COM1");
  EXPECT_FALSE(opened);
  clock.advance(999);
  EXPECT_EQ(link.pendingBytes(), 0u);
  EXPECT_EQ(opener.attempts.size(), 1u);
  opener.plugged = true;
  dev->send(ev(0, 2, 3));
  clock.advance(1);
  EXPECT_TRUE(link.eventsWaiting());
  EXPECT_TRUE(link.portOpen());
  ASSERT_EQ(link.drainEvents().size(), 1u);
}

}  // namespace
}  // namespace buzz::testing
