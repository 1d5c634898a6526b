// Drives the button-box link with an arbitrary byte stream that arrives in
// arbitrary chunks, a device that can vanish and come back, and a clock that
// jumps (also across its 2^32 wrap). Checks that every operation ends within
// its documented time, that the buffer never overflows, and that every event
// handed out was either injected or decoded from six bytes the device sent.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "link/ButtonEvent.h"
#include "link/BytePort.h"
#include "link/EventBuffer.h"
#include "link/Link.h"
#include "platform/MillisClock.h"
#include "link/PacketCodec.h"
#include "link/PortOpener.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Clock : buzz::MillisClock {
  std::uint32_t nowMs() override { return now; }
  std::uint32_t now = 0;
};

// The far end of the wire: what has arrived, and whether the device is there.
struct Device {
  Clock* clock = nullptr;
  std::deque<std::uint8_t> input;
  bool lost = false;
  bool phantom = false;  // reports bytes but reads nothing
  std::uint64_t sent = 0, taken = 0;
};

class Port : public buzz::BytePort {
 public:
  explicit Port(Device& d) : d_(d) {}
  bool write(const std::uint8_t*, std::size_t) override { return !d_.lost; }
  std::size_t read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) override {
    if (d_.lost || d_.phantom) {
      if (!d_.lost) d_.clock->now += waitMs;
      return 0;
    }
    std::size_t got = 0;
    while (got < n && !d_.input.empty()) {
      buf[got++] = d_.input.front();
      d_.input.pop_front();
    }
    d_.taken += got;
    if (got < n) d_.clock->now += waitMs;  // a short read waits out its time
    return got;
  }
  std::size_t pending() override {
    if (d_.lost) return 0;
    return d_.phantom ? 6 : d_.input.size();
  }
  bool lost() const override { return d_.lost; }

 private:
  Device& d_;
};

struct Opener : buzz::PortOpener {
  Device* dev = nullptr;
  bool plugged = true;
  std::unique_ptr<buzz::BytePort> open(const std::string&, std::uint32_t) override {
    if (!plugged) return nullptr;
    dev->lost = false;
    dev->phantom = false;
    return std::make_unique<Port>(*dev);
  }
};

// A wait gets 200 ms of clock, and its last read may start just before that.
constexpr std::uint32_t kMaxWaitMs = 2 * buzz::Link::kReplyWaitMs;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Clock clock;
  clock.now = in.ConsumeIntegral<std::uint32_t>();
  Device dev;
  dev.clock = &clock;
  Opener opener;
  opener.dev = &dev;
  opener.plugged = in.ConsumeBool();
  buzz::EventBuffer events;
  buzz::Link link(events, clock, &opener);
  // A coarse clock: each idle step of the waits jumps ten times as far.
  link.setIdle([&clock](std::uint32_t ms) { clock.now += 10 * ms; });
  link.mcrOpen(in.ConsumeBool() ? "COM1" : "con", 57600);

  // Every 6-byte window of the stream the device sent: a decoded event must be one of them.
  std::vector<std::uint8_t> wire;
  std::unordered_set<std::uint64_t> windows;
  auto key = [](const std::uint8_t* p) {
    std::uint64_t k = 0;
    for (int i = 0; i < 6; ++i) k = (k << 8) | p[i];
    return k;
  };
  auto fromWire = [&](const buzz::ButtonEvent& e) {
    const buzz::Packet p = buzz::encodePacket(e);
    return windows.count(key(p.data())) != 0;
  };
  auto genuine = [&](const buzz::ButtonEvent& e) {
    if (e.type == buzz::MCR_EV_KEY && (e.mask & (e.mask - 1)) == 0 && e.mask != 0 &&
        e.mask <= 0x0800) {
      return true;  // an injected press (the box could send the same bytes too)
    }
    return (e.type & 0x0FFF) == 0 && e.mask <= 0x0FFF && fromWire(e);
  };

  int steps = 0;
  while (in.remaining_bytes() > 0 && ++steps < 200) {
    const std::uint32_t before = clock.now;
    switch (in.ConsumeIntegralInRange<int>(0, 12)) {
      case 0: {  // bytes arrive
        const auto chunk = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<int>(1, 64));
        dev.input.insert(dev.input.end(), chunk.begin(), chunk.end());
        wire.insert(wire.end(), chunk.begin(), chunk.end());
        for (std::size_t i = wire.size() >= chunk.size() + 5 ? wire.size() - chunk.size() - 5 : 0;
             i + 6 <= wire.size(); ++i) {
          windows.insert(key(&wire[i]));
        }
        dev.sent += chunk.size();
        break;
      }
      case 1:
        link.mcrHasEvents();
        break;
      case 2:
      case 3: {
        const auto batch = link.mcrDrainEvents();
        check(batch.size() <= static_cast<std::size_t>(buzz::EventBuffer::kCapacity));
        check(events.empty());
        for (const auto& e : batch) check(genuine(e));
        break;
      }
      case 4: {
        std::uint16_t held = 0xFFFF;
        const bool ok = link.mcrRestart(held);
        check(!ok || held <= 0x0FFF || held == 0xFFFF);
        check(clock.now - before <= kMaxWaitMs);
        break;
      }
      case 5: {
        const bool ok = link.mcrStop();
        if (ok) check(events.empty());
        check(clock.now - before <= kMaxWaitMs);
        break;
      }
      case 6: {
        std::uint32_t t = 0;
        link.mcrGetTime(t);
        check(clock.now - before <= kMaxWaitMs);
        break;
      }
      case 7:
        link.mcrInjectPress(in.ConsumeIntegralInRange<int>(-2, 13));
        break;
      case 8:
        dev.lost = true;
        break;
      case 9:
        dev.phantom = in.ConsumeBool();
        break;
      case 10:
        opener.plugged = in.ConsumeBool();
        break;
      case 11:
        clock.now += in.ConsumeIntegral<std::uint32_t>();
        break;
      case 12: {
        buzz::ButtonEvent e;
        const bool ok = link.mcrReadPacket(e);
        if (ok) check(fromWire(e));
        check(clock.now - before <= buzz::Link::kReplyWaitMs);
        break;
      }
    }
    check(events.count() <= buzz::EventBuffer::kCapacity);
    check(dev.taken <= dev.sent);
  }
  return 0;
}
