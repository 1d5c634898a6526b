#pragma once

#include <array>
#include <cstdint>

#include "link/ButtonEvent.h"

namespace buzz {

// The box's 6-byte packet: byte 0 holds the type nibble (high) and mask bits
// 11..8 (low), byte 1 mask bits 7..0, bytes 2..5 the time, big-endian.
constexpr std::size_t kPacketSize = 6;
using Packet = std::array<std::uint8_t, kPacketSize>;

ButtonEvent decodePacket(const Packet& bytes);

// The inverse of decodePacket for events the box can send: the low 12 bits of
// type and the top 4 bits of mask do not fit the packet and are left out.
Packet encodePacket(const ButtonEvent& ev);

}  // namespace buzz
