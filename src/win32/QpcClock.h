#pragma once

#include <cstdint>

// The performance counter as a clock in microseconds, the unit the input
// devices' reports are stamped in. Raw Input's messages carry no time of
// their own finer than GetMessageTime's milliseconds, so a report is stamped
// with the counter when its WM_INPUT is taken.
class QpcClock {
 public:
  // Reads the counter's frequency once (fixed at boot on every Windows
  // since XP).
  QpcClock();
  // For tests: a counter of the given ticks per second (> 0).
  explicit QpcClock(std::int64_t frequency) : frequency_(frequency) {}

  std::int64_t frequency() const { return frequency_; }
  // count in the counter's ticks to microseconds, without overflow for any
  // non-negative count (a 10 MHz counter wraps a 64-bit product after 10 days).
  std::int64_t micros(std::int64_t count) const;
  // The counter now, in microseconds.
  std::int64_t nowMicros() const;

 private:
  std::int64_t frequency_;
};
