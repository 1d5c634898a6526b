#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "link/ClockFit.h"
#include "link/TickUnwrap.h"

namespace buzz {

// One phone's clock on the console's, NTP-style over its WebSocket: the
// server sends a ping and notes when; the phone answers at once with its own
// performance.now() at receipt; the server notes when the answer came and
// hands the exchange over (sample). Each answer brackets a reading of the
// phone's clock, and ClockFit turns the brackets into an offset, a drift and
// an error bound, led by the exchanges with the shortest round trips.
//
// Units: console times are ticks of 0.1 ms modulo 2^32 (MillisClock::nowTicks);
// phone times are the phone's milliseconds as performance.now() gives them
// (fractional). Error bounds are console ticks.
//
// When to ping is the server's business (it keeps the pings and their
// times); this only reads the exchanges. A phone whose clock jumped (it
// slept, its page reloaded) is caught by the fit and followed from its next
// answer.
//
// Over a long path (a phone at home) the fit assumes the two directions'
// least delays equal within 10 ms (ClockFit::Config::symmetricSlackTicks):
// without it the bound would be half the round trip, and presses of phones
// 250 ms away could never be told apart closer than that.
//
// From the same exchanges it measures how long the phone's messages take to
// reach the console (the one-way delay up: the answer's arrival less the
// earliest moment its reading can have been), which sets how long the other
// phones' presses wait for this one's (delayBoundTicks).
class ClockSync {
 public:
  struct Config {
    ClockFit::Config fit;
    // Answers slower than this give no sample (their bracket says nothing a
    // faster one would not); they still count as heard from the phone.
    std::uint32_t maxRoundTripTicks = 5000;
    // The one-way delays up of this many recent exchanges are kept...
    std::size_t delayWindow = 40;
    // ...and this share of them lies within delayBoundTicks (before the
    // error bound is added).
    double delayQuantile = 0.95;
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
    Unknown,    // no such phone (NetworkSource): ignored
  };

  explicit ClockSync(const Config& config = defaultConfig());

  // One exchange: the ping was sent before the phone read phoneMs and its
  // answer received after (console ticks). Never Unknown.
  Pong sample(std::uint32_t sentTicks, double phoneMs, std::uint32_t receivedTicks);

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
  // How long after a touch this phone's press may still be on its way, in
  // console ticks: the delayQuantile of its recent one-way delays up, plus
  // the error bound its presses carry. Empty until the first sample.
  std::optional<std::uint32_t> delayBoundTicks() const;
  std::uint64_t restarts() const { return restarts_; }
  const ClockFit& fit() const { return fit_; }
  // The phone's page started afresh: forget its clock.
  void reset();

 private:
  Config config_;
  ClockFit fit_;
  TickUnwrap console_;
  std::optional<std::uint32_t> lastRtt_;
  std::deque<std::uint32_t> upDelays_;  // ticks, oldest first
  std::uint64_t restarts_ = 0;
};

}  // namespace buzz
