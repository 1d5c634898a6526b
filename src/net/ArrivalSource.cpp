/*
 * Turns phone presses into button events: press() stamps and queues them, drainInto() hands the
 * queue over and records each tag in released_, and takeFates() returns the outcomes gathered
 * since its last call.
 */
#include "ArrivalSource.h"

#include "platform/MillisClock.h"

namespace buzznet {

ArrivalSource::ArrivalSource(buzz::MillisClock& clock) : clock_(clock) {}

void ArrivalSource::press(const PhonePress& press) {
  // A button out of range gets its fate at once and is not queued, so buttonMask sees only
  // 1..kButtonCount.
  if (press.button < 1 || press.button > buzz::kButtonCount) {
    fates_.push_back({press.tag, false, {}});
    return;
  }
  buzz::SourcedEvent ev;
  ev.source = buzz::SourceKind::Network;
  ev.event.mask = buzz::buttonMask(press.button);
  // The same tick scale as the box and the keyboard, wrapping at 2^32.
  ev.event.time = static_cast<std::uint32_t>(clock_.nowMs() * 10u);
  ev.consoleTicks = ev.event.time;
  waiting_.push_back({press.tag, ev});
}

std::vector<PressFate> ArrivalSource::takeFates() {
  std::vector<PressFate> out;
  // The swap leaves fates_ empty, so no fate is reported twice.
  out.swap(fates_);
  return out;
}

void ArrivalSource::drainInto(std::vector<buzz::SourcedEvent>& out) {
  for (const Waiting& w : waiting_) {
    out.push_back(w.event);
    released_.add(w.tag, w.event);
  }
  waiting_.clear();
}

bool ArrivalSource::stop() {
  for (const Waiting& w : waiting_) fates_.push_back({w.tag, false, {}});
  waiting_.clear();
  return true;
}

}  // namespace buzznet
