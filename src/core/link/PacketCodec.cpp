/*
 * Converts between the six wire bytes and a ButtonEvent by shifts, so the host's byte order does
 * not matter.
 */
#include "link/PacketCodec.h"

namespace buzz {

ButtonEvent decodePacket(const Packet& b) {
  ButtonEvent ev;
  // The nibble stays in the type's top bits: byte 0 of 0x18 gives type 0x1000 and mask bit 11.
  ev.type = static_cast<std::uint16_t>((b[0] & 0xF0u) << 8);
  ev.mask = static_cast<std::uint16_t>(((b[0] & 0x0Fu) << 8) | b[1]);
  ev.time = (std::uint32_t{b[2]} << 24) | (std::uint32_t{b[3]} << 16) | (std::uint32_t{b[4]} << 8) |
            std::uint32_t{b[5]};
  return ev;
}

Packet encodePacket(const ButtonEvent& ev) {
  return Packet{
      static_cast<std::uint8_t>(((ev.type >> 8) & 0xF0u) | ((ev.mask >> 8) & 0x0Fu)),
      static_cast<std::uint8_t>(ev.mask & 0xFFu),
      static_cast<std::uint8_t>(ev.time >> 24),
      static_cast<std::uint8_t>(ev.time >> 16),
      static_cast<std::uint8_t>(ev.time >> 8),
      static_cast<std::uint8_t>(ev.time),
  };
}

}  // namespace buzz
