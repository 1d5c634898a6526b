/*
 * Turns a send time into an arrival time by adding wake-up, stall, air time and beacon waits.
 * down() and up() share the stall list and the last activity, while each keeps its own last
 * arrival to hold messages in order.
 */
#include "WifiModel.h"

#include <algorithm>
#include <cmath>

namespace fairness {

namespace {

// Uniform in the logarithm, so lo must be above zero and the median is the geometric mean: about
// 27 for 8 to 90.
double logUniform(std::mt19937_64& rng, double lo, double hi) {
  std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
  return std::exp(u(rng));
}

}  // namespace

double WifiModel::airTime(std::mt19937_64& rng) const {
  std::uniform_real_distribution<double> u(0, 1);
  if (u(rng) < fastShare) {
    std::lognormal_distribution<double> fast(std::log(fastMedianMs), fastSigma);
    return fast(rng);
  }
  return logUniform(rng, retryMinMs, retryMaxMs);
}

WifiModel WifiModel::lognormal() {
  WifiModel m;
  m.fastShare = 0.99;
  m.fastMedianMs = 3;
  // 1.2816 is the standard normal's 90 % quantile, which makes sigma about 1.48.
  m.fastSigma = std::log(20.0 / 3.0) / 1.2816;  // p90 at 20 ms
  m.retryMinMs = 100;
  m.retryMaxMs = 300;
  m.stallsPerSecond = 0;
  m.dozeAfterMs = 1e12;
  return m;
}

WifiLink::WifiLink(const WifiModel& model, std::uint64_t seed) : model_(model), rng_(seed) {
  std::uniform_real_distribution<double> phase(0, model.beaconMs);
  beaconPhase_ = phase(rng_);
}

double WifiLink::afterStall(double t) {
  if (model_.stallsPerSecond <= 0) return t;
  // Draw the stalls ahead of t; forget the ones long past.
  std::exponential_distribution<double> gap(model_.stallsPerSecond / 1000.0);
  while (stallsUntil_ <= t + model_.stallMaxMs) {
    const double start = stallsUntil_ + gap(rng_);
    const double end = start + logUniform(rng_, model_.stallMinMs, model_.stallMaxMs);
    stalls_.emplace_back(start, end);
    // The next gap counts from this start, not its end, so stalls can overlap but stay sorted by
    // start.
    stallsUntil_ = start;
  }
  // The margin, 1600 ms by default, keeps stalls for calls that come slightly out of order.
  while (!stalls_.empty() && stalls_.front().second < t - 2 * model_.stallMaxMs) {
    stalls_.pop_front();
  }
  double at = t;
  for (const auto& [start, end] : stalls_) {
    if (start <= at && at < end) at = end;  // stalls may overlap: wait out each
  }
  return at;
}

double WifiLink::down(double t) {
  double at = afterStall(t) + model_.airTime(rng_);
  if (dozing(at)) {
    // Buffered at the access point until the beacon that wakes the phone.
    const double k = std::ceil((at - beaconPhase_) / model_.beaconMs);
    at = beaconPhase_ + k * model_.beaconMs;
  }
  at = std::max(at, lastDown_);
  lastDown_ = at;
  lastActive_ = std::max(lastActive_, at);
  return at;
}

double WifiLink::up(double t) {
  double start = t;
  if (dozing(t)) {
    std::uniform_real_distribution<double> wake(model_.wakeMinMs, model_.wakeMaxMs);
    start += wake(rng_);
  }
  // The wake-up counts as activity, so a reply soon after finds the phone awake.
  lastActive_ = std::max(lastActive_, start);
  const double at = std::max(afterStall(start) + model_.airTime(rng_), lastUp_);
  lastUp_ = at;
  return at;
}

}  // namespace fairness
