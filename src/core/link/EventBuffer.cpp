/*
 * Fills a fixed array in arrival order and copies out its used front.
 */
#include "link/EventBuffer.h"

namespace buzz {

bool EventBuffer::append(const ButtonEvent& ev) {
  if (count_ >= kCapacity) {
    ++dropped_;
    return false;
  }
  events_[static_cast<std::size_t>(count_++)] = ev;
  return true;
}

std::vector<ButtonEvent> EventBuffer::takeAll() {
  std::vector<ButtonEvent> out(events_.begin(), events_.begin() + count_);
  // Old entries stay in place; later appends overwrite them.
  count_ = 0;
  return out;
}

}  // namespace buzz
