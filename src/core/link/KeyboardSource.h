#pragma once

#include <cstdint>
#include <vector>

#include "link/ButtonSource.h"
#include "link/EventBuffer.h"

namespace buzz {

class MillisClock;

// Keyboard emulation as a button source: the game page's key filter turns
// keys 1..9 and A..C into presses of buttons 1..12 through injectPress.
// Each press is stamped with the clock's milliseconds times 10 modulo 2^32
// (ticks of 0.1 ms, like the box's), type MCR_EV_KEY, and its consoleTicks
// are that same stamp. At most EventBuffer::kCapacity presses wait between two
// polls; one more is dropped and counted.
//
// No box stands behind it: restart succeeds at once and leaves heldMask as it
// was; stop fails at once and keeps what is buffered (there is nothing to
// acknowledge it); readBoxTime answers the clock's milliseconds.
class KeyboardSource : public ButtonSource {
 public:
  // clock is not owned and must outlive the source.
  explicit KeyboardSource(MillisClock& clock);

  // Appends an emulated press of button index+1 (index 0..11). False when the
  // index is out of range or the buffer is full (the press is dropped).
  bool injectPress(int index);
  bool readBoxTime(std::uint32_t& ms);
  // Presses dropped on a full buffer since construction.
  std::uint64_t dropped() const { return events_.dropped(); }

  // Stamped on the console's own clock, so it needs no common clock.
  static constexpr SourceDescriptor kDescriptor{"keyboard", "(клавиатура)", false};
  SourceDescriptor descriptor() const override { return kDescriptor; }
  bool hasEvents() override { return !events_.empty(); }
  void drainInto(std::vector<SourcedEvent>& out) override;
  bool stop() override { return false; }
  bool restart(std::uint16_t&) override { return true; }

 private:
  MillisClock& clock_;
  EventBuffer events_;
};

}  // namespace buzz
