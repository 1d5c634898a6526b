/*
 * Turns performance-counter ticks into microseconds.
 */
#include "QpcClock.h"

#include <windows.h>

QpcClock::QpcClock() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  frequency_ = f.QuadPart > 0 ? f.QuadPart : 1;
}

std::int64_t QpcClock::micros(std::int64_t count) const {
  constexpr std::int64_t kMicro = 1000000;
  // Whole seconds first, then the rest: 25000001 ticks at 10 MHz give 2000000 + 500000.
  return count / frequency_ * kMicro + count % frequency_ * kMicro / frequency_;
}

std::int64_t QpcClock::nowMicros() const {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return micros(c.QuadPart);
}
