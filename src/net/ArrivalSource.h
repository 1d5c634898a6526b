#pragma once

#include <cstdint>
#include <vector>

#include "PressSink.h"
#include "ReleasedPresses.h"
#include "link/ButtonSource.h"

namespace buzz {
class MillisClock;
}

namespace buzznet {

// Phone presses in the order they arrived: each is stamped with the console's
// clock (milliseconds times 10, like keyboard emulation) when the server got
// it, and the next poll takes it. Clock samples are not used. This is the
// first-to-arrive arbitration that SyncedSource improves on; the console
// plays with SyncedSource, and the server's tests on a fake clock use this.
//
// stop() drops what waits (its presses come back as not released); restart()
// is ready at once. A press's fate is told when the engine takes its event.
class ArrivalSource : public buzz::ButtonSource, public PressSink {
 public:
  // clock is the console's and must outlive the source.
  explicit ArrivalSource(buzz::MillisClock& clock);

  // PressSink
  void phoneJoined(PhoneId, int) override {}
  void phoneLeft(PhoneId) override {}
  void clockSample(PhoneId, std::int64_t, double, std::int64_t) override {}
  void press(const PhonePress& press) override;
  std::vector<PressFate> takeFates() override;

  // ButtonSource
  buzz::SourceKind kind() const override { return buzz::SourceKind::Network; }
  bool hasEvents() override { return !waiting_.empty(); }
  void drainInto(std::vector<buzz::SourcedEvent>& out) override;
  bool stop() override;
  bool restart(std::uint16_t&) override { return true; }
  void taken(const buzz::SourcedEvent& ev) override { released_.taken(ev, fates_); }
  void lost(const buzz::SourcedEvent& ev) override { released_.lost(ev, fates_); }

 private:
  struct Waiting {
    std::uint64_t tag;
    buzz::SourcedEvent event;
  };
  buzz::MillisClock& clock_;
  std::vector<Waiting> waiting_;
  ReleasedPresses released_;  // drained, not yet taken by the engine or lost
  std::vector<PressFate> fates_;
};

}  // namespace buzznet
