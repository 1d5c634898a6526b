#include "link/BoxClockMap.h"

#include <cmath>

namespace buzz {

ClockFit::Config BoxClockMap::defaultFit() {
  ClockFit::Config c;
  c.maxDriftPpm = 30'000;
  c.remoteResolution = 1;
  c.historyTicks = 30LL * 60 * 10'000;
  c.maxSamples = 64;
  c.keepNewest = 8;
  c.minRateSpanTicks = 10 * 10'000;
  return c;
}

BoxClockMap::BoxClockMap(const ClockFit::Config& fit) : fit_(fit) {}

ClockFit::Added BoxClockMap::addSample(std::uint32_t before, std::uint32_t boxTicks,
                                       std::uint32_t after) {
  const std::int64_t sent = console_(before);
  const std::int64_t received = console_(after);
  // The box's counter is unwrapped against its own previous answer; a box
  // that restarted its clock lands far off and the fit starts again.
  const auto remote = static_cast<double>(box_(boxTicks));
  const ClockFit::Added added = fit_.add(sent, remote, received);
  if (added != ClockFit::Added::Rejected) {
    lastSample_ = after;
    failedAt_.reset();
  }
  return added;
}

std::optional<BoxClockMap::Mapped> BoxClockMap::toConsole(std::uint32_t boxTicks) const {
  const auto e = fit_.at(static_cast<double>(box_.peek(boxTicks)));
  if (!e) return std::nullopt;
  Mapped m;
  // Modulo 2^32 like every console tick; floor keeps negatives in step.
  m.consoleTicks = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(e->console)));
  m.errorTicks = static_cast<std::uint32_t>(std::ceil(e->error));
  return m;
}

bool BoxClockMap::refreshDue(std::uint32_t nowTicks) const {
  if (failedAt_ && nowTicks - *failedAt_ < kRetryTicks) return false;
  if (!valid()) return true;
  const std::uint32_t every = fit_.rateMeasured() ? kRefreshTicks : kRefreshEarlyTicks;
  return nowTicks - lastSample_ >= every;
}

void BoxClockMap::refreshFailed(std::uint32_t nowTicks) {
  failedAt_ = nowTicks;
}

void BoxClockMap::clear() {
  fit_.clear();
  console_.reset();
  box_.reset();
  failedAt_.reset();
}

}  // namespace buzz
