/*
 * Checks a bounded event buffer: appends past capacity are refused and counted while the stored
 * events stay, and takeAll() hands out the contents in append order and leaves the buffer empty.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "link/EventBuffer.h"

using buzz::ButtonEvent;
using buzz::EventBuffer;

namespace {

// The stamp doubles as a label, so a test can tell which append an event came from.
ButtonEvent press(std::uint32_t time) {
  return ButtonEvent{0, 0x0001, time};
}

TEST(EventBufferTest, FullBufferDropsAndCountsNewEventsKeepsOldest) {
  EventBuffer buf;
  for (std::uint32_t t = 0; t < EventBuffer::kCapacity; ++t) ASSERT_TRUE(buf.append(press(t)));
  EXPECT_TRUE(buf.full());
  EXPECT_FALSE(buf.append(press(1000)));
  EXPECT_FALSE(buf.append(press(1001)));
  EXPECT_EQ(buf.dropped(), 2u);
  EXPECT_EQ(buf.count(), EventBuffer::kCapacity);

  const auto all = buf.takeAll();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(EventBuffer::kCapacity));
  // Stamps ran from 0 in append order, so each must equal its index; overwriting the oldest would
  // put 1000 or 1001 here.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].time, i);
  EXPECT_TRUE(buf.empty());

  // Room again after a drain; the drop count is a running total.
  EXPECT_TRUE(buf.append(press(7)));
  EXPECT_EQ(buf.dropped(), 2u);
}

TEST(EventBufferTest, DrainHandsOutInOrderAndEmpties) {
  EventBuffer buf;
  EXPECT_TRUE(buf.takeAll().empty());
  // The stamps fall from 5 to 4 on purpose: sorting by time would swap these two.
  buf.append(ButtonEvent{0xF000, 0x0800, 5});
  buf.append(ButtonEvent{0x0000, 0x0003, 4});
  const auto all = buf.takeAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].mask, 0x0800);
  EXPECT_EQ(all[0].type, 0xF000);
  EXPECT_EQ(all[1].mask, 0x0003);
  EXPECT_TRUE(buf.takeAll().empty());
  buf.append(press(1));
  buf.clear();
  EXPECT_TRUE(buf.empty());
  EXPECT_EQ(buf.dropped(), 0u);
}

}  // namespace
