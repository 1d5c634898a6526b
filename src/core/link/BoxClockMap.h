#pragma once

#include <cstdint>
#include <optional>

#include "link/ClockFit.h"
#include "link/TickUnwrap.h"

namespace buzz {

// The box's clock on the console's: from answers to the box's time command
// ("t"), each bracketed by console ticks read before the command went out and
// after the reply came in, it maps the 0.1 ms stamps of the box's press
// reports onto console ticks, offset and rate, across the 2^32 wraps of both
// clocks. All times are ticks of 0.1 ms, modulo 2^32.
//
// It also keeps the refresh schedule: a sample is due at once when there is
// none, every kRefreshEarlyTicks until the rate is measured, then every
// kRefreshTicks; after a time command that got no answer, not again for
// kRetryTicks, so a silent box cannot stall the poll again and again. When a
// refresh may run is the caller's decision (Link).
class BoxClockMap {
 public:
  static constexpr std::uint32_t kRefreshEarlyTicks = 20'000;  // 2 s
  static constexpr std::uint32_t kRefreshTicks = 150'000;      // 15 s
  static constexpr std::uint32_t kRetryTicks = 100'000;        // 10 s

  // A box's crystal keeps tens of ppm, an RC oscillator a few per cent: up to
  // 3 % is allowed. The rate is measured over at least 10 s, from 30 minutes
  // of samples.
  static ClockFit::Config defaultFit();

  struct Mapped {
    std::uint32_t consoleTicks = 0;
    std::uint32_t errorTicks = 0;  // the moment lies within consoleTicks ± errorTicks
  };

  explicit BoxClockMap(const ClockFit::Config& fit = defaultFit());

  // One answer of the time command: the box read boxTicks between the console
  // readings before and after (after not earlier than before).
  ClockFit::Added addSample(std::uint32_t before, std::uint32_t boxTicks, std::uint32_t after);
  // A stamp of the box on the console's clock; empty before the first sample.
  // The stamp must lie within about 2.5 days of the newest sample.
  std::optional<Mapped> toConsole(std::uint32_t boxTicks) const;
  bool valid() const { return fit_.size() > 0; }

  bool refreshDue(std::uint32_t nowTicks) const;
  void refreshFailed(std::uint32_t nowTicks);
  void clear();

  const ClockFit& fit() const { return fit_; }

 private:
  ClockFit fit_;
  TickUnwrap console_;
  TickUnwrap box_;
  std::uint32_t lastSample_ = 0;
  std::optional<std::uint32_t> failedAt_;
};

}  // namespace buzz
