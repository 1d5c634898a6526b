#pragma once

#include <cstdint>
#include <vector>

#include "link/ButtonEvent.h"

namespace buzz {

// The link operations the question engine calls, as the button-box link (or a
// test fake) answers them. They never throw and never show anything: callers
// look at the results.
class LinkOps {
 public:
  virtual ~LinkOps() = default;
  // True while events are buffered or bytes wait on the port.
  virtual bool mcrHasEvents() = 0;
  // Every pending event, oldest first; the buffer is empty afterwards.
  virtual std::vector<ButtonEvent> mcrDrainEvents() = 0;
  // Sends the stop command; on its acknowledgement empties the buffer, true.
  virtual bool mcrStop() = 0;
  // Restarts the box; on success stores the mask of the buttons held down.
  virtual bool mcrRestart(std::uint16_t& heldMask) = 0;
  // Reads the box clock (keyboard mode: the PC's milliseconds).
  virtual bool mcrGetTime(std::uint32_t& boxTime) = 0;
};

}  // namespace buzz
