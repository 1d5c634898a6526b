#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "link/ButtonSource.h"
#include "link/TickUnwrap.h"
#include "net/ClockSync.h"

namespace buzz {

class MillisClock;

// Phones on the LAN as a button source. The server (which owns the sockets)
// tells it of each phone that connects and goes, hands it each ping's
// exchange for that phone's clock sync (clockSample), and each press:
// the button of the phone's team and the phone's own time of touch.
//
// Times: the touch is converted to console ticks (0.1 ms, modulo 2^32) with
// the phone's ClockSync and carries its error bound. Every event handed out
// is stamped on the console's clock: event.time == consoleTicks == the
// corrected touch of its earliest press, so the lock-out, the press order and
// the merge with other sources work on corrected times.
//
// Fair order. A press is held back until every other connected phone has
// been heard from with a clock reading later than the press's time plus both
// error bounds (a WebSocket delivers in order, so an earlier press of that
// phone would have come first), and never longer after it arrived than the
// hold: a phone that is not heard from in time loses its chance. The hold
// adapts to the phones joined: the longest delay bound (ClockSync::
// delayBoundTicks: a high percentile of the phone's one-way delay up plus
// its error bound) of the other synced phones whose teams may answer (the
// server says which: setMayPress), never less than maxHoldTicks
// (120 ms unless set, 150 ms at most: the hall's phones on venue Wi-Fi) and
// never more than kAdaptiveCapTicks (500 ms: phones at home). Presses leave in
// corrected time order; a press whose corrected time lies within the two
// error bounds of the earliest one leaves in the same event, its button added
// to the mask, so the engine's draw decides between them. An event with one
// press is the common case.
//
// A phone without a clock sync yet has its presses taken at their arrival
// (error 0, synced false). A touch later than its arrival is taken at its
// arrival; one earlier than maxPressAgeTicks before it, at that age.
//
// What became of each press is told to the fate listener when the press
// leaves (during drainInto, before the engine sees the batch) or is dropped
// by a stop. Everything runs on the UI thread.
class NetworkSource : public ButtonSource {
 public:
  using PhoneId = std::uint32_t;
  // The type nibble of the events it hands out (the engine never looks at it).
  static constexpr std::uint16_t kEventType = 0xE000;

  struct Config {
    ClockSync::Config sync = ClockSync::defaultConfig();
    // The least hold: the longest a press is held after it arrived while the
    // phones are near (their delay bounds below it); never above kHoldCapTicks.
    // 120 ms: on venue Wi-Fi a longer hold wins almost nothing (the first
    // press is then more than that late about 1 % of the time) and pushes the
    // phone's answer past 150 ms at p95 (bench/README.md, "Fairness").
    std::uint32_t maxHoldTicks = 1200;
    // The oldest touch a press may claim, before its arrival.
    std::uint32_t maxPressAgeTicks = 10'000;
  };
  static constexpr std::uint32_t kHoldCapTicks = 1500;
  // The longest the hold grows to for phones far away.
  static constexpr std::uint32_t kAdaptiveCapTicks = 5000;

  struct PressFate {
    enum class Outcome {
      Released,  // handed out in an event (eventTicks, eventMask)
      Dropped,   // a stop (the reset between questions) came first
    };
    std::uint64_t press = 0;
    PhoneId phone = 0;
    int button = 0;
    std::uint32_t arrivalTicks = 0;  // console ticks when the server handed it over
    std::uint32_t touchTicks = 0;    // the touch on the console's clock
    std::uint32_t errorTicks = 0;    // touchTicks ± errorTicks; 0 when not synced
    bool synced = false;             // false: the phone's clock was unknown, touch = arrival
    Outcome outcome = Outcome::Released;
    std::uint32_t releasedTicks = 0;        // console ticks when it left or was dropped
    std::uint32_t eventTicks = 0;           // the time of the event it left in
    std::uint16_t eventMask = 0;            // every button of that event
    int simultaneous = 0;                   // other presses that left in the same event
    SourceDescriptor source = kDescriptor;  // the descriptor of the event it left in
    std::uint32_t holdTicks = 0;            // the longest it could have been held after it arrived
  };
  using FateListener = std::function<void(const PressFate&)>;

  // clock: the console's, not owned, must outlive the source.
  explicit NetworkSource(MillisClock& clock);
  NetworkSource(MillisClock& clock, const Config& config);

