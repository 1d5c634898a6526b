#pragma once

#include <cstdint>

#include "platform/MillisClock.h"

namespace buzz::testing {

// The one fake millisecond clock of the tests, benchmarks and fuzzers: it
// moves only when told, so every time-out is exact. Its 0.1 ms ticks are the
// milliseconds times ten plus `sub` (0..9), which only setTicks moves, for the
// simulations that need the finer clock.
class FakeClock : public MillisClock {
 public:
  explicit FakeClock(std::uint32_t start = 1'000'000) : now(start) {}
  std::uint32_t nowMs() override { return now; }
  std::uint32_t nowTicks() override { return now * 10u + sub; }
  void set(std::uint32_t t) {
    now = t;
    sub = 0;
  }
  void advance(std::uint32_t ms) { now += ms; }
  // Ticks since the clock's zero (not wrapped): milliseconds and the rest.
  void setTicks(std::uint64_t ticks) {
    now = static_cast<std::uint32_t>(ticks / 10);
    sub = static_cast<std::uint32_t>(ticks % 10);
  }

  std::uint32_t now;
  std::uint32_t sub = 0;
};

}  // namespace buzz::testing
