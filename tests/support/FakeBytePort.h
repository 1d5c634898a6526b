#pragma once

// The fake serial line of the link tests, benchmarks and fuzzers: a device and
// ports on it whose timed reads move the shared fake clock, so every time-out
// is exact.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "link/ButtonEvent.h"
#include "link/BytePort.h"
#include "link/PacketCodec.h"
#include "link/PortOpener.h"
#include "platform/MillisClock.h"
#include "support/FakeClock.h"

namespace buzz::testing {

using FakeClock = testing::FakeClock;

// The device behind a fake port; it outlives the ports opened on it, as a
// real device outlives a file handle.
struct FakeDevice {
  explicit FakeDevice(FakeClock& c) : clock(c) {}

  FakeClock& clock;
  std::deque<std::uint8_t> input;                                          // readable now
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> later;  // (due, bytes)
  std::vector<std::uint8_t> written;
  std::function<void(std::uint8_t)> onWrite;  // the box's answer to a command
  bool lost = false;
  bool phantomPending = false;  // reports bytes, reads nothing: a vanished tty on Linux
  // The device vanishes at this time while a read waits on it; the read then
  // returns nothing at once, as a real one fails on the lost handle.
  std::optional<std::uint32_t> vanishAt;
  int reads = 0;

  void send(const std::vector<std::uint8_t>& bytes) {
    input.insert(input.end(), bytes.begin(), bytes.end());
  }
  void send(const ButtonEvent& ev) {
    const Packet p = encodePacket(ev);
    input.insert(input.end(), p.begin(), p.end());
  }
  void sendAt(std::uint32_t due, const ButtonEvent& ev) {
    const Packet p = encodePacket(ev);
    later.emplace_back(due, std::vector<std::uint8_t>(p.begin(), p.end()));
  }
  void deliverDue() {
    for (auto it = later.begin(); it != later.end();) {
      if (static_cast<std::int32_t>(clock.nowMs() - it->first) >= 0) {
        input.insert(input.end(), it->second.begin(), it->second.end());
        it = later.erase(it);
      } else {
        ++it;
      }
    }
  }
};

class FakePort : public BytePort {
 public:
  explicit FakePort(std::shared_ptr<FakeDevice> dev) : dev_(std::move(dev)) {}

  bool write(const std::uint8_t* data, std::size_t n) override {
    if (dev_->lost) return false;
    for (std::size_t i = 0; i < n; ++i) {
      dev_->written.push_back(data[i]);
      if (dev_->onWrite) dev_->onWrite(data[i]);
    }
    return true;
  }

  std::size_t read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) override {
    ++dev_->reads;
    if (dev_->lost || dev_->phantomPending) return 0;
    const std::uint32_t deadline = dev_->clock.nowMs() + waitMs;
    for (;;) {
      dev_->deliverDue();
      if (dev_->input.size() >= n) break;
      // Jump to the next arrival before the deadline, or to the deadline.
      const std::uint32_t now = dev_->clock.nowMs();
      std::uint32_t next = deadline;
      for (const auto& entry : dev_->later) {
        if (entry.first - now < next - now) next = entry.first;
      }
      if (dev_->vanishAt && *dev_->vanishAt - now <= next - now) {
        dev_->clock.set(*dev_->vanishAt);
        dev_->vanishAt.reset();
        dev_->lost = true;
        return 0;
      }
      dev_->clock.set(next);
      if (next == deadline) {
        dev_->deliverDue();
        break;
      }
    }
    std::size_t got = 0;
    while (got < n && !dev_->input.empty()) {
      buf[got++] = dev_->input.front();
      dev_->input.pop_front();
    }
    return got;
  }

  std::size_t pending() override {
    if (dev_->lost) return 0;
    if (dev_->phantomPending) return 6;
    dev_->deliverDue();
    return dev_->input.size();
  }

  bool lost() const override { return dev_->lost; }

 private:
  std::shared_ptr<FakeDevice> dev_;
};

// Opens the one fake device while it is plugged in, and notes every attempt.
class FakeOpener : public PortOpener {
 public:
  FakeOpener(FakeClock& clock, std::shared_ptr<FakeDevice> dev)
      : clock_(clock), dev_(std::move(dev)) {}

  std::unique_ptr<BytePort> open(const std::string& name, std::uint32_t baud) override {
    attempts.push_back(clock_.nowMs());
    lastName = name;
    lastBaud = baud;
    if (!plugged) return nullptr;
    dev_->lost = false;
    dev_->phantomPending = false;
    return std::make_unique<FakePort>(dev_);
  }

  bool plugged = true;
  std::vector<std::uint32_t> attempts;
  std::string lastName;
  std::uint32_t lastBaud = 0;

 private:
  FakeClock& clock_;
  std::shared_ptr<FakeDevice> dev_;
};

inline ButtonEvent ev(std::uint16_t type, std::uint16_t mask, std::uint32_t time) {
  ButtonEvent e;
  e.type = type;
  e.mask = mask;
  e.time = time;
  return e;
}

// Comparable and printable by GoogleTest.
inline std::tuple<int, int, std::uint32_t> fields(const ButtonEvent& e) {
  return {e.type, e.mask, e.time};
}

}  // namespace buzz::testing
