#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "link/ButtonEvent.h"
#include "platform/Rgb.h"

namespace buzz {

// What the question engine of every format remembers between two calls: the
// game clock and the lock-out. One instance per application context; fresh
// ones start a game from scratch. A format's own state (its question states,
// the blitz) lives in its engine.
struct EngineState {
  // Game clock. Times are milliseconds of MillisClock, differences taken modulo 2^32.
  std::uint32_t clockStartMs = 0;
  std::uint32_t clockElapsedMs = 0;  // from clockStartMs to the last clock tick
  std::int32_t clockValue = 0;       // number shown, -1 blank; the price in "Брейнцион"
  std::int32_t clockSpeed = 1;       // clock seconds per second, 1..4

  // Per button 1..12 (index 0..11): event time (0.1 ms ticks) of its last accepted press.
  std::array<std::uint32_t, kButtonCount> lockoutStamps{};
  // Per button: no press accepted since the last reset, so the next one is
  // accepted whatever its time stamp (the box clock wraps, a stamp cannot say "never").
  std::array<bool, kButtonCount> lockoutFree{true, true, true, true, true, true,
                                             true, true, true, true, true, true};

  // Colour last given to the clock digits; none yet, so the first display applies its own.
  std::optional<Rgb> clockColour;
};

}  // namespace buzz
