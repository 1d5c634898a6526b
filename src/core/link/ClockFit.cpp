#include "link/ClockFit.h"

#include <algorithm>
#include <cmath>

namespace buzz {

namespace {

// Rounding slack when a new sample is checked against the earlier ones: the
// inputs are whole ticks, the arithmetic is not.
constexpr double kAgreeSlack = 0.5;

}  // namespace

ClockFit::ClockFit(const Config& config) : config_(config) {
  clear();
}

void ClockFit::clear() {
  samples_.clear();
  rate_ = 0;
  rateSlack_ = config_.maxDriftPpm * 1e-6;
  rateMeasured_ = false;
}

bool ClockFit::bounds(double remote, double narrow, double& lo, double& hi) const {
  lo = -HUGE_VAL;
  hi = HUGE_VAL;
  for (const Sample& s : samples_) {
    const double d = remote - s.remote;
    const double moved = d * (1 + rate_);
    const double widen = std::fabs(d) * rateSlack_;
    lo = std::max(lo, s.lo + narrow + moved - widen);
    hi = std::min(hi, s.hi - narrow + moved + widen);
  }
  return lo <= hi;
}

double ClockFit::narrowing() const {
  if (config_.symmetricSlackTicks < 0 || samples_.size() < config_.symmetricMinSamples) return 0;
  double narrowest = HUGE_VAL;
  for (const Sample& s : samples_) narrowest = std::min(narrowest, s.hi - s.lo);
  return std::max(0.0, (narrowest - config_.remoteResolution) / 2 - config_.symmetricSlackTicks);
}

ClockFit::Added ClockFit::add(std::int64_t sent, double remote, std::int64_t received) {
  if (received < sent) return Added::Rejected;
  // A reading of R is a moment at or after R: the console moment of R itself
  // may lie up to one resolution step before the request left.
  const Sample s{remote, static_cast<double>(sent) - config_.remoteResolution,
                 static_cast<double>(received)};
  Added result = Added::Kept;
  if (!samples_.empty()) {
    double lo = 0;
    double hi = 0;
    const bool agree =
        bounds(remote, 0, lo, hi) && s.hi >= lo - kAgreeSlack && s.lo <= hi + kAgreeSlack;
    if (!agree) {
      // Causality makes every bound hard, so only a jump of the remote clock
      // (or a rate beyond maxDriftPpm) gets here: the old samples describe
      // another time line.
      clear();
      result = Added::Restarted;
    }
  }
  samples_.push_back(s);
  prune();
  measureRate();
  return result;
}

std::optional<ClockFit::Estimate> ClockFit::at(double remote) const {
  if (samples_.empty()) return std::nullopt;
  double lo = 0;
  double hi = 0;
  const double narrow = narrowing();
  if (narrow > 0 && bounds(remote, narrow, lo, hi)) {
    hi += config_.remoteResolution;
    return Estimate{(lo + hi) / 2, (hi - lo) / 2};
  }
  if (!bounds(remote, 0, lo, hi)) {
    // The rate measured since contradicts an old sample at this distance:
    // trust the newest exchange alone rather than report nothing.
    const Sample& s = samples_.back();
    const double d = remote - s.remote;
    const double widen = std::fabs(d) * config_.maxDriftPpm * 1e-6;
    lo = s.lo + d * (1 + rate_) - widen;
    hi = s.hi + d * (1 + rate_) + widen;
  }
  // The query is a truncated reading too: its moment lies up to one step later.
  hi += config_.remoteResolution;
  return Estimate{(lo + hi) / 2, (hi - lo) / 2};
}

void ClockFit::prune() {
  const double newest = samples_.back().hi;
  const auto history = static_cast<double>(config_.historyTicks);
  while (samples_.size() > config_.keepNewest && samples_.front().hi < newest - history) {
    samples_.pop_front();
  }
  // Over the limit, the older samples thin out by time: of the two closest
  // together, the wider goes. What stays is the best exchange of each stretch
  // of the history, spread over all of it, which the rate needs.
  while (samples_.size() > std::max(config_.maxSamples, config_.keepNewest + 2)) {
    const std::size_t older = samples_.size() - config_.keepNewest;
    std::size_t pair = 0;
    for (std::size_t i = 1; i + 1 < older; ++i) {
      const double gap = samples_[i + 1].remote - samples_[i].remote;
      if (gap < samples_[pair + 1].remote - samples_[pair].remote) pair = i;
    }
    const Sample& a = samples_[pair];
    const Sample& b = samples_[pair + 1];
    const std::size_t drop = a.hi - a.lo > b.hi - b.lo ? pair : pair + 1;
    samples_.erase(samples_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

void ClockFit::measureRate() {
  rate_ = 0;
  rateSlack_ = config_.maxDriftPpm * 1e-6;
  rateMeasured_ = false;
  const std::size_t n = samples_.size();
  if (n < 2) return;
  // The narrowest exchange of the oldest third against the narrowest of the
  // newest: far apart and tight, so their pair bounds the rate best.
  const std::size_t third = std::max<std::size_t>(1, n / 3);
  auto narrowest = [this](std::size_t from, std::size_t to) {
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i) {
      const Sample& s = samples_[i];
      if (s.hi - s.lo < samples_[best].hi - samples_[best].lo) best = i;
    }
    return best;
  };
  const Sample& a = samples_[narrowest(0, third)];
  const Sample& b = samples_[narrowest(n - third, n)];
  const double span = b.remote - a.remote;
  if (span < static_cast<double>(config_.minRateSpanTicks)) return;
  // Both readings lie inside their brackets, so the slope between them lies
  // between the steepest and the flattest line through the two brackets.
  const double limit = config_.maxDriftPpm * 1e-6;
  const double lo = std::max((b.lo - a.hi) / span - 1, -limit);
  const double hi = std::min((b.hi - a.lo) / span - 1, limit);
  if (lo > hi) return;  // beyond the bound: keep assuming only the bound
  rate_ = (lo + hi) / 2;
  rateSlack_ = (hi - lo) / 2;
  rateMeasured_ = true;
}

}  // namespace buzz
