#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/ClockFit.h"
#include "link/TickUnwrap.h"

namespace buzz {

// One phone's clock on the console's, NTP-style over its WebSocket: the
// console sends a ping and notes when (pingSent); the phone answers at once
// with its own performance.now() at receipt; the console notes when the
// answer came (pongReceived). Each answer brackets a reading of the phone's
// clock, and ClockFit turns the brackets into an offset, a drift and an error
// bound, led by the exchanges with the shortest round trips.
//
// Units: console times are ticks of 0.1 ms modulo 2^32 (MillisClock::nowTicks);
// phone times are the phone's milliseconds as performance.now() gives them
// (fractional). Error bounds are console ticks.
//
// The estimator decides when to ping: kBurst pings close together when a
// question opens (burst), then one every activeEvery while a question runs
// (setActive) and one every calmEvery between questions, which is also what
// keeps the phone's radio awake. A phone whose clock jumped (it slept, its
// page reloaded) is caught by the fit and followed from its next answer.
class ClockSync {
 public:
  struct Config {
    ClockFit::Config fit;
    std::uint32_t calmEveryTicks = 2500;   // 250 ms between questions
    std::uint32_t activeEveryTicks = 300;  // 30 ms while a question runs
    std::uint32_t burstCount = 8;
    std::uint32_t burstEveryTicks = 150;  // 15 ms apart
    // Answers slower than this give no sample (their bracket says nothing a
    // faster one would not); they still count as heard from the phone.
    std::uint32_t maxRoundTripTicks = 5000;
    // Pings still waiting for an answer beyond this many are forgotten.
    std::size_t maxOutstanding = 16;
  };
  // Phones: performance.now() at 0.1 ms (Chrome coarsens it to 100 us), tens
  // of ppm of drift with 200 ppm allowed, the rate measured over 20 s of
  // a minute's samples.
  static Config defaultConfig();

  struct Mapped {
    std::uint32_t consoleTicks = 0;
    std::uint32_t errorTicks = 0;  // the moment lies within consoleTicks ± errorTicks
  };
  enum class Pong {
    Sample,     // a new sample for the fit
    Restarted,  // a new sample that showed the phone's clock had jumped
    TooSlow,    // answered, but too late to say anything about the clock
    Unknown,    // no such ping is waiting: ignored
  };

  explicit ClockSync(const Config& config = defaultConfig());

  // --- Pings ---
  bool pingDue(std::uint32_t nowTicks) const;
  // The console tick at which the next ping is due.
  std::uint32_t nextPingAt() const { return next_; }
  // The server sends a ping now; returns the id the phone must echo (never 0).
  std::uint32_t pingSent(std::uint32_t nowTicks);
  // The phone's answer to ping id: its clock read phoneMs at receipt.
  Pong pongReceived(std::uint32_t id, double phoneMs, std::uint32_t nowTicks);
  // One exchange timed by a server that keeps its own pings: sent before the
  // phone read phoneMs, received after (console ticks). Never Unknown.
  Pong sample(std::uint32_t sentTicks, double phoneMs, std::uint32_t receivedTicks);
  // A question opens: burstCount pings, the first at once.
  void burst(std::uint32_t nowTicks);
  // One ping at once, out of turn; the pace goes on from it.
  void probe() { dueNow_ = true; }
  // A question runs (faster pings) or not.
  void setActive(bool active);
  bool active() const { return active_; }

  // --- The mapping ---
  // The console moment of a phone reading; empty until the first sample.
  std::optional<Mapped> toConsole(double phoneMs) const;
  bool synced() const { return fit_.size() > 0; }
  // The error bound of the mapping at the newest sample: this phone's
  // measured error, what its presses will carry (more for touches farther
  // from the newest sample). Empty until the first sample.
  std::optional<std::uint32_t> errorTicks() const;
  // Round trip of the last answered ping, ticks; empty before the first.
  std::optional<std::uint32_t> lastRoundTripTicks() const { return lastRtt_; }
  std::uint64_t restarts() const { return restarts_; }
  const ClockFit& fit() const { return fit_; }
  // The phone's page started afresh: forget its clock and its pings.
  void reset();

 private:
  struct Outstanding {
    std::uint32_t id;
    std::uint32_t sent;
  };
  void schedule(std::uint32_t fromTicks);

  Config config_;
  ClockFit fit_;
  TickUnwrap console_;
  std::vector<Outstanding> outstanding_;
  std::uint32_t nextId_ = 1;
  std::uint32_t next_ = 0;
  std::uint32_t lastPing_ = 0;
  bool dueNow_ = true;
  std::uint32_t burstLeft_ = 0;
  bool active_ = false;
  std::optional<std::uint32_t> lastRtt_;
  std::uint64_t restarts_ = 0;
};

}  // namespace buzz
