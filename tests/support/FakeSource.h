#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "link/ButtonSource.h"
#include "link/Link.h"

namespace buzz::testing {

// A button source a test fills by hand: presses wait in `pending` until the
// next drain, on the console's clock consoleOffset ticks after their own
// stamp; stop and restart answer as told and are counted.
class FakeSource : public ButtonSource {
 public:
  explicit FakeSource(SourceDescriptor source = Link::kDescriptor) : source_(source) {}

  SourceDescriptor descriptor() const override { return source_; }
  bool hasEvents() override { return !pending.empty(); }
  void drainInto(std::vector<SourcedEvent>& out) override {
    for (const ButtonEvent& ev : pending) {
      out.push_back({ev, source_, ev.time + static_cast<std::uint32_t>(consoleOffset)});
    }
    pending.clear();
    ++drains;
  }
  bool stop() override {
    ++stops;
    pending.clear();
    return stopOk;
  }
  bool restart(std::uint16_t& held) override {
    ++restarts;
    if (restartOk) held = static_cast<std::uint16_t>(held | heldMask);
    return restartOk;
  }

  std::deque<ButtonEvent> pending;
  std::int32_t consoleOffset = 0;
  int drains = 0, stops = 0, restarts = 0;
  bool stopOk = false;  // keyboard mode's stop never hears back
  bool restartOk = true;
  std::uint16_t heldMask = 0;

 private:
  SourceDescriptor source_;
};

}  // namespace buzz::testing
