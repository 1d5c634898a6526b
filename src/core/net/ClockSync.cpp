#include "net/ClockSync.h"

#include <cmath>

namespace buzz {

ClockSync::Config ClockSync::defaultConfig() {
  Config c;
  c.fit.maxDriftPpm = 200;
  c.fit.remoteResolution = 1;
  c.fit.historyTicks = 60 * 10'000;
  c.fit.maxSamples = 64;
  c.fit.keepNewest = 8;
  c.fit.minRateSpanTicks = 20 * 10'000;
  return c;
}

ClockSync::ClockSync(const Config& config) : config_(config), fit_(config.fit) {
  reset();
}

void ClockSync::reset() {
  fit_.clear();
  console_.reset();
  lastRtt_.reset();
}

ClockSync::Pong ClockSync::sample(std::uint32_t sentTicks, double phoneMs,
                                  std::uint32_t receivedTicks) {
  const std::int64_t received = console_(receivedTicks);
  const std::uint32_t rtt = receivedTicks - sentTicks;
  lastRtt_ = rtt;
  if (rtt > config_.maxRoundTripTicks) return Pong::TooSlow;
  const ClockFit::Added added =
      fit_.add(received - static_cast<std::int64_t>(rtt), phoneMs * 10.0, received);
  if (added != ClockFit::Added::Restarted) return Pong::Sample;
  // The phone's clock jumped: its mapping rests on one exchange now.
  ++restarts_;
  return Pong::Restarted;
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
