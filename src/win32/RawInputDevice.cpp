/*
 * Queues a device's key changes in the shared feed until the next read empties it, so reports that
 * arrive between two reads keep their order and stamps.
 */
#include "RawInputDevice.h"

#include <utility>

void RawInputDevice::Feed::take(const std::vector<std::uint16_t>& downUsages, std::int64_t timeUs) {
  const std::vector<HidButtonTracker::Change> changes = tracker.update(downUsages);
  // A report that changes no button leaves the queue alone, without a lone kSynReport.
  if (changes.empty()) return;
  for (const HidButtonTracker::Change& c : changes)
    waiting.push_back(buzz::InputEvent{buzz::input::kKey, c.code, c.down ? 1 : 0, timeUs});
  // Every change of one report shares its stamp, as the kernel's do.
  waiting.push_back(buzz::InputEvent{buzz::input::kSyn, buzz::input::kSynReport, 0, timeUs});
}

RawInputDevice::RawInputDevice(std::string node, buzz::InputDeviceIdentity identity,
                               std::vector<std::uint16_t> buttons, std::shared_ptr<Feed> feed)
    : node_(std::move(node)),
      identity_(std::move(identity)),
      buttons_(std::move(buttons)),
      feed_(std::move(feed)) {}

buzz::InputDevice::ReadStatus RawInputDevice::read(std::vector<buzz::InputEvent>& out) {
  out.insert(out.end(), feed_->waiting.begin(), feed_->waiting.end());
  feed_->waiting.clear();
  // Changes queued before the unplugging still go out, together with Gone.
  return feed_->gone ? ReadStatus::Gone : ReadStatus::Ok;
}
