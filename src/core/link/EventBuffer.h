#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/ButtonEvent.h"

namespace buzz {

// The pending events of one button source between two polls, oldest first;
// each source owns its own. Emptied by each drain. Never grows past its 100
// slots: an event that finds the buffer full is dropped and counted.
class EventBuffer {
 public:
  static constexpr int kCapacity = 100;

  // Appends ev; false (and one more drop counted) when the buffer is full.
  bool append(const ButtonEvent& ev);
  // Hands out every pending event, oldest first, and empties the buffer.
  std::vector<ButtonEvent> takeAll();
  void clear() { count_ = 0; }

  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kCapacity; }
  // Events dropped on a full buffer since construction.
  std::uint64_t dropped() const { return dropped_; }

 private:
  std::array<ButtonEvent, kCapacity> events_{};
  int count_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace buzz
