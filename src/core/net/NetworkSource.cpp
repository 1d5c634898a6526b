#include "net/NetworkSource.h"

#include <algorithm>
#include <unordered_set>

#include "platform/MillisClock.h"

namespace buzz {

NetworkSource::NetworkSource(MillisClock& clock) : NetworkSource(clock, Config()) {}

NetworkSource::NetworkSource(MillisClock& clock, const Config& config)
    : clock_(clock), config_(config) {
  config_.maxHoldTicks = std::min(config_.maxHoldTicks, kHoldCapTicks);
}

std::int64_t NetworkSource::now() {
  return ticks_(clock_.nowTicks());
}

NetworkSource::PhoneId NetworkSource::connect() {
  const PhoneId id = nextPhone_++;
  phones_.emplace(id, Phone{ClockSync(config_.sync), std::nullopt, config_.maxHoldTicks});
  return id;
}

void NetworkSource::disconnect(PhoneId phone) {
  phones_.erase(phone);
}

void NetworkSource::setMayPress(PhoneId phone, bool may) {
  const auto it = phones_.find(phone);
  if (it != phones_.end()) it->second.mayPress = may;
}

const ClockSync* NetworkSource::sync(PhoneId phone) const {
  const auto it = phones_.find(phone);
  return it == phones_.end() ? nullptr : &it->second.sync;
}

ClockSync::Pong NetworkSource::clockSample(PhoneId phone, std::uint32_t sentTicks, double phoneMs,
                                           std::uint32_t receivedTicks) {
  const auto it = phones_.find(phone);
  if (it == phones_.end()) return ClockSync::Pong::Unknown;
  const std::int64_t t = now();
  Phone& p = it->second;
  return afterSample(p, p.sync.sample(sentTicks, phoneMs, receivedTicks), phoneMs, t);
}

ClockSync::Pong NetworkSource::afterSample(Phone& p, ClockSync::Pong r, double phoneMs,
                                           std::int64_t t) {
  if (r == ClockSync::Pong::Unknown) return r;
  // After a jump the old mark was on the old time line.
  if (r == ClockSync::Pong::Restarted) p.heard.reset();
  heardFrom(p, phoneMs, t);
  p.wait = waitFor(p.sync);
  return r;
}

std::int64_t NetworkSource::waitFor(const ClockSync& sync) const {
  const std::uint32_t bound = sync.delayBoundTicks().value_or(0);
  return std::clamp<std::int64_t>(bound, config_.maxHoldTicks, kAdaptiveCapTicks);
}

std::int64_t NetworkSource::holdFor(PhoneId phone) const {
  std::int64_t hold = config_.maxHoldTicks;
  for (const auto& [id, p] : phones_) {
    if (id != phone && p.waitedFor()) hold = std::max(hold, p.wait);
  }
  return hold;
}

std::uint32_t NetworkSource::longestHoldTicks() const {
  std::int64_t hold = config_.maxHoldTicks;
  for (const auto& [id, p] : phones_) {
    if (p.waitedFor()) hold = std::max(hold, p.wait);
  }
  return static_cast<std::uint32_t>(hold);
}

void NetworkSource::heardFrom(Phone& p, double phoneMs, std::int64_t t) {
  const auto m = p.sync.toConsole(phoneMs);
  if (!m) return;
  // The reading's earliest possible console moment: any press the phone made
  // before it was sent before it, and a WebSocket keeps the order.
  std::int64_t mark = t +
                      static_cast<std::int32_t>(m->consoleTicks - static_cast<std::uint32_t>(t)) -
                      static_cast<std::int64_t>(m->errorTicks);
  mark = std::min(mark, t);
  if (!p.heard || mark > *p.heard) p.heard = mark;
}

std::uint64_t NetworkSource::press(PhoneId phone, int button, double touchMs) {
  return press(phone, button, touchMs, clock_.nowTicks());
}

std::uint64_t NetworkSource::press(PhoneId phone, int button, double touchMs,
                                   std::uint32_t arrivalTicks) {
  return press(phone, button, touchMs, arrivalTicks, kDescriptor);
}

std::uint64_t NetworkSource::press(PhoneId phone, int button, double touchMs,
                                   std::uint32_t arrivalTicks, const SourceDescriptor& source) {
  const auto it = phones_.find(phone);
  if (it == phones_.end() || button < 1 || button > kButtonCount) return 0;
  Phone& p = it->second;
  const std::int64_t t = now();
  // Never after now: a later stamp would only hold the press longer.
  const std::int64_t arrival =
      std::min(t, t + static_cast<std::int32_t>(arrivalTicks - static_cast<std::uint32_t>(t)));
  Held h{nextPress_++, phone, button, arrival, arrival, 0, false, source};
  if (const auto m = p.sync.toConsole(touchMs)) {
    const std::int64_t touch =
        arrival + static_cast<std::int32_t>(m->consoleTicks - static_cast<std::uint32_t>(arrival));
    // The touch came before its message; and a stale or doctored claim buys
    // no more than maxPressAge.
    h.touch =
        std::clamp(touch, arrival - static_cast<std::int64_t>(config_.maxPressAgeTicks), arrival);
    h.error = m->errorTicks;
    h.synced = true;
    heardFrom(p, touchMs, arrival);
  }
  // After every held press that is not later: equal times keep arrival order.
  auto at = pending_.end();
  while (at != pending_.begin() && h.touch < (at - 1)->touch) --at;
  pending_.insert(at, h);
  return h.id;
}

bool NetworkSource::everyoneHeard(const Held& h, std::int64_t t) const {
  (void)t;
  for (const auto& [id, p] : phones_) {
    if (id == h.phone || !p.waitedFor()) continue;
    const std::int64_t theirs = p.sync.errorTicks().value_or(0);
    if (!p.heard || *p.heard < h.touch + h.error + theirs) return false;
  }
  return true;
}

std::size_t NetworkSource::leaving(std::int64_t t) const {
  // A press held its longest takes every earlier one with it.
  std::size_t n = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (t >= pending_[i].arrival + holdFor(pending_[i].phone)) n = i + 1;
  }
  while (n < pending_.size() && everyoneHeard(pending_[n], t)) ++n;
  return n;
}

