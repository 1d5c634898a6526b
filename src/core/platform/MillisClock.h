#pragma once

#include <cstdint>

namespace buzz {

// A millisecond clock that wraps at 2^32 (about 49.7 days), like the PC's
// multimedia timer. Differences are taken as unsigned 32-bit values.
class MillisClock {
 public:
  virtual ~MillisClock() = default;
  virtual std::uint32_t nowMs() = 0;
};

}  // namespace buzz
