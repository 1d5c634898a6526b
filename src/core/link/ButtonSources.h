#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/ButtonSource.h"
#include "link/LinkOps.h"

namespace buzz {

// Every button source of the console behind the one set of link operations
// that the question engine calls. Owns the sources it is given.
//
// A drain merges the sources' events by consoleTicks (differences taken
// modulo 2^32, so the clock's wrap does no harm); each source's own order is
// kept as it handed its events out, and events with equal ticks come in the
// order the sources were added. With one source the batch is exactly what
// that source drained.
//
// Stop and restart go to every source in the order they were added; the
// result is true only when every source reported true, and the held masks
// are ORed. A new source (the network) plugs in with add(), never through the
// engine.
class ButtonSources : public LinkOps {
 public:
  // Takes ownership; returns the source for the caller's own use. Null is ignored.
  ButtonSource* add(std::unique_ptr<ButtonSource> source);
  // Sources in the order they were added.
  const std::vector<std::unique_ptr<ButtonSource>>& sources() const { return sources_; }

  bool mcrHasEvents() override;
  std::vector<SourcedEvent> mcrDrainEvents() override;
  bool mcrStop() override;
  bool mcrRestart(std::uint16_t& heldMask) override;

 private:
  std::vector<std::unique_ptr<ButtonSource>> sources_;
  std::vector<std::vector<SourcedEvent>> scratch_;  // one per source, reused by each drain
};

}  // namespace buzz
