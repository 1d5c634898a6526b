/*
 * Translates between the server's phone ids and press tags and the NetworkSource's own ids.
 * phones_ and servers_ are two directions of one mapping and change together. A press's tag waits
 * in tags_ until fated() is called: a dropped press goes straight to fates_, a released one waits
 * in released_ until its event is taken or lost. takeFates then hands over what has gathered.
 */
#include "SyncedSource.h"

namespace buzznet {

SyncedSource::SyncedSource(buzz::MillisClock& clock)
    : SyncedSource(clock, buzz::NetworkSource::Config()) {}

SyncedSource::SyncedSource(buzz::MillisClock& clock, const buzz::NetworkSource::Config& config)
    : clock_(clock), net_(clock, config) {
  // The callback captures this, so the object must stay at its address while net_ can call it.
  net_.onFate([this](const buzz::NetworkSource::PressFate& f) { fated(f); });
}

void SyncedSource::phoneJoined(PhoneId phone, int) {
  // A rejoin on the same connection keeps its clock.
  if (phones_.count(phone) != 0) return;
  phones_[phone] = net_.connect();
  servers_[phones_[phone]] = phone;
}

void SyncedSource::phoneLeft(PhoneId phone) {
  const auto it = phones_.find(phone);
  if (it == phones_.end()) return;
  // Disconnecting comes before the erasures, so a fate reported during the call could still find
  // its phone in servers_.
  net_.disconnect(it->second);
  servers_.erase(it->second);
  phones_.erase(it);
}

void SyncedSource::clockSample(PhoneId phone, std::int64_t sentUs, double phoneMs,
                               std::int64_t receivedUs) {
  const auto it = phones_.find(phone);
  if (it == phones_.end()) return;
  (void)net_.clockSample(it->second, ticks(sentUs), phoneMs, ticks(receivedUs));
}

void SyncedSource::phoneMayPress(PhoneId phone, bool may) {
  const auto it = phones_.find(phone);
  if (it != phones_.end()) net_.setMayPress(it->second, may);
}

void SyncedSource::press(const PhonePress& press) {
  const auto it = phones_.find(press.phone);
  const std::uint64_t id = it == phones_.end() ? 0
                                               : net_.press(it->second, press.button, press.phoneMs,
                                                            ticks(press.receivedUs), press.source);
  // Every press comes back with a fate: a refused one at once, as not released.
  if (id == 0) {
    fates_.push_back({press.tag, false, {}});
    return;
  }
  // fated() finds the tag by this id, so it relies on the fate arriving after press() has
  // returned.
  tags_[id] = press.tag;
}

std::optional<int> SyncedSource::farHoldMs() const {
  const std::uint32_t hold = net_.longestHoldTicks();
  if (hold <= net_.hallHoldTicks()) return std::nullopt;
  // Ten ticks make a millisecond, rounded up: 1234 ticks give 124 ms.
  return static_cast<int>((hold + 9) / 10);
}

std::vector<PressFate> SyncedSource::takeFates() {
  std::vector<PressFate> out;
  // The swap leaves fates_ empty, so each fate is handed out once.
  out.swap(fates_);
  return out;
}

void SyncedSource::fated(const buzz::NetworkSource::PressFate& f) {
  if (tap_) {
    const auto s = servers_.find(f.phone);
    tap_(s == servers_.end() ? PhoneId{} : s->second, f);
  }
  const auto it = tags_.find(f.press);
  if (it == tags_.end()) return;
  PressFate out;
  out.tag = it->second;
  tags_.erase(it);
  if (f.outcome != buzz::NetworkSource::PressFate::Outcome::Released) {
    fates_.push_back(out);
    return;
  }
  // The event as the engine gets it: the results find the press in the press
  // order by its source, time, row and button.
  buzz::SourcedEvent ev;
  ev.event.type = buzz::NetworkSource::kEventType;
  ev.event.mask = f.eventMask;
  ev.event.time = f.eventTicks;
  ev.source = f.source;
  ev.consoleTicks = f.eventTicks;
  released_.add(out.tag, ev);
}

}  // namespace buzznet
