#include "net/ClockSync.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace buzz {

ClockSync::Config ClockSync::defaultConfig() {
  Config c;
  c.fit.maxDriftPpm = 200;
  c.fit.remoteResolution = 1;
  c.fit.historyTicks = 60 * 10'000;
  c.fit.maxSamples = 64;
  c.fit.keepNewest = 8;
  c.fit.minRateSpanTicks = 20 * 10'000;
  // A home link's two ways differ by a few ms; the narrowest of tens of
  // exchanges has a few ms of jitter left. On the LAN it narrows nothing: the
  // round trips are shorter than twice this.
  c.fit.symmetricSlackTicks = 100;
  return c;
}

ClockSync::ClockSync(const Config& config) : config_(config), fit_(config.fit) {
  reset();
}

void ClockSync::reset() {
  fit_.clear();
  console_.reset();
  lastRtt_.reset();
  upDelays_.clear();
}

ClockSync::Pong ClockSync::sample(std::uint32_t sentTicks, double phoneMs,
                                  std::uint32_t receivedTicks) {
  const std::int64_t received = console_(receivedTicks);
  const std::uint32_t rtt = receivedTicks - sentTicks;
  lastRtt_ = rtt;
  if (rtt > config_.maxRoundTripTicks) return Pong::TooSlow;
  const ClockFit::Added added =
      fit_.add(received - static_cast<std::int64_t>(rtt), phoneMs * 10.0, received);
  if (added == ClockFit::Added::Restarted) {
    // The phone's clock jumped: its mapping rests on one exchange now.
    ++restarts_;
    upDelays_.clear();
  }
  if (const auto e = fit_.at(phoneMs * 10.0)) {
    // The reading was made no earlier than console - error.
    const double up = static_cast<double>(received) - (e->console - e->error);
    upDelays_.push_back(static_cast<std::uint32_t>(std::clamp(std::ceil(up), 0.0, double(rtt))));
    while (upDelays_.size() > std::max<std::size_t>(config_.delayWindow, 1)) upDelays_.pop_front();
  }
  return added == ClockFit::Added::Restarted ? Pong::Restarted : Pong::Sample;
}

std::optional<std::uint32_t> ClockSync::delayBoundTicks() const {
  const auto error = errorTicks();
  if (!error || upDelays_.empty()) return std::nullopt;
  std::vector<std::uint32_t> v(upDelays_.begin(), upDelays_.end());
  const double rank = std::ceil(config_.delayQuantile * static_cast<double>(v.size()));
  const auto k = std::min(v.size(), static_cast<std::size_t>(std::max(rank, 1.0))) - 1;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k] + *error;
}

std::optional<ClockSync::Mapped> ClockSync::toConsole(double phoneMs) const {
  const auto e = fit_.at(phoneMs * 10.0);
  if (!e) return std::nullopt;
  Mapped m;
  m.consoleTicks = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(e->console)));
  m.errorTicks = static_cast<std::uint32_t>(std::ceil(e->error));
  return m;
}

std::optional<std::uint32_t> ClockSync::errorTicks() const {
  const auto e = fit_.at(fit_.newestRemote());
  if (!e) return std::nullopt;
  return static_cast<std::uint32_t>(std::ceil(e->error));
}

}  // namespace buzz
