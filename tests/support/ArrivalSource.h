#pragma once

#include <cstdint>
#include <vector>

#include "PhoneButtons.h"
#include "ReleasedPresses.h"
#include "net/NetworkSource.h"
#include "platform/MillisClock.h"

namespace buzznet::testing {

// Phone presses in the order they arrived: each is stamped with the console's
// clock (milliseconds times 10, like keyboard emulation) when the server got
// it, and the next poll takes it. Clock samples are not used. This is the
// first-to-arrive arbitration that SyncedSource improves on; the server's
// tests on a fake clock use it, so what a phone is told does not hang on the
// clock sync.
//
// stop() drops what waits (its presses come back as not released); restart()
// is ready at once. A press's fate is told when the engine takes its event.
class ArrivalSource : public PhoneButtons {
 public:
  // clock is the console's and must outlive the source.
  explicit ArrivalSource(buzz::MillisClock& clock) : clock_(clock) {}

  // PressSink
  void phoneJoined(PhoneId, int) override {}
  void phoneLeft(PhoneId) override {}
  void clockSample(PhoneId, std::int64_t, double, std::int64_t) override {}
  void press(const PhonePress& press) override {
    if (press.button < 1 || press.button > buzz::kButtonCount) {
      fates_.push_back({press.tag, false, {}});
      return;
    }
    buzz::SourcedEvent ev;
    ev.source = press.source;
    ev.event.mask = buzz::buttonMask(press.button);
    // The same tick scale as the box and the keyboard, wrapping at 2^32.
    ev.event.time = static_cast<std::uint32_t>(clock_.nowMs() * 10u);
    ev.consoleTicks = ev.event.time;
    waiting_.push_back({press.tag, ev});
  }
  std::vector<PressFate> takeFates() override {
    std::vector<PressFate> out;
    out.swap(fates_);
    return out;
  }

  // ButtonSource
  buzz::SourceDescriptor descriptor() const override { return buzz::NetworkSource::kDescriptor; }
  bool hasEvents() override { return !waiting_.empty(); }
  void drainInto(std::vector<buzz::SourcedEvent>& out) override {
    for (const Waiting& w : waiting_) {
      out.push_back(w.event);
      released_.add(w.tag, w.event);
    }
    waiting_.clear();
  }
  bool stop() override {
    for (const Waiting& w : waiting_) fates_.push_back({w.tag, false, {}});
    waiting_.clear();
    return true;
  }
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

}  // namespace buzznet::testing
