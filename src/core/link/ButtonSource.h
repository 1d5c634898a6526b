#pragma once

#include <cstdint>
#include <vector>

#include "link/ButtonEvent.h"
#include "link/SourceDescriptor.h"

namespace buzz {

// One event as the poll receives it.
struct SourcedEvent {
  ButtonEvent event;        // as the source stamped it; the lock-out works on event.time
  SourceDescriptor source;  // the descriptor of the source that handed it out
  // The same moment on the console's clock, in 0.1 ms ticks modulo 2^32
  // (milliseconds of the console's MillisClock times 10). Orders events of
  // different sources; a source that cannot tell better uses the time it
  // received the event.
  std::uint32_t consoleTicks = 0;
  // The source's own stamp: event.time as the source handed the event out.
  // ButtonSources fills it for every event it drains (a source need not), so
  // it survives the common clock, which replaces event.time. Two events of
  // one source are ordered and measured on it: the box's 0.1 ms stamps are
  // exact between its reports, their mapped console moments are rounded.
  std::uint32_t stamp = 0;
};

// A source of button events that the 10 ms poll drains. Implementations never
// throw and never show anything; they run on the UI thread.
class ButtonSource {
 public:
  virtual ~ButtonSource() = default;
  // What the source is; the same for the source's whole life.
  virtual SourceDescriptor descriptor() const = 0;
  // True while events wait (buffered, or bytes on the device). Cheap: it runs
  // every 10 ms.
  virtual bool hasEvents() = 0;
  // Appends every pending event to out, oldest first, and forgets them.
  virtual void drainInto(std::vector<SourcedEvent>& out) = 0;
  // The reset's stop: the source drops what it holds. The box sends its stop
  // command and may wait for the acknowledgement; true when it came.
  virtual bool stop() = 0;
  // The reset's restart: true when the source is ready for the next question;
  // the box stores the mask of the buttons it found held down.
  virtual bool restart(std::uint16_t& heldMask) = 0;
  // On the common clock (ButtonSources::setCommonClock): how far behind the
  // console's clock, in 0.1 ms ticks, this source may still hand out events.
  // Nothing with consoleTicks before nowTicks - holdTicks(nowTicks) is still
  // to come from it. A source whose events are drained as they happen: 0.
  virtual std::uint32_t holdTicks(std::uint32_t /*nowTicks*/) { return 0; }
  // ButtonSources tells the source what became of each event it drained:
  // taken when a drain hands it to the engine (on the common clock that can
  // be polls after this source let it go), lost when a stop drops it while
  // still held. ev is as the source handed it out, with its stamp, but with
  // event.time set to consoleTicks on the common clock. The engine has judged
  // a taken event once the poll that drained it has returned.
  virtual void taken(const SourcedEvent& /*ev*/) {}
  virtual void lost(const SourcedEvent& /*ev*/) {}
};

}  // namespace buzz
