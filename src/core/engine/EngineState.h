#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "link/ButtonEvent.h"
#include "platform/Rgb.h"

namespace buzz {

// Question states, numbered as the score sheets and the quiz masters know them.
enum class BrainRingState : std::int32_t {
  Idle = 0,
  Announced = 1,
  Delay = 2,
  Signal60 = 3,
  Signal20 = 4,
  Window60 = 5,
  Window20 = 6,
  Judging = 7,
};

enum class MultiBrainState : std::int32_t {
  Idle = 0,
  Announced = 1,
  Signal60 = 2,
  Signal20 = 3,
  Window20 = 4,
  Window60 = 5,
  Judging = 6,
};

enum class OwnGameState : std::int32_t {
  Idle = 0,  // question being read; a press is already an answer
  Window5 = 1,
  Judging = 2,
  Pause = 3,
};

// Everything the question engine remembers between two calls. One instance per
// application context; fresh ones start a game from scratch.
struct EngineState {
  // Only the variable of the chosen format is ever used.
  buzz::BrainRingState BrainRingState = buzz::BrainRingState::Idle;
  buzz::MultiBrainState MultiBrainState = buzz::MultiBrainState::Idle;
  buzz::OwnGameState OwnGameState = buzz::OwnGameState::Idle;

  // Game clock. Times are milliseconds of MillisClock, differences taken modulo 2^32.
  std::uint32_t ClockStart = 0;
  std::uint32_t ClockElapsed = 0;  // from ClockStart to the last clock tick
  std::int32_t ClockValue = 0;     // number shown, -1 blank; the price in "Брейнцион"
  std::int32_t ClockSpeed = 1;     // clock seconds per second, 1..4
  bool ClockRunning = false;       // "Брейнцион": the price falls

  // "Брейнцион" blitz.
  bool BlitzActive = false;
  std::int32_t BlitzHolder = -1;  // row index, -1 while nobody holds it
  std::int32_t BlitzQuestion = 0;

  // Per button 1..12 (index 0..11): event time (0.1 ms ticks) of its last accepted press.
  std::array<std::uint32_t, kButtonCount> LockoutStamps{};
  // Per button: no press accepted since the last reset, so the next one is
  // accepted whatever its time stamp (the box clock wraps, a stamp cannot say "never").
  std::array<bool, kButtonCount> LockoutFree{true, true, true, true, true, true,
                                             true, true, true, true, true, true};

  // Colour last given to the clock digits; none yet, so the first display applies its own.
  std::optional<Rgb> clockColour;
};

}  // namespace buzz
