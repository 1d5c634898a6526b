#pragma once

#include <chrono>
#include <cstdint>

#include "platform/MillisClock.h"

namespace buzz {

// Milliseconds of the monotonic clock, wrapping at 2^32 like the PC's timer.
// The console's clock, and the real clock of tests and benchmarks that run
// against a real device.
class SteadyMillisClock : public MillisClock {
 public:
  std::uint32_t nowMs() override { return static_cast<std::uint32_t>(sinceEpoch() / 1'000'000); }
  // 0.1 ms of the same reading: the truncation of one count of nanoseconds,
  // so it never runs ahead of nowMs() * 10 or falls a millisecond behind.
  std::uint32_t nowTicks() override { return static_cast<std::uint32_t>(sinceEpoch() / 100'000); }

 private:
  static std::uint64_t sinceEpoch() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ns.count());
  }
};

}  // namespace buzz