bool NetworkSource::hasEvents() {
  return !pending_.empty() && leaving(now()) > 0;
}

void NetworkSource::drainInto(std::vector<SourcedEvent>& out) {
  if (pending_.empty()) return;
  const std::int64_t t = now();
  const std::size_t n = leaving(t);
  std::unordered_set<std::uint64_t> free;
  for (std::size_t i = 0; i < n; ++i) free.insert(pending_[i].id);
  std::vector<Held> event;
  while (!pending_.empty() && free.count(pending_.front().id) != 0) {
    const Held head = pending_.front();
    // Every held press within the two error bounds of the earliest is as
    // early as it, as far as anyone can tell.
    event.clear();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->touch - head.touch <= head.error + it->error) {
        event.push_back(*it);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    // One event per descriptor, in the order they first came, all at one
    // time: the engine takes them as one tie. A button already in an
    // earlier part stays there, so a team is in the tie once.
    struct Part {
      SourceDescriptor source;
      std::uint16_t mask = 0;
    };
    std::vector<Part> parts;
    std::vector<std::size_t> partOf(event.size());
    for (std::size_t i = 0; i < event.size(); ++i) {
      const std::uint16_t bit = buttonMask(event[i].button);
      auto p = std::find_if(parts.begin(), parts.end(),
                            [&](const Part& q) { return (q.mask & bit) != 0; });
      if (p == parts.end())
        p = std::find_if(parts.begin(), parts.end(),
                         [&](const Part& q) { return q.source == event[i].source; });
      if (p == parts.end()) p = parts.insert(parts.end(), Part{event[i].source, 0});
      p->mask = static_cast<std::uint16_t>(p->mask | bit);
      partOf[i] = static_cast<std::size_t>(p - parts.begin());
    }
    const auto ticks = static_cast<std::uint32_t>(head.touch);
    for (const Part& p : parts)
      out.push_back(SourcedEvent{ButtonEvent{kEventType, p.mask, ticks}, p.source, ticks});
    if (!fate_) continue;
    for (std::size_t i = 0; i < event.size(); ++i) {
      const Held& h = event[i];
      const Part& part = parts[partOf[i]];
      PressFate f;
      f.press = h.id;
      f.phone = h.phone;
      f.button = h.button;
      f.arrivalTicks = static_cast<std::uint32_t>(h.arrival);
      f.touchTicks = static_cast<std::uint32_t>(h.touch);
      f.errorTicks = static_cast<std::uint32_t>(h.error);
      f.synced = h.synced;
      f.outcome = PressFate::Outcome::Released;
      f.releasedTicks = static_cast<std::uint32_t>(t);
      f.eventTicks = ticks;
      f.eventMask = part.mask;
      f.source = part.source;
      f.simultaneous = static_cast<int>(event.size()) - 1;
      f.holdTicks = static_cast<std::uint32_t>(holdFor(h.phone));
      fate_(f);
    }
  }
}

bool NetworkSource::stop() {
  const auto t = static_cast<std::uint32_t>(now());
  std::vector<Held> dropped;
  dropped.swap(pending_);
  if (fate_) {
    for (const Held& h : dropped) {
      PressFate f;
      f.press = h.id;
      f.phone = h.phone;
      f.button = h.button;
      f.arrivalTicks = static_cast<std::uint32_t>(h.arrival);
      f.touchTicks = static_cast<std::uint32_t>(h.touch);
      f.errorTicks = static_cast<std::uint32_t>(h.error);
      f.synced = h.synced;
      f.outcome = PressFate::Outcome::Dropped;
      f.releasedTicks = t;
      fate_(f);
    }
  }
  return true;
}

bool NetworkSource::restart(std::uint16_t&) {
  return true;
}

std::uint32_t NetworkSource::holdTicks(std::uint32_t nowTicks) {
  const std::int64_t t = ticks_(nowTicks);
  std::int64_t horizon = t;
  // A phone is waited for until it has been heard past a moment, or for as
  // long as its presses may be on their way.
  for (const auto& [id, p] : phones_) {
    if (!p.waitedFor()) continue;
    horizon = std::min(horizon, std::max(p.heard.value_or(t - p.wait), t - p.wait));
  }
  // A held press may be older than that (it came late); it still leaves first.
  if (!pending_.empty()) horizon = std::min(horizon, pending_.front().touch);
  return static_cast<std::uint32_t>(std::max<std::int64_t>(t - horizon, 0));
}

}  // namespace buzz
