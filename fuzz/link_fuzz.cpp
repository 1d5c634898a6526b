// Drives the button-box link, alone and behind ButtonSources beside keyboard
// emulation, with an arbitrary byte stream that arrives in arbitrary chunks, a
// device that can vanish (also in the middle of a wait) and come back, and a
// clock that jumps (also across its 2^32 wrap). Checks that every operation
// ends within its documented time, that a command without an open port takes
// no time at all, that no buffer overflows, that every event handed out was
// either injected or decoded from six bytes the device sent, and that the
// merged batch keeps each source's order and sorts by console time.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "link/ButtonEvent.h"
#include "link/ButtonSources.h"
#include "link/EventBuffer.h"
#include "link/KeyboardSource.h"
#include "link/Link.h"
#include "link/PacketCodec.h"
#include "support/FakeBytePort.h"

namespace {

// Which check failed, on stderr, before the crash: an input that fails one
// only after others may not fail it alone.
void checkAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "link_fuzz: check at line %d failed\n", line);
  std::abort();
}
#define check(ok) checkAt((ok), __LINE__)

// A wait gets 200 ms of clock, and its last read may start just before that.
constexpr std::uint32_t kMaxWaitMs = 2 * buzz::Link::kReplyWaitMs;

// As the merge has it: exactly half the circle apart, neither is earlier.
bool earlier(std::uint32_t a, std::uint32_t b) {
  return a != b && b - a < 0x80000000u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using buzz::testing::FakeClock;
  using buzz::testing::FakeDevice;
  using buzz::testing::FakeOpener;
  FuzzedDataProvider in(data, size);
  FakeClock clock(in.ConsumeIntegral<std::uint32_t>());
  auto dev = std::make_shared<FakeDevice>(clock);
  FakeOpener opener(clock, dev);
  opener.plugged = in.ConsumeBool();

  // The console's sources: the box first, the keyboard beside it when chosen.
  buzz::ButtonSources sources;
  auto* link = static_cast<buzz::Link*>(sources.add(std::make_unique<buzz::Link>(clock, &opener)));
  buzz::KeyboardSource* keys = nullptr;
  if (in.ConsumeBool()) {
    keys = static_cast<buzz::KeyboardSource*>(
        sources.add(std::make_unique<buzz::KeyboardSource>(clock)));
  }
  // A coarse clock: each idle step of the waits jumps ten times as far.
  link->setIdle([&clock](std::uint32_t ms) { clock.advance(10 * ms); });
  link->open("COM1", 57600);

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
    return (e.type & 0x0FFF) == 0 && e.mask <= 0x0FFF && windows.count(key(p.data())) != 0;
  };
  // The presses the keyboard took, oldest first: its batch must be exactly these.
  std::deque<buzz::ButtonEvent> typed;
  auto nextTyped = [&](const buzz::ButtonEvent& e) {
    if (typed.empty()) return false;
    const buzz::ButtonEvent want = typed.front();
    typed.pop_front();
    return std::tie(e.type, e.mask, e.time) == std::tie(want.type, want.mask, want.time);
  };
  // A command on a link without a port must not move the clock (no wait at all).
  auto timed = [&](std::uint32_t before, bool hadPort, std::uint32_t limit) {
    check(clock.nowMs() - before <= limit);
    if (!hadPort) check(clock.nowMs() == before);
  };

  int steps = 0;
  while (in.remaining_bytes() > 0 && ++steps < 200) {
    const std::uint32_t before = clock.nowMs();
    const bool hadPort = link->portOpen();
    switch (in.ConsumeIntegralInRange<int>(0, 12)) {
      case 0: {  // bytes arrive
        const auto chunk = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<int>(1, 64));
        dev->send(chunk);
        wire.insert(wire.end(), chunk.begin(), chunk.end());
        for (std::size_t i = wire.size() >= chunk.size() + 5 ? wire.size() - chunk.size() - 5 : 0;
             i + 6 <= wire.size(); ++i) {
          windows.insert(key(&wire[i]));
        }
        break;
      }
      case 1:
        sources.eventsWaiting();
        break;
      case 2: {  // the poll: every source, merged
        const auto batch = sources.drainEvents();
        check(batch.size() <= 2 * static_cast<std::size_t>(buzz::EventBuffer::kCapacity));
        check(link->buffer().empty());
        for (std::size_t i = 0; i < batch.size(); ++i) {
          const buzz::SourcedEvent& e = batch[i];
          if (e.source == buzz::Link::kDescriptor) {
            check(fromWire(e.event));
            check(e.consoleTicks == static_cast<std::uint32_t>(before * 10u));
          } else {
            check(e.source == buzz::KeyboardSource::kDescriptor && keys != nullptr);
            check(nextTyped(e.event));
            check(e.consoleTicks == e.event.time);
          }
          // Next to an event of the other source, the merge took the one with
          // the earlier ticks, the box (added first) on a tie.
          if (i > 0 && batch[i - 1].source != e.source) {
            const buzz::SourcedEvent& p = batch[i - 1];
            check(!earlier(e.consoleTicks, p.consoleTicks));
            if (e.consoleTicks == p.consoleTicks) check(p.source == buzz::Link::kDescriptor);
          }
        }
        check(typed.empty());
        check(!keys || !keys->hasEvents());
        break;
      }
      case 3: {  // the box alone
        const auto batch = link->drainEvents();
        check(batch.size() <= static_cast<std::size_t>(buzz::EventBuffer::kCapacity));
        check(link->buffer().empty());
        for (const auto& e : batch) check(fromWire(e));
        break;
      }
      case 4: {
        std::uint16_t held = 0xFFFF;
        const bool ok = sources.sendRestart(held);
        check(ok ? held <= 0x0FFF : held == 0xFFFF);
        timed(before, hadPort, kMaxWaitMs);
        break;
      }
      case 5: {
        if (in.ConsumeBool()) {
          const bool ok = link->sendStop();
          if (ok) check(link->buffer().empty());
        } else {
          const std::size_t typedBefore = typed.size();
          const bool ok = sources.sendStop();
          if (keys) check(!ok && typed.size() == typedBefore);  // nothing acknowledges the keys
          if (ok) check(link->buffer().empty());
        }
        timed(before, hadPort, kMaxWaitMs);
        break;
      }
      case 6: {
        std::uint32_t t = 0;
        link->readBoxTime(t);
        timed(before, hadPort, kMaxWaitMs);
        break;
      }
      case 7: {
        const int index = in.ConsumeIntegralInRange<int>(-2, 13);
        if (keys && keys->injectPress(index)) {
          typed.push_back(buzz::ButtonEvent{buzz::MCR_EV_KEY, buzz::buttonMask(index + 1),
                                            static_cast<std::uint32_t>(before * 10u)});
        }
        break;
      }
      case 8:
        if (in.ConsumeBool()) {
          dev->lost = true;
        } else {
          dev->vanishAt = clock.nowMs() + in.ConsumeIntegralInRange<std::uint32_t>(0, 300);
        }
        break;
      case 9:
        dev->phantomPending = in.ConsumeBool();
        break;
      case 10:
        opener.plugged = in.ConsumeBool();
        break;
      case 11:
        clock.advance(in.ConsumeIntegral<std::uint32_t>());
        break;
      case 12: {
        buzz::ButtonEvent e;
        const bool ok = link->readPacket(e);
        if (ok) check(fromWire(e));
        check(clock.nowMs() - before <= buzz::Link::kReplyWaitMs);
        break;
      }
    }
    check(link->buffer().count() <= buzz::EventBuffer::kCapacity);
    check(typed.size() <= static_cast<std::size_t>(buzz::EventBuffer::kCapacity));
  }
  return 0;
}
