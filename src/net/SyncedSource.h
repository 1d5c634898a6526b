#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "PhoneButtons.h"
#include "ReleasedPresses.h"
#include "link/ButtonSource.h"
#include "net/NetworkSource.h"
#include "platform/MillisClock.h"

namespace buzznet {

// The LAN server's presses ordered by the phones' own times of touch: the
// server's sink in front of the core's NetworkSource, which syncs each
// phone's clock from the server's ping samples, holds presses for the
// collection window and hands them out in corrected order, ties as one
// event (see net/NetworkSource.h). Replaces ArrivalSource.
//
// Times: the server's microseconds must be of the console's clock
// (steady_clock for both in the program); they become console ticks as
// microseconds / 100, modulo 2^32.
class SyncedSource : public PhoneButtons {
 public:
  // clock is the console's and must outlive the source.
  explicit SyncedSource(buzz::MillisClock& clock);
  SyncedSource(buzz::MillisClock& clock, const buzz::NetworkSource::Config& config);

  buzz::NetworkSource& source() { return net_; }
  const buzz::NetworkSource& source() const { return net_; }
  // Each press as the network source lets it go or drops it, with the
  // server's phone: for the benchmarks, which compare it with the truth.
  using FateTap = std::function<void(PhoneId, const buzz::NetworkSource::PressFate&)>;
  void onFate(FateTap tap) { tap_ = std::move(tap); }

  // PressSink
  void phoneJoined(PhoneId phone, int button) override;
  void phoneLeft(PhoneId phone) override;
  void clockSample(PhoneId phone, std::int64_t sentUs, double phoneMs,
                   std::int64_t receivedUs) override;
  void press(const PhonePress& press) override;
  void phoneMayPress(PhoneId phone, bool may) override;
  // A press's fate is told once the merge of sources hands its event to the
  // engine (taken) or a stop drops it, not when the network source lets it go.
  std::vector<PressFate> takeFates() override;
  // The network source's longest hold, when above the hall's.
  std::optional<int> farHoldMs() const override;

  // ButtonSource: the network source's.
  buzz::SourceDescriptor descriptor() const override { return net_.descriptor(); }
  bool hasEvents() override { return net_.hasEvents(); }
  void drainInto(std::vector<buzz::SourcedEvent>& out) override { net_.drainInto(out); }
  bool stop() override { return net_.stop(); }
  bool restart(std::uint16_t& heldMask) override { return net_.restart(heldMask); }
  std::uint32_t holdTicks(std::uint32_t nowTicks) override { return net_.holdTicks(nowTicks); }
  void taken(const buzz::SourcedEvent& ev) override { released_.taken(ev, fates_); }
  void lost(const buzz::SourcedEvent& ev) override { released_.lost(ev, fates_); }

  static std::uint32_t ticks(std::int64_t us) { return static_cast<std::uint32_t>(us / 100); }

 private:
  void fated(const buzz::NetworkSource::PressFate& f);

  buzz::MillisClock& clock_;
  buzz::NetworkSource net_;
  std::map<PhoneId, buzz::NetworkSource::PhoneId> phones_;
  std::map<std::uint64_t, std::uint64_t> tags_;  // the source's press id -> the server's tag
  FateTap tap_;
  std::map<buzz::NetworkSource::PhoneId, PhoneId> servers_;  // the source's phone -> the server's
  ReleasedPresses released_;  // let go by the network source, not yet taken or lost
  std::vector<PressFate> fates_;
};

}  // namespace buzznet
