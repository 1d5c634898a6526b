#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "ClientSession.h"
#include "FrameReader.h"

namespace buzznet {

class PressSink;

// When each phone is pinged for its clock sync (doc/lan-protocol.md, "A
// phone"), and the samples its pongs give the sink: a burst when it joins
// and when a question starts, faster while a question runs, and the others
// asked soon after a press, so the press's collection window closes sooner.
// A pong after kPongTooLateUs gives no sample. Runs on the UI thread.
class PingScheduler {
 public:
  using Clock = std::function<std::int64_t()>;  // microseconds, the server's
  static constexpr std::int64_t kPongTooLateUs = 5'000'000;

  // sink must outlive the scheduler.
  PingScheduler(PressSink& sink, Clock clock);

  // c has just joined or come back: a burst of pings, starting now.
  void joined(ClientSession& c);
  // A question starts: every phone gets a burst for fresh samples.
  void questionStarts() { burstDue_ = true; }
  // from pressed at t (µs): the other phones among clients are pinged soon.
  void pressed(const ClientSession& from,
               const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients, std::int64_t t);
  // c answered ping m.number: the clock sample goes to the sink when in time.
  void pong(ClientSession& c, const ClientMessage& m);
  // Sends the pings due at t (µs) to the open phones among clients; idle: no
  // question runs, the slower pace.
  void send(const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients, std::int64_t t,
            bool idle);

 private:
  PressSink& sink_;
  Clock clock_;
  bool burstDue_ = false;
};

}  // namespace buzznet