  // --- Phones ---
  // A phone's WebSocket opened; its clock sync starts from nothing.
  PhoneId connect();
  // It closed. Its presses already here still leave as usual; nobody waits
  // for it any more.
  void disconnect(PhoneId phone);
  bool connected(PhoneId phone) const { return phones_.count(phone) != 0; }
  // Whether the phone's team may answer now (true from its connect): a
  // phone that may not is waited for by nobody and sets no hold. Its own
  // presses still leave as usual. Unknown phones are ignored.
  void setMayPress(PhoneId phone, bool may);
  std::size_t phoneCount() const { return phones_.size(); }
  // Null for an unknown phone.
  const ClockSync* sync(PhoneId phone) const;

  // --- Clock sync, driven by the server ---
  // One exchange the server timed: its ping sent and the answer received in
  // console ticks, the phone's clock read phoneMs between. Unknown only for
  // an unknown phone.
  ClockSync::Pong clockSample(PhoneId phone, std::uint32_t sentTicks, double phoneMs,
                              std::uint32_t receivedTicks);

  // --- Presses ---
  // The phone pressed its team's button (1..12) at its own time touchMs
  // (performance.now() at pointerdown). Returns the press's id, or 0 for an
  // unknown phone or a button out of range (nothing is recorded).
  std::uint64_t press(PhoneId phone, int button, double touchMs);
  // The same, with the moment the server received it (console ticks, not
  // after now) in place of now.
  std::uint64_t press(PhoneId phone, int button, double touchMs, std::uint32_t arrivalTicks);
  // The same, the press's event handed out with source in place of
  // kDescriptor (a phone on another transport, marked in the press order).
  // source must be one with commonClock and the texts of a literal. Presses
  // of different descriptors that are as early as each other leave as one
  // event per descriptor, all with the same time: the engine takes them as
  // one tie.
  std::uint64_t press(PhoneId phone, int button, double touchMs, std::uint32_t arrivalTicks,
                      const SourceDescriptor& source);
  void onFate(FateListener listener) { fate_ = std::move(listener); }
  std::size_t held() const { return pending_.size(); }
  // The longest a press may be held now, console ticks: the longest delay
  // bound of the synced phones that may press, within [maxHoldTicks,
  // kAdaptiveCapTicks]. A press waits for the phones other than its own, so
  // this is the most.
  std::uint32_t longestHoldTicks() const;
  // The configured least hold (the hall's).
  std::uint32_t hallHoldTicks() const { return config_.maxHoldTicks; }

  // --- ButtonSource ---
  // A phone: its touch time mapped onto the console's clock.
  static constexpr SourceDescriptor kDescriptor{"phone", "", true};
  SourceDescriptor descriptor() const override { return kDescriptor; }
  // True when a held press may leave now.
  bool hasEvents() override;
  void drainInto(std::vector<SourcedEvent>& out) override;
  // Drops every held press; true (there is nothing to acknowledge).
  bool stop() override;
  bool restart(std::uint16_t& heldMask) override;
  // How far behind now a press may still leave: back to the earliest moment
  // a connected phone has not yet been heard past (at most that phone's
  // wait: its delay bound within the hold's limits), or to the earliest held
  // press if that is older.
  std::uint32_t holdTicks(std::uint32_t nowTicks) override;

 private:
  struct Phone {
    ClockSync sync;
    // Console ticks (unwrapped) up to which this phone has been heard: a
    // press of it touched earlier would have come already.
    std::optional<std::int64_t> heard;
    // How long a press of another phone waits for this one at most, ticks.
    std::int64_t wait = 0;
    bool mayPress = true;
    // Waited for: synced (an unsynced phone's press is stamped later) and
    // its team may answer.
    bool waitedFor() const { return mayPress && sync.synced(); }
  };
  struct Held {
    std::uint64_t id;
    PhoneId phone;
    int button;
    std::int64_t arrival;  // console ticks, unwrapped
    std::int64_t touch;
    std::int64_t error;
    bool synced;
    SourceDescriptor source;
  };
  void heardFrom(Phone& p, double phoneMs, std::int64_t now);
  ClockSync::Pong afterSample(Phone& p, ClockSync::Pong r, double phoneMs, std::int64_t t);
  // How many of the held presses (in time order) may leave at now.
  std::size_t leaving(std::int64_t now) const;
  bool everyoneHeard(const Held& h, std::int64_t now) const;
  // The hold of a press of this phone: the longest wait of the others.
  std::int64_t holdFor(PhoneId phone) const;
  std::int64_t waitFor(const ClockSync& sync) const;
  std::int64_t now();

  MillisClock& clock_;
  Config config_;
  TickUnwrap ticks_;
  std::map<PhoneId, Phone> phones_;
  std::vector<Held> pending_;  // in corrected time order
  PhoneId nextPhone_ = 1;
  std::uint64_t nextPress_ = 1;
  FateListener fate_;
};

}  // namespace buzz
