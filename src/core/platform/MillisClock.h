#pragma once

#include <cstdint>

namespace buzz {

// A millisecond clock that wraps at 2^32 (about 49.7 days), like the PC's
// multimedia timer. Differences are taken as unsigned 32-bit values.
class MillisClock {
 public:
  virtual ~MillisClock() = default;
  virtual std::uint32_t nowMs() = 0;
  // The same clock in ticks of 0.1 ms, wrapping at 2^32 (about 4.97 days):
  // the unit of every press stamp. Always within 10 ticks after
  // nowMs() * 10 (mod 2^32), so keyboard stamps (ms times 10) and finer
  // stamps share one time line. A clock that cannot tell better answers
  // nowMs() * 10.
  virtual std::uint32_t nowTicks() { return nowMs() * 10u; }
};

}  // namespace buzz
