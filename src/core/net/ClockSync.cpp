#include "net/ClockSync.h"

#include <algorithm>
#include <cmath>

namespace buzz {

namespace {

// A phone we have not heard from yet is asked again this often, not at the
// burst's pace: it may never answer.
constexpr std::uint32_t kUnsyncedEveryTicks = 1000;

}  // namespace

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
  outstanding_.clear();
  // A phone that just came needs its clock at once: a burst.
  burstLeft_ = config_.burstCount;
  dueNow_ = true;
  lastRtt_.reset();
}

bool ClockSync::pingDue(std::uint32_t nowTicks) const {
  return dueNow_ || static_cast<std::int32_t>(nowTicks - next_) >= 0;
}

void ClockSync::schedule(std::uint32_t fromTicks) {
  std::uint32_t every = active_ ? config_.activeEveryTicks : config_.calmEveryTicks;
  if (burstLeft_ > 0) {
    every = config_.burstEveryTicks;
  } else if (!synced()) {
    every = std::min(every, kUnsyncedEveryTicks);
  }
  next_ = fromTicks + every;
}

std::uint32_t ClockSync::pingSent(std::uint32_t nowTicks) {
  (void)console_(nowTicks);
  const std::uint32_t id = nextId_;
  nextId_ = nextId_ == UINT32_MAX ? 1 : nextId_ + 1;
  outstanding_.push_back({id, nowTicks});
  if (outstanding_.size() > config_.maxOutstanding) outstanding_.erase(outstanding_.begin());
  if (burstLeft_ > 0) --burstLeft_;
  dueNow_ = false;
  lastPing_ = nowTicks;
  schedule(nowTicks);
  return id;
}

ClockSync::Pong ClockSync::pongReceived(std::uint32_t id, double phoneMs, std::uint32_t nowTicks) {
  const auto it = std::find_if(outstanding_.begin(), outstanding_.end(),
                               [id](const Outstanding& o) { return o.id == id; });
  if (it == outstanding_.end()) return Pong::Unknown;
  const std::uint32_t sent = it->sent;
  // Answers come in the order the pings went: the older ones are lost.
  outstanding_.erase(outstanding_.begin(), it + 1);
  return sample(sent, phoneMs, nowTicks);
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
  ++restarts_;
  // The phone's clock jumped: its mapping rests on one exchange now.
  burstLeft_ = config_.burstCount;
  dueNow_ = true;
  return Pong::Restarted;
}

void ClockSync::burst(std::uint32_t nowTicks) {
  burstLeft_ = config_.burstCount;
  next_ = nowTicks;
  dueNow_ = true;
}

void ClockSync::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // The new pace counts from the last ping, so a faster one starts at once.
  if (!dueNow_) schedule(lastPing_);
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
