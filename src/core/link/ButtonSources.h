#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/ButtonSource.h"
#include "link/LinkOps.h"
#include "platform/MillisClock.h"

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
//
// Every event handed out carries its source's own stamp in `stamp`.
//
// The common clock, for when phones play: every event's time is replaced by
// its consoleTicks, so the lock-out and the order of events of different
// sources compare moments of one clock whichever device a press came from
// (two events of one source still compare their stamps); and an event is
// held back until every source has said that nothing earlier can still come
// (ButtonSource::holdTicks), so a box press cannot overtake a phone press
// still on its way. The held events leave in consoleTicks order (equal ticks:
// the order they were drained in); a stop drops them. Off by default, and then
// batches are exactly as described above.
//
// Each source hears taken() for every event of it a drain hands out, and
// lost() for each one a stop drops while held, so it can say when the engine
// has had its presses.
class ButtonSources : public LinkOps {
 public:
  // Takes ownership; returns the source for the caller's own use. Null is ignored.
  ButtonSource* add(std::unique_ptr<ButtonSource> source);
  // Sources in the order they were added.
  const std::vector<std::unique_ptr<ButtonSource>>& sources() const { return sources_; }

  // clock: the console's, whose nowTicks the holds are measured on; null
  // turns the common clock off (events still held are handed out as they are
  // by the next drain).
  void setCommonClock(MillisClock* clock);
  bool commonClock() const { return clock_ != nullptr; }

  bool eventsWaiting() override;
  std::vector<SourcedEvent> drainEvents() override;
  bool sendStop() override;
  bool sendRestart(std::uint16_t& heldMask) override;

 private:
  struct Held {
    SourcedEvent event;
    std::size_t source;  // index into sources_
  };
  std::vector<Held> drainAll();
  // Tells each event's source it was taken and returns the events.
  std::vector<SourcedEvent> handOut(std::vector<Held>::iterator from,
                                    std::vector<Held>::iterator to);
  // The latest consoleTicks that may leave now on the common clock.
  std::uint32_t horizon();

  std::vector<std::unique_ptr<ButtonSource>> sources_;
  std::vector<std::vector<SourcedEvent>> scratch_;  // one per source, reused by each drain
  MillisClock* clock_ = nullptr;
  std::vector<Held> held_;  // common clock: drained, not yet due; in time order
};

}  // namespace buzz
