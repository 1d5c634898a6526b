#pragma once

#include <cstdint>
#include <vector>

#include "PressSink.h"

namespace buzznet {

// The presses a phone source has let go, by the event each left in, until
// the merge of sources says the engine took that event or a stop lost it
// (ButtonSource::taken, lost). Only then is a press's fate known: on the
// common clock an event may wait in the merge for polls after its source
// released it.
class ReleasedPresses {
 public:
  // The press tag left in ev.
  void add(std::uint64_t tag, const buzz::SourcedEvent& ev);
  // Appends a fate for every press of ev, released (with ev as the engine got
  // it) when taken, not released when lost; oldest first. An event is known by
  // its console time and mask: two equal ones leave or drop together.
  void taken(const buzz::SourcedEvent& ev, std::vector<PressFate>& out);
  void lost(const buzz::SourcedEvent& ev, std::vector<PressFate>& out);
  bool empty() const { return released_.empty(); }

 private:
  void settle(const buzz::SourcedEvent& ev, bool taken, std::vector<PressFate>& out);

  struct Released {
    std::uint64_t tag;
    buzz::SourcedEvent event;
  };
  std::vector<Released> released_;
};

}  // namespace buzznet
