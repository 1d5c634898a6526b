#pragma once

#include <cmath>
#include <cstdint>

namespace buzz::testing {

// A phone's performance.now() as a function of true time, for the clock-sync
// tests and the fairness bench: an offset, a rate error, a 0.1 ms grain (as
// Chrome coarsens it), and a stretch during which the clock stood still (a
// phone asleep), after which it runs on behind by that much.
struct SimPhone {
  double offsetMs = 0;
  double driftPpm = 0;  // positive: the phone's clock runs fast
  double grainMs = 0.1;
  // True time (console ticks, unwrapped) when the clock stopped, and how long.
  double stoppedAtTicks = 0;
  double stoppedForTicks = 0;

  // performance.now() at the true moment t (console ticks, unwrapped).
  double readingAt(double t) const {
    double running = t;
    if (stoppedForTicks > 0 && t > stoppedAtTicks) {
      running = t < stoppedAtTicks + stoppedForTicks ? stoppedAtTicks : t - stoppedForTicks;
    }
    const double ms = offsetMs + running / 10.0 * (1 + driftPpm * 1e-6);
    return std::floor(ms / grainMs) * grainMs;
  }
};

}  // namespace buzz::testing
