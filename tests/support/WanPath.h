#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace buzz::testing {

// The delays of a home link between a phone and the console (or its relay),
// for the WAN tests and benches: these machines have no netem.
//
// Each message (a TCP write) takes the way's least delay plus jitter drawn
// from an exponential of mean jitterMs / 2, at most 3 * jitterMs. A stream
// keeps its order: a message never arrives before the one sent ahead of it
// in the same direction. A lost segment (lossShare of the messages) is
// retransmitted after TCP's timeout, stallMinMs to stallMaxMs later, and
// everything sent behind it waits for it. A satellite link adds spikeMinMs to
// spikeMaxMs to every message sent in the spikeLengthMs after each
// spikeEveryMs (its hand-over from one satellite to the next); a mobile link
// stalls now and then, both ways, burstMinMs to burstMaxMs (a hand-over, the
// radio's scheduler). Deterministic for a seed.
struct WanProfile {
  std::string name;
  double upMs = 0;    // least delay, phone to console
  double downMs = 0;  // console to phone
  double jitterMs = 0;
  double lossShare = 0;
  double stallMinMs = 200;
  double stallMaxMs = 350;
  double spikeEveryMs = 0;  // 0: no spikes
  double spikeLengthMs = 0;
  double spikeMinMs = 0;
  double spikeMaxMs = 0;
  double burstsPerSecond = 0;
  double burstMinMs = 0;
  double burstMaxMs = 0;

  // An even path of the given round trip (least delays) and jitter.
  static WanProfile even(const std::string& name, double rttMs, double jitterMs) {
    WanProfile p;
    p.name = name;
    p.upMs = p.downMs = rttMs / 2;
    p.jitterMs = jitterMs;
    return p;
  }
  // The profiles the WAN bench plays, by name: rtt40, rtt120, rtt250, loss,
  // satellite, lte.
  static std::vector<WanProfile> all() {
    std::vector<WanProfile> v{even("rtt40", 40, 10), even("rtt120", 120, 20),
                              even("rtt250", 250, 40)};
    WanProfile loss = even("loss", 120, 20);
    loss.lossShare = 0.01;
    v.push_back(loss);
    // A low-orbit satellite dish: 25 ms each way, a spike every 15 s.
    WanProfile sat = even("satellite", 50, 10);
    sat.spikeEveryMs = 15'000;
    sat.spikeLengthMs = 1'500;
    sat.spikeMinMs = 75;
    sat.spikeMaxMs = 140;
    v.push_back(sat);
    // 4G: the way up slower than down, a wider jitter, and stalls.
    WanProfile lte;
    lte.name = "lte";
    lte.upMs = 38;
    lte.downMs = 30;
    lte.jitterMs = 25;
    lte.burstsPerSecond = 0.05;
    lte.burstMinMs = 100;
    lte.burstMaxMs = 300;
    v.push_back(lte);
    return v;
  }
  static std::optional<WanProfile> named(const std::string& name) {
    for (const WanProfile& p : all()) {
      if (p.name == name) return p;
    }
    return std::nullopt;
  }
};

// One connection's two ways on a WanProfile. Times in ms of any clock that
// only goes forward; calls come in roughly increasing t.
class WanPath {
 public:
  WanPath(const WanProfile& profile, std::uint64_t seed) : p_(profile), rng_(seed), spikePhase_(0) {
    std::uniform_real_distribution<double> phase(0, std::max(p_.spikeEveryMs, 1.0));
    spikePhase_ = phase(rng_);
  }

  // A message the phone writes at t reaches the console at the returned time.
  double up(double t) { return deliver(t, p_.upMs, lastUp_); }
  // A message the console writes at t reaches the phone at the returned time.
  double down(double t) { return deliver(t, p_.downMs, lastDown_); }

 private:
  double deliver(double t, double least, double& last) {
    double delay = least + jitter();
    if (p_.spikeEveryMs > 0) {
      const double into = std::fmod(t + spikePhase_, p_.spikeEveryMs);
      if (into < p_.spikeLengthMs) delay += spikeSize(t + spikePhase_ - into);
    }
    std::uniform_real_distribution<double> u(0, 1);
    if (p_.lossShare > 0 && u(rng_) < p_.lossShare) {
      std::uniform_real_distribution<double> rto(p_.stallMinMs, p_.stallMaxMs);
      delay += rto(rng_);
    }
    const double at = std::max(afterBursts(t + delay), last);
    last = at;
    return at;
  }
  double jitter() {
    if (p_.jitterMs <= 0) return 0;
    std::exponential_distribution<double> e(2.0 / p_.jitterMs);
    return std::min(e(rng_), 3 * p_.jitterMs);
  }
  // The spike that starts at `start` (ms): its size, the same for every
  // message in it.
  double spikeSize(double start) {
    if (start != spikeStart_) {
      spikeStart_ = start;
      std::uniform_real_distribution<double> s(p_.spikeMinMs, p_.spikeMaxMs);
      spike_ = s(rng_);
    }
    return spike_;
  }
  // t, or the end of the burst t falls in (bursts drawn ahead as time goes).
  double afterBursts(double t) {
    if (p_.burstsPerSecond <= 0) return t;
    if (burstsUntil_ == 0) burstsUntil_ = t;
    std::exponential_distribution<double> gap(p_.burstsPerSecond / 1000.0);
    std::uniform_real_distribution<double> len(p_.burstMinMs, p_.burstMaxMs);
    while (burstsUntil_ < t + 10'000) {
      const double start = burstsUntil_ + gap(rng_);
      const double end = start + len(rng_);
      bursts_.push_back({start, end});
      burstsUntil_ = end;
    }
    while (!bursts_.empty() && bursts_.front().second < t - 60'000) bursts_.erase(bursts_.begin());
    for (const auto& [start, end] : bursts_) {
      if (t >= start && t < end) return end;
    }
    return t;
  }

  WanProfile p_;
  std::mt19937_64 rng_;
  double spikePhase_;
  double spikeStart_ = -1;
  double spike_ = 0;
  double lastUp_ = 0;
  double lastDown_ = 0;
  double burstsUntil_ = 0;
  std::vector<std::pair<double, double>> bursts_;
};

}  // namespace buzz::testing
