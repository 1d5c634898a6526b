#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/ButtonSource.h"
#include "net/NetworkSource.h"

namespace buzznet {

// One connection of a phone, numbered by the server from 1; never reused.
using PhoneId = std::uint64_t;

// A press as the phone reported it. tag is the server's own number for it and
// comes back with its fate.
struct PhonePress {
  PhoneId phone = 0;
  std::uint64_t tag = 0;
  int button = 0;               // 1..12: the button of the phone's row when it pressed
  double phoneMs = 0;           // the phone's performance.now() at pointerdown
  std::int64_t receivedUs = 0;  // when the frame came, on the server's clock
  // What its event is in the press order: a phone, marked by the transport
  // that carried it (PhoneSource). Its texts are literals.
  buzz::SourceDescriptor source = buzz::NetworkSource::kDescriptor;
};

// What became of a press: taken by the engine's poll with the stamps it got
// (released; the poll that took it has judged it once it returns), or dropped
// by the reset's stop.
struct PressFate {
  std::uint64_t tag = 0;
  bool released = false;
  buzz::SourcedEvent event;  // valid when released
};

// Where the LAN server puts what phones tell it: who is connected, their
// clock samples and their presses. The button source behind it stamps each
// press with a console time and hands it to the engine's poll. Calls come on
// the UI thread. Times in microseconds are on the server's monotonic clock.
class PressSink {
 public:
  virtual ~PressSink() = default;
  virtual void phoneJoined(PhoneId phone, int button) = 0;
  virtual void phoneLeft(PhoneId phone) = 0;
  // One ping exchange: sent and received on the server's clock, phoneMs the
  // phone's performance.now() when it got the ping.
  virtual void clockSample(PhoneId phone, std::int64_t sentUs, double phoneMs,
                           std::int64_t receivedUs) = 0;
  virtual void press(const PhonePress& press) = 0;
  // Whether the phone's team may answer now; told when that may have
  // changed. A sink that waits for phones waits for none that may not.
  virtual void phoneMayPress(PhoneId /*phone*/, bool /*may*/) {}
  // The fates decided since the last call, oldest first. Every press handed
  // to press() comes back here exactly once.
  virtual std::vector<PressFate> takeFates() = 0;
  // How long a press may now be held for phones far away, in ms, when that
  // is longer than the hall's own hold; empty while every phone is near (or
  // the sink does not wait for phones).
  virtual std::optional<int> farHoldMs() const { return std::nullopt; }
};

}  // namespace buzznet
