#pragma once

#include <cstdint>
#include <vector>

#include "link/ButtonSource.h"

namespace buzz {

// The link operations the question engine calls, answered by every button
// source of the console together (ButtonSources) or by a test fake. They
// never throw and never show anything: callers look at the results.
class LinkOps {
 public:
  virtual ~LinkOps() = default;
  // True while events are buffered or bytes wait on a port.
  virtual bool eventsWaiting() = 0;
  // Every pending event of every source in time order; nothing is pending afterwards.
  virtual std::vector<SourcedEvent> drainEvents() = 0;
  // Stops every source; true when all of them acknowledged it.
  virtual bool sendStop() = 0;
  // Restarts every source; true when all succeeded, heldMask then holds the
  // buttons found held down.
  virtual bool sendRestart(std::uint16_t& heldMask) = 0;
};

}  // namespace buzz
