/*
 * Refills tokens from the time elapsed between calls, so no timer is needed.
 */
#include "RateLimiter.h"

#include <algorithm>

namespace buzznet {

RateLimiter::RateLimiter(double burst, double perSecond)
    : burst_(burst), perUs_(perSecond / 1e6), tokens_(burst) {}

bool RateLimiter::allow(std::int64_t nowUs) {
  if (started_ && nowUs > lastUs_)
    tokens_ = std::min(burst_, tokens_ + static_cast<double>(nowUs - lastUs_) * perUs_);
  // Never moved back, or the same interval would refill twice.
  if (!started_ || nowUs > lastUs_) lastUs_ = nowUs;
  started_ = true;
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

}  // namespace buzznet
