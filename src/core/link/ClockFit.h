#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace buzz {

// Maps a remote clock (the box's, a phone's) onto the console's clock from
// exchanges that bracket one reading of the remote clock between two readings
// of the console's: the console asks at `sent`, the remote reads its clock,
// the answer is back at `received`. The reading happened between the two, so
// every exchange bounds the mapping hard, however long each way took and
// however lopsided; the fit intersects those bounds, so the exchanges with the
// shortest round trips decide.
//
// Units: both time lines in ticks of 0.1 ms and unwrapped (the callers undo
// the 2^32 wraps): console ticks as int64, remote ticks as double (a phone's
// milliseconds times 10). The remote clock may run at a rate that differs from
// the console's by up to maxDriftPpm; once the samples span minRateSpan the
// rate is measured from the best old and the best new exchange, and each
// sample's bound widens with its distance from the moment mapped by the rate's
// remaining uncertainty.
//
// Over a long path (phones at home, 60 to 250 ms of round trip) the hard
// bounds are half a round trip wide. With symmetricSlackTicks set, estimates
// assume the least delay is the same each way within that slack: every
// bracket is narrowed on both sides by half the narrowest round trip of the
// fit, less the slack, so the narrowest exchange pins the moment within
// ±slack and jitter above the least delay no longer widens it. Where that
// assumption is contradicted (the narrowed brackets do not meet), the
// estimate falls back to the hard bounds. A jump is judged on hard bounds only.
//
// A sample that no mapping consistent with the earlier ones could have
// produced means the remote clock jumped (a phone woke and its clock had
// stopped, a page reloaded, a box restarted its clock): the fit forgets every
// earlier sample and starts again from that one.
class ClockFit {
 public:
  struct Config {
    // Bound on the rate difference between the two clocks, parts per million.
    double maxDriftPpm = 200;
    // The remote clock's granularity in remote ticks: a reading of R means a
    // moment in [R, R + remoteResolution).
    double remoteResolution = 1;
    // Samples received this many console ticks before the newest are dropped.
    std::int64_t historyTicks = 120 * 10'000;
    // At most this many samples; beyond it the older ones thin out: of the
    // two closest together in time, the wider goes.
    std::size_t maxSamples = 64;
    // The newest samples are kept whatever their width.
    std::size_t keepNewest = 8;
    // The rate is measured only over at least this many console ticks.
    std::int64_t minRateSpanTicks = 20 * 10'000;
    // Negative: hard bounds only (the box). Otherwise the paths' allowed
    // asymmetry plus the jitter the narrowest exchange may still hold, ticks.
    double symmetricSlackTicks = -1;
    // The narrowing starts once the fit holds this many samples.
    std::size_t symmetricMinSamples = 4;
  };
  struct Estimate {
    double console = 0;  // console ticks, unwrapped
    double error = 0;    // ticks: the moment lies within console ± error
  };
  enum class Added {
    Kept,       // the sample joined the fit
    Restarted,  // it contradicted the earlier ones: the fit starts from it
    Rejected,   // received before sent: not an exchange
  };

  explicit ClockFit(const Config& config);

  Added add(std::int64_t sent, double remote, std::int64_t received);
  // The console moment of a remote reading; empty before the first sample.
  std::optional<Estimate> at(double remote) const;
  void clear();

  std::size_t size() const { return samples_.size(); }
  // Remote reading of the newest sample; 0 when there is none.
  // How far each bracket is narrowed on either side for estimates (0 with
  // hard bounds only), console ticks.
  double narrowing() const;
  double newestRemote() const { return samples_.empty() ? 0 : samples_.back().remote; }
  // Console tick at which the newest sample came back; 0 when there is none.
  std::int64_t newestReceived() const { return samples_.empty() ? 0 : samples_.back().hi; }
  // Console ticks per remote tick, minus one, in ppm (negative when the
  // remote clock runs fast), and the bound on that figure's error
  // (maxDriftPpm until the rate was measured).
  double driftPpm() const { return rate_ * 1e6; }
  double driftUncertaintyPpm() const { return rateSlack_ * 1e6; }
  bool rateMeasured() const { return rateMeasured_; }
  const Config& config() const { return config_; }

 private:
  struct Sample {
    double remote;
    double lo;  // console ticks: earliest the reading can have been
    double hi;  // latest
  };
  // [lo, hi] of the console moment of remote by every sample, or empty when
  // they disagree.
  bool bounds(double remote, double narrow, double& lo, double& hi) const;
  void prune();
  void measureRate();

  Config config_;
  std::deque<Sample> samples_;
  double rate_ = 0;       // console ticks per remote tick, minus 1
  double rateSlack_ = 0;  // bound on rate_'s error, as a fraction
  bool rateMeasured_ = false;
};

}  // namespace buzz
