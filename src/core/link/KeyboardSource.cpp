#include "link/KeyboardSource.h"

#include "platform/MillisClock.h"

namespace buzz {

KeyboardSource::KeyboardSource(MillisClock& clock) : clock_(clock) {}

bool KeyboardSource::injectPress(int index) {
  if (index < 0 || index >= kButtonCount) return false;
  ButtonEvent ev;
  ev.type = MCR_EV_KEY;
  ev.mask = buttonMask(index + 1);
  // Ticks of 0.1 ms like the box's; the product wraps modulo 2^32.
  ev.time = static_cast<std::uint32_t>(clock_.nowMs() * 10u);
  return events_.append(ev);
}

bool KeyboardSource::readBoxTime(std::uint32_t& ms) {
  ms = clock_.nowMs();
  return true;
}

void KeyboardSource::drainInto(std::vector<SourcedEvent>& out) {
  // The press was stamped on the console's own clock, so its stamp is already
  // the console time of the press.
  for (const ButtonEvent& ev : events_.takeAll()) {
    out.push_back(SourcedEvent{ev, kDescriptor, ev.time});
  }
}

}  // namespace buzz
