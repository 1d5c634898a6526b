/*
 * Decides when each phone is pinged and turns its pongs into clock samples for the sink. joined,
 * pressed and questionStarts only move due times or set a flag; the pings leave in send, which has
 * to be called regularly. Each ping's send time waits in the session's pingsOut until its pong or
 * its expiry.
 */
#include "PingScheduler.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "PressSink.h"

namespace buzznet {

namespace {

constexpr std::int64_t kPingEveryUs = 250'000;
constexpr std::int64_t kPingInQuestionUs = 100'000;
constexpr std::int64_t kPingGapUs = 50'000;
constexpr std::int64_t kBurstGapUs = 40'000;
constexpr int kJoinBurst = 8;
constexpr int kQuestionBurst = 5;

}  // namespace

PingScheduler::PingScheduler(PressSink& sink, Clock clock)
    : sink_(sink), clock_(std::move(clock)) {}

void PingScheduler::joined(ClientSession& c) {
  c.burstLeft = kJoinBurst;
  c.nextPingUs = clock_();
}

void PingScheduler::pressed(const ClientSession& from,
                            const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients,
                            std::int64_t t) {
  // The others' next answers tell soonest whether they pressed earlier.
  for (const auto& [id, other] : clients) {
    if (other.get() == &from || !other->open() || other->role != ClientSession::Role::Phone)
      continue;
    // Only ever brings a ping forward, and keeps 50 ms from the last one. Last ping at 100 ms,
    // next due at 350, press at 120: the next moves to 150.
    other->nextPingUs = std::min(other->nextPingUs, std::max(t, other->lastPingUs + kPingGapUs));
  }
}

void PingScheduler::pong(ClientSession& c, const ClientMessage& m) {
  const auto it = c.pingsOut.find(m.number);
  if (it == c.pingsOut.end()) return;  // not ours, or answered already
  const std::int64_t t = clock_();
  const std::int64_t sent = it->second;
  c.pingsOut.erase(it);
  // The ping is already erased, so a late pong changes neither the round trip nor lastPongUs.
  if (t - sent > kPongTooLateUs) return;
  c.lastPongUs = t;
  c.lastRttMs = static_cast<double>(t - sent) / 1000.0;
  sink_.clockSample(c.id(), sent, m.phoneMs, t);
}

void PingScheduler::send(const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients,
                         std::int64_t t, bool idle) {
  const bool burst = burstDue_;
  burstDue_ = false;
  // Faster while a question runs: presses are compared on fresh samples.
  const std::int64_t every = idle ? kPingEveryUs : kPingInQuestionUs;
  for (const auto& [id, c] : clients) {
    if (!c->open() || c->role != ClientSession::Role::Phone) continue;
    if (burst) {
      // The larger count wins, so a question does not cut short a join burst with more than five
      // pings left.
      c->burstLeft = std::max(c->burstLeft, kQuestionBurst);
      c->nextPingUs = t;
    }
    if (t < c->nextPingUs) continue;
    // Forget pings that will never be answered in time.
    while (!c->pingsOut.empty() && t - c->pingsOut.begin()->second > kPongTooLateUs)
      c->pingsOut.erase(c->pingsOut.begin());
    const std::uint32_t pid = c->nextPingId++;
    QJsonObject ping{{"type", "ping"}, {"id", static_cast<qint64>(pid)}};
    if (c->lastRttMs >= 0) ping.insert("rtt", std::round(c->lastRttMs * 10) / 10);
    // Read afresh, as t is older by the time spent on the phones before this one, and that delay
    // would distort the sample.
    c->lastPingUs = clock_();
    c->pingsOut[pid] = c->lastPingUs;
    c->send(ping);
    // A join burst of 8 gives eight gaps of 40 ms before the normal pace returns.
    if (c->burstLeft > 0) {
      --c->burstLeft;
      c->nextPingUs = t + kBurstGapUs;
    } else {
      c->nextPingUs = t + every;
    }
  }
}

}  // namespace buzznet
