#pragma once

#include <cstdint>

namespace buzznet {

// A token bucket: up to burst actions at once, refilled at perSecond. Times
// are microseconds of one monotonic clock; a clock that steps back refills
// nothing.
class RateLimiter {
 public:
  RateLimiter(double burst, double perSecond);
  // True (and one token spent) when the action may go ahead at nowUs.
  bool allow(std::int64_t nowUs);

 private:
  double burst_;
  double perUs_;
  double tokens_;
  std::int64_t lastUs_ = 0;
  bool started_ = false;
};

}  // namespace buzznet
