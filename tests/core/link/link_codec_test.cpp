/*
 * Checks the six-byte packet form in both directions: bytes become a type, a mask and a time, the
 * same event encodes back to the same bytes, and encoding drops bits that have no place in a
 * packet.
 */
#include <gtest/gtest.h>

#include "link/PacketCodec.h"
#include "support/FakeBytePort.h"

namespace buzz::testing {
namespace {

struct DecodeCase {
  Packet bytes;
  std::uint16_t type;
  std::uint16_t mask;
  std::uint32_t time;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesAndEncodesBack) {
  const DecodeCase& c = GetParam();
  const ButtonEvent e = decodePacket(c.bytes);
  EXPECT_EQ(fields(e), fields(ev(c.type, c.mask, c.time)));
  EXPECT_EQ(encodePacket(e), c.bytes);
}

// In the first case bytes 0x1A 0x05 form 0x1A05, which splits into type 0x1000 and mask 0x0A05;
// the last four bytes are 0x00000102, so time 258.
INSTANTIATE_TEST_SUITE_P(
    Packets, DecodeTest,
    ::testing::Values(DecodeCase{{0x1A, 0x05, 0x00, 0x00, 0x01, 0x02}, 0x1000, 0x0A05, 258},
                      DecodeCase{{0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, 0x0000, 0x0001, 0},
                      // Time is big-endian over all four bytes; the top nibble is the type.
                      DecodeCase{{0x48, 0x00, 0x12, 0x34, 0x56, 0x78}, 0x4000, 0x0800, 0x12345678},
                      DecodeCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xF000, 0x0FFF, 0xFFFFFFFF},
                      DecodeCase{
                          {0x20, 0x80, 0x80, 0x00, 0x00, 0x01}, 0x2000, 0x0080, 0x80000001}));

TEST(EncodeTest, DropsWhatThePacketCannotCarry) {
  // Only the type nibble and mask bits 0..11 travel.
  const Packet p = encodePacket(ev(0x1234, 0xF001, 7));
  // The stray high nibble of mask 0xF001 must not leak into the type, which shares those two
  // bytes.
  EXPECT_EQ(fields(decodePacket(p)), fields(ev(0x1000, 0x0001, 7)));
}

}  // namespace
}  // namespace buzz::testing
