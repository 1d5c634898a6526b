#pragma once

#include <cstdint>

#include "platform/MillisClock.h"

namespace buzz::testing {

// The one fake millisecond clock of the tests, benchmarks and fuzzers: it
// moves only when told, so every time-out is exact.
class FakeClock : public MillisClock {
 public:
  explicit FakeClock(std::uint32_t start = 1'000'000) : now(start) {}
  std::uint32_t nowMs() override { return now; }
  void set(std::uint32_t t) { now = t; }
  void advance(std::uint32_t ms) { now += ms; }

  std::uint32_t now;
};

}  // namespace buzz::testing
