#pragma once

#include <cstdint>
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
class ClockSync {
 public:
  struct Config {
    ClockFit::Config fit;
    // Answers slower than this give no sample (their bracket says nothing a
    // faster one would not); they still count as heard from the phone.
    std::uint32_t maxRoundTripTicks = 5000;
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
  std::uint64_t restarts() const { return restarts_; }
  const ClockFit& fit() const { return fit_; }
  // The phone's page started afresh: forget its clock.
  void reset();

 private:
  Config config_;
  ClockFit fit_;
  TickUnwrap console_;
  std::optional<std::uint32_t> lastRtt_;
  std::uint64_t restarts_ = 0;
};

}  // namespace buzz
