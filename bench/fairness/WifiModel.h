#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace fairness {

// Delays of venue Wi-Fi on one phone's link, in milliseconds.
//
// Each message draws its own air time: most take a few ms, some wait for
// link-layer retries. Besides, the link stalls now and then (interference, a
// channel scan, a crowded access point): stalls come at random moments,
// stallsPerSecond on average, and last between stallMinMs and stallMaxMs;
// whatever either side sends during one waits for its end. Together that is a
// median of about 3 ms, a p90 of about 20 ms and a p99 of about 250 ms per
// message (main() prints what it measures).
//
// On top of that, power save: a phone that has neither sent nor received for
// dozeAfterMs sleeps between beacons; a message to it waits in the access
// point for the next beacon, and a message from it pays the wake-up.
// Delivery keeps the order of a TCP stream: a message never overtakes the
// one sent before it in the same direction.
struct WifiModel {
  double fastShare = 0.90;  // lognormal around fastMedianMs
  double fastMedianMs = 2.6;
  double fastSigma = 0.45;
  // The rest: retries, log-uniform between retryMinMs and retryMaxMs.
  double retryMinMs = 8;
  double retryMaxMs = 90;
  double stallsPerSecond = 0.07;
  double stallMinMs = 100;
  double stallMaxMs = 800;
  double dozeAfterMs = 200;
  double beaconMs = 102.4;
  double wakeMinMs = 1;
  double wakeMaxMs = 5;

  // One message's air time, without stalls and power save.
  double airTime(std::mt19937_64& rng) const;

  // A plainer link, as a proxy that measured the console from outside played
  // it: each message lognormal with a median of 3 ms and a p90 of 20 ms, 1 %
  // of them 100 to 300 ms instead; no stalls, no power save.
  static WifiModel lognormal();
};

// One phone's connection: both directions, the shared radio and its stalls.
class WifiLink {
 public:
  WifiLink(const WifiModel& model, std::uint64_t seed);

  // A message the console sends at t (ms, simulation time) reaches the phone
  // at the returned time. Calls come in roughly increasing t.
  double down(double t);
  // A message the phone sends at t reaches the console at the returned time.
  double up(double t);

 private:
  bool dozing(double t) const { return t - lastActive_ > model_.dozeAfterMs; }
  // t, or the end of the stall t falls in.
  double afterStall(double t);

  const WifiModel& model_;
  std::mt19937_64 rng_;
  double beaconPhase_;
  std::deque<std::pair<double, double>> stalls_;  // [start, end), in order
  double stallsUntil_ = 0;                        // stalls are drawn up to here
  double lastDown_ = 0;                           // arrival of the last message each way
  double lastUp_ = 0;
  double lastActive_ = 0;  // the phone's radio last sent or received
};

}  // namespace fairness
