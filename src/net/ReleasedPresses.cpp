/*
 * Keeps released presses in the order added until a taken or lost call matches their event and
 * turns them into fates.
 */
#include "ReleasedPresses.h"

namespace buzznet {

void ReleasedPresses::add(std::uint64_t tag, const buzz::SourcedEvent& ev) {
  released_.push_back({tag, ev});
}

void ReleasedPresses::taken(const buzz::SourcedEvent& ev, std::vector<PressFate>& out) {
  settle(ev, true, out);
}

void ReleasedPresses::lost(const buzz::SourcedEvent& ev, std::vector<PressFate>& out) {
  settle(ev, false, out);
}

void ReleasedPresses::settle(const buzz::SourcedEvent& ev, bool taken,
                             std::vector<PressFate>& out) {
  std::size_t kept = 0;
  for (Released& r : released_) {
    if (r.event.consoleTicks == ev.consoleTicks && r.event.event.mask == ev.event.mask) {
      // Passes on the caller's ev, whose source and event time the match did not compare.
      out.push_back({r.tag, taken, taken ? ev : buzz::SourcedEvent{}});
    } else {
      // Compacts in place: if only entry 1 of three matches, entry 2 moves to slot 1.
      released_[kept++] = r;
    }
  }
  released_.resize(kept);
}

}  // namespace buzznet
