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
  std::uint32_t nowMs() override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
  }
};

}  // namespace buzz
