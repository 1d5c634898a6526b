/*
 * Tests the link's conversation with the box over a fake port: reading packets, draining events,
 * and the stop, restart and time commands with their 200 ms waits. A test scripts the box through
 * the device's onWrite callback, which runs when the link writes a command byte, and through
 * sendAt for bytes that come later. Reads and idle calls move the fake clock, so the exact time
 * afterwards shows how a wait ended. Events that a wait sets aside stay in the link's buffer and
 * leave with the next drain, ahead of what is still on the port.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/Link.h"
#include "link_fixture.h"
#include "net/NetworkSource.h"

namespace buzz::testing {
namespace {

// The number in each name counts buttons from 1, so press 3 is mask bit 2, 0x0004. The masks
// differ, which lets a comparison tell the events apart.
const ButtonEvent kPress3 = ev(0x0000, 0x0004, 5000);
const ButtonEvent kPress7 = ev(0x3000, 0x0040, 5100);
const ButtonEvent kPress5 = ev(0x0000, 0x0010, 4900);  // buffered by an earlier wait

class LinkProtocolTest : public LinkTest {
 protected:
  // The base class installs the idle callback that moves the clock; without it, waits on failing
  // reads would not advance time. The port must be open before bufferEvents is used, since that
  // runs a real restart.
  void SetUp() override {
    LinkTest::SetUp();
    open();
    ASSERT_TRUE(opened);
  }
};

TEST_F(LinkProtocolTest, OpensTheNamedPortAtTheCallersBaud) {
  EXPECT_TRUE(link.portOpen());
  EXPECT_EQ(opener.lastName, "COM1");
  EXPECT_EQ(opener.lastBaud, 57600u);
}

TEST_F(LinkProtocolTest, ReadsAWholePacket) {
  dev->send(std::vector<std::uint8_t>{0x1A, 0x05, 0x00, 0x00, 0x01, 0x02});
  ButtonEvent e;
  ASSERT_TRUE(link.readPacket(e));
  EXPECT_EQ(fields(e), fields(ev(0x1000, 0x0A05, 258)));
  EXPECT_EQ(clock.nowMs(), 1000u);  // all bytes were there: no waiting
}

// Every prefix of a packet is rejected after the 200 ms read time-out, the
// event stays as it was and the bytes that came are gone.
class TruncatedPacketTest : public LinkProtocolTest, public ::testing::WithParamInterface<int> {};

TEST_P(TruncatedPacketTest, IsRejectedAndConsumed) {
  const Packet p = encodePacket(kPress7);
  // Sends the first 0 to 5 bytes of the packet; with 0 the read waits on a silent port.
  dev->send(std::vector<std::uint8_t>(p.begin(), p.begin() + GetParam()));
  ButtonEvent e = kPress3;
  EXPECT_FALSE(link.readPacket(e));
  EXPECT_EQ(fields(e), fields(kPress3));
  EXPECT_EQ(clock.nowMs(), 1200u);
  EXPECT_EQ(link.pendingBytes(), 0u);
  EXPECT_TRUE(link.portOpen());
}

INSTANTIATE_TEST_SUITE_P(Prefixes, TruncatedPacketTest, ::testing::Range(0, 6));

TEST_F(LinkProtocolTest, CutPacketPutsTheFollowingOnesOutOfStep) {
  const Packet a = encodePacket(kPress3);
  const Packet b = encodePacket(kPress7);
  dev->send(std::vector<std::uint8_t>(a.begin(), a.begin() + 3));
  // The cut read fails at 1200 ms, so the next read is already waiting when this packet comes at
  // 1300 ms, within its own 200 ms.
  dev->sendAt(1300, kPress7);  // comes after the cut read gave up
  ButtonEvent e;
  EXPECT_FALSE(link.readPacket(e));
  // The next read starts at the new packet: the 3 lost bytes do not shift it.
  ASSERT_TRUE(link.readPacket(e));
  EXPECT_EQ(fields(e), fields(kPress7));
  // A cut packet followed at once by another is decoded from the wrong offset.
  dev->send(std::vector<std::uint8_t>(a.begin(), a.begin() + 3));
  dev->send(kPress7);
  ASSERT_TRUE(link.readPacket(e));
  // Packets have no start mark to find again: the read takes the next six bytes, here three of
  // each packet. The last three bytes of the second packet stay on the port.
  const Packet misread{a[0], a[1], a[2], b[0], b[1], b[2]};
  EXPECT_EQ(fields(e), fields(decodePacket(misread)));
}

TEST_F(LinkProtocolTest, DrainHandsOutBufferedEventsThenThePortsInArrivalOrder) {
  // Its time stamp, 4900, plays no part in the order below; it comes first because it was already
  // in the buffer.
  bufferEvents({kPress5});
  dev->send(kPress3);
  dev->send(kPress7);
  EXPECT_TRUE(link.eventsWaiting());
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(fields(out[0]), fields(kPress5));
  EXPECT_EQ(fields(out[1]), fields(kPress3));
  EXPECT_EQ(fields(out[2]), fields(kPress7));
  EXPECT_FALSE(link.eventsWaiting());
  EXPECT_TRUE(link.drainEvents().empty());
}

TEST_F(LinkProtocolTest, HasEventsWhenOnlyBytesWait) {
  EXPECT_FALSE(link.eventsWaiting());
  // One byte is enough to report events although it is no whole packet, so a true answer does not
  // promise that a drain returns anything.
  dev->send(std::vector<std::uint8_t>{0x00});
  EXPECT_TRUE(link.eventsWaiting());
  EXPECT_TRUE(link.buffer().empty());  // it only looks
}

TEST_F(LinkProtocolTest, DrainStopsAtAShortReadKeepingWhatCameBefore) {
  dev->send(kPress3);
  // The drain takes these two bytes for the start of a packet and gives up when the rest does not
  // come.
  dev->send(std::vector<std::uint8_t>{0x00, 0x02});
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(fields(out[0]), fields(kPress3));
  EXPECT_TRUE(link.portOpen());
}

TEST_F(LinkProtocolTest, FullBufferLeavesPacketsOnThePortForTheNextDrain) {
  // Leaves two free places for five packets. The drain takes times 0 and 1 and stops reading once
  // the buffer is full, so the other three wait on the port instead of being dropped.
  bufferEvents(std::vector<ButtonEvent>(EventBuffer::kCapacity - 2, kPress5));
  for (std::uint32_t t = 0; t < 5; ++t) dev->send(ev(0, 1, t));
  const auto first = link.drainEvents();
  ASSERT_EQ(first.size(), static_cast<std::size_t>(EventBuffer::kCapacity));
  EXPECT_EQ(first.back().time, 1u);
  EXPECT_EQ(link.pendingBytes(), 3u * kPacketSize);
  const auto second = link.drainEvents();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second.front().time, 2u);
  EXPECT_EQ(link.buffer().dropped(), 0u);
}

TEST_F(LinkProtocolTest, RestartBuffersAPressThatComesBeforeTheReply) {
  dev->onWrite = [&](std::uint8_t c) {
    if (c != 'r') return;
    // The times are taken from the clock when the command is written, so the press arrives at 1003
    // ms and the reply at 1005 ms.
    dev->sendAt(clock.nowMs() + 3, kPress3);
    dev->sendAt(clock.nowMs() + 5, ev(MCR_EV_RESTART, 0x0A05, 258));
  };
  std::uint16_t held = 0;
  ASSERT_TRUE(link.sendRestart(held));
  EXPECT_EQ(held, 0x0A05);
  EXPECT_EQ(dev->written, std::vector<std::uint8_t>{'r'});
  EXPECT_EQ(clock.nowMs(), 1005u);  // ended by the reply, not by a time-out
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  // The reply itself is used up by the wait and does not appear among the events.
  EXPECT_EQ(fields(out[0]), fields(kPress3));
}

TEST_F(LinkProtocolTest, RestartReplyWithNoButtonsHeld) {
  dev->onWrite = [&](std::uint8_t) { dev->send(ev(MCR_EV_RESTART, 0, 0)); };
  // Starts with all bits set, so the zero below must have come from the reply.
  std::uint16_t held = 0xFFFF;
  ASSERT_TRUE(link.sendRestart(held));
  EXPECT_EQ(held, 0);
}

TEST_F(LinkProtocolTest, StopLosesAPressBeforeTheAckAndEmptiesTheBuffer) {
  bufferEvents({kPress5});
  dev->onWrite = [&](std::uint8_t c) {
    if (c != 's') return;
    dev->send(kPress3);
    dev->sendAt(clock.nowMs() + 2, ev(MCR_EV_STOP, 0, 0));
  };
  ASSERT_TRUE(link.sendStop());
  EXPECT_EQ(dev->written, std::vector<std::uint8_t>{'s'});
  // Both presses are gone: the one read while waiting and the one that was buffered before the
  // command.
  EXPECT_FALSE(link.eventsWaiting());
  EXPECT_TRUE(link.drainEvents().empty());
}

TEST_F(LinkProtocolTest, StopWithoutAckDropsPressesFromItsWaitOnly) {
  bufferEvents({kPress5});
  // The press is read at once, but it is no acknowledgement, so the wait goes on until a read
  // times out.
  dev->onWrite = [&](std::uint8_t) { dev->send(kPress3); };
  EXPECT_FALSE(link.sendStop());
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  // The buffer is emptied only by an acknowledged stop. After a failed one, earlier events survive
  // and just the press read during the wait is lost.
  EXPECT_EQ(fields(out[0]), fields(kPress5));
}

TEST_F(LinkProtocolTest, GetTimeStoresTheBoxClockAndKeepsOtherPackets) {
  dev->onWrite = [&](std::uint8_t c) {
    if (c != 't') return;
    dev->send(kPress7);
    // The top bit is set, so a time cut short or treated as signed on its way would not compare
    // equal.
    dev->send(ev(MCR_EV_TIME, 0, 0xDEADBEEF));
  };
  std::uint32_t t = 0;
  ASSERT_TRUE(link.readBoxTime(t));
  EXPECT_EQ(t, 0xDEADBEEFu);
  EXPECT_EQ(dev->written, std::vector<std::uint8_t>{'t'});
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(fields(out[0]), fields(kPress7));
}

TEST_F(LinkProtocolTest, ReplyOfTheWrongKindDoesNotEndTheWait) {
  // A time reply during a restart is just another event.
  dev->onWrite = [&](std::uint8_t) { dev->send(ev(MCR_EV_TIME, 0, 42)); };
  std::uint16_t held = 0x1234;
  EXPECT_FALSE(link.sendRestart(held));
  // The caller's mask is written only when the matching reply comes.
  EXPECT_EQ(held, 0x1234);
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].time, 42u);
}

TEST_F(LinkProtocolTest, LateReplyIsHandedOutLikeAPress) {
  // The wait fails at 1200 ms and this reply arrives at 1450 ms, when no command is waiting for
  // it. Code that consumes drained events must therefore expect reply types among them.
  dev->onWrite = [&](std::uint8_t) { dev->sendAt(clock.nowMs() + 450, ev(MCR_EV_RESTART, 2, 9)); };
  std::uint16_t held = 0;
  EXPECT_FALSE(link.sendRestart(held));
  clock.advance(1000);
  const auto out = link.drainEvents();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(fields(out[0]), fields(ev(MCR_EV_RESTART, 2, 9)));
}

TEST_F(LinkProtocolTest, FullBufferDropsAndCountsWhatAWaitCannotKeep) {
  // With no free place left, the press is dropped and counted, unlike in a drain, which leaves it
  // on the port. The wait has to read on to find its reply, and the reply needs no place in the
  // buffer.
  bufferEvents(std::vector<ButtonEvent>(EventBuffer::kCapacity, kPress5));
  dev->onWrite = [&](std::uint8_t) {
    dev->send(kPress3);
    dev->send(ev(MCR_EV_RESTART, 0, 0));
  };
  std::uint16_t held = 1;
  ASSERT_TRUE(link.sendRestart(held));
  EXPECT_EQ(link.buffer().count(), EventBuffer::kCapacity);
  EXPECT_EQ(link.buffer().dropped(), 1u);
}

// A silent box: every command fails once its first read has waited 200 ms.
struct SilentCase {
  const char* name;
  std::uint8_t command;
  // A plain function pointer, so the lambdas in the list must not capture; each keeps the output
  // variable its command needs as a local.
  bool (*call)(Link&);
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SilentBoxTest : public LinkProtocolTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentBoxTest, FailsAfter200Ms) {
  EXPECT_FALSE(GetParam().call(link));
  EXPECT_EQ(clock.nowMs(), 1200u);
  EXPECT_EQ(dev->written, std::vector<std::uint8_t>{GetParam().command});
  // The single read used up the whole limit, so no second one was started.
  EXPECT_EQ(dev->reads, 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, SilentBoxTest,
                         ::testing::Values(SilentCase{"stop", 's',
                                                      [](Link& l) { return l.sendStop(); }},
                                           SilentCase{"restart", 'r',
                                                      [](Link& l) {
                                                        std::uint16_t m = 0;
                                                        return l.sendRestart(m);
                                                      }},
                                           SilentCase{"time", 't',
                                                      [](Link& l) {
                                                        std::uint32_t t = 0;
                                                        return l.readBoxTime(t);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkProtocolTest, ReadStartedBeforeTheLimitIsFinished) {
  // Presses keep coming every 150 ms; the wait ends at the first read that
  // returns past 200 ms, so it lasts at most about 400 ms.
  dev->onWrite = [&](std::uint8_t) {
    for (std::uint32_t d = 150; d < 2000; d += 150) dev->sendAt(clock.nowMs() + d, kPress3);
  };
  std::uint16_t held = 0;
  EXPECT_FALSE(link.sendRestart(held));
  // The first press ends a read at 1150 ms, under the limit, so another read starts. That one
  // returns at 1300 ms with the second press, and 300 ms is past the limit.
  EXPECT_EQ(clock.nowMs(), 1300u);
  EXPECT_EQ(link.buffer().count(), 2);
}

class WrappingClockTest : public LinkTest {
 protected:
  // The clock starts 51 ms before it wraps to 0, so a 200 ms wait ends at 200 - 51 = 149. A
  // deadline compared as a plain number would fail here; elapsed time has to be an unsigned
  // difference.
  WrappingClockTest() : LinkTest(0xFFFFFFFFu - 50) {}
};

TEST_F(WrappingClockTest, WaitEndsAfter200MsAcrossTheWrap) {
  open();
  std::uint16_t held = 0;
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(clock.nowMs(), 149u);
}

TEST_F(WrappingClockTest, WaitOnReadsThatFailAtOnceEndsAfter200MsAcrossTheWrap) {
  open();
  // The port reports waiting bytes while its reads fail at once, so time passes through the idle
  // callback and not through the reads.
  dev->phantomPending = true;
  EXPECT_FALSE(link.sendStop());
  EXPECT_EQ(clock.nowMs(), 149u);
}

class UnopenedPortTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Must come before open, which then fails as if no box were connected.
    opener.plugged = false;
    open("COM2");
  }
};

TEST_F(UnopenedPortTest, ReadsFailAtOnceAndNothingIsPending) {
  EXPECT_FALSE(opened);
  EXPECT_EQ(link.pendingBytes(), 0u);
  EXPECT_FALSE(link.eventsWaiting());
  ButtonEvent e;
  EXPECT_FALSE(link.readPacket(e));
  // A command that cannot be written reports failure, which lets the waiting commands return
  // without a wait.
  EXPECT_FALSE(link.sendCommand('r'));
  EXPECT_TRUE(link.drainEvents().empty());
  EXPECT_EQ(clock.nowMs(), 1000u);
}

TEST_F(UnopenedPortTest, CommandsFailAtOnce) {
  std::uint16_t held = 7;
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(held, 7);
  EXPECT_EQ(clock.nowMs(), 1000u);
  // Not even one idle turn: a closed port is told apart from an open one whose reads fail, which
  // is waited on for the full 200 ms.
  EXPECT_EQ(idleCalls, 0);
  EXPECT_FALSE(link.sendStop());
  EXPECT_EQ(clock.nowMs(), 1000u);
  EXPECT_TRUE(dev->written.empty());
}

TEST_F(LinkProtocolTest, WaitOnAnOpenPortWhoseReadsFailAtOnceRunsOnTheClockWithoutSpinning) {
  dev->phantomPending = true;
  std::uint16_t held = 7;
  EXPECT_FALSE(link.sendRestart(held));
  EXPECT_EQ(held, 7);
  EXPECT_EQ(clock.nowMs(), 1200u);
  // One idle millisecond per turn of the loop, not a busy loop on the clock.
  EXPECT_EQ(idleCalls, 200);
  EXPECT_TRUE(link.portOpen());
  EXPECT_EQ(dev->written, std::vector<std::uint8_t>{'r'});
}

TEST(LinkWithoutOpener, BehavesAsAnUnopenedPort) {
  FakeClock clock{1000};
  // A null opener is allowed: open returns false and the later calls behave as on a closed port.
  Link link(clock, nullptr);
  link.setIdle([&](std::uint32_t ms) { clock.advance(ms); });
  EXPECT_FALSE(link.open("/dev/ttyUSB0", 57600));
  EXPECT_EQ(link.pendingBytes(), 0u);
  clock.advance(5000);
  EXPECT_EQ(link.pendingBytes(), 0u);
  std::uint32_t t = 0;
  EXPECT_FALSE(link.readBoxTime(t));
  // 1000 + 5000: the failed time request added nothing.
  EXPECT_EQ(clock.nowMs(), 6000u);
}

TEST_F(LinkProtocolTest, AsASourceStampsTheBatchWithTheConsoleClockWhenTheDrainBegins) {
  EXPECT_EQ(link.descriptor(), Link::kDescriptor);
  bufferEvents({kPress5});
  dev->send(kPress3);
  dev->send(std::vector<std::uint8_t>{0x00, 0x02});  // a cut packet: its read waits 200 ms
  clock.set(429496730);                              // x10 = 2^32 + 4
  EXPECT_TRUE(link.hasEvents());
  // Holds an event of another source already, to show that drainInto appends and leaves existing
  // entries in place.
  std::vector<SourcedEvent> out{SourcedEvent{kPress7, NetworkSource::kDescriptor, 1}};
  link.drainInto(out);
  ASSERT_EQ(out.size(), 3u);  // appended after what the caller had
  EXPECT_EQ(fields(out[1].event), fields(kPress5));
  EXPECT_EQ(fields(out[2].event), fields(kPress3));
  for (std::size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(out[i].source, Link::kDescriptor);
    // The stamp is (2^32 + 4) modulo 2^32, taken before any read. Taken after the cut packet's 200
    // ms wait it would be 2004, and the presses would look later than they were.
    EXPECT_EQ(out[i].consoleTicks, 4u);
  }
  EXPECT_EQ(clock.nowMs(), 429496730u + 200u);
  EXPECT_FALSE(link.hasEvents());
}

}  // namespace
}  // namespace buzz::testing
