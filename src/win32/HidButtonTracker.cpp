#include "HidButtonTracker.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kBtnJoystick = 0x120;
constexpr std::uint16_t kBtnGamepad = 0x130;
constexpr std::uint16_t kBtnTriggerHappy = 0x2c0;
// The kernel stops numbering from BTN_TRIGGER_HAPPY at BTN_TRIGGER_HAPPY40.
constexpr std::uint16_t kBtnTriggerHappyLast = 0x2e7;

}  // namespace

std::uint16_t HidButtonTracker::linuxCode(std::uint16_t usage, bool gamepad) {
  if (usage == 0) return 0;
  const unsigned index = usage - 1u;  // the kernel counts from 0
  const unsigned block = gamepad ? 15u : 16u;
  if (index < block)
    return static_cast<std::uint16_t>((gamepad ? kBtnGamepad : kBtnJoystick) + index);
  const unsigned happy = kBtnTriggerHappy + (index - block);
  return happy <= kBtnTriggerHappyLast ? static_cast<std::uint16_t>(happy) : 0;
}

std::vector<HidButtonTracker::Change> HidButtonTracker::update(
    const std::vector<std::uint16_t>& downUsages) {
  std::vector<std::uint16_t> now;
  now.reserve(downUsages.size());
  for (std::uint16_t usage : downUsages) {
    const std::uint16_t code = linuxCode(usage, gamepad_);
    if (code != 0) now.push_back(code);
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());

  std::vector<Change> changes;
  std::vector<std::uint16_t> released;
  std::set_difference(down_.begin(), down_.end(), now.begin(), now.end(),
                      std::back_inserter(released));
  for (std::uint16_t code : released) changes.push_back(Change{code, false});
  std::vector<std::uint16_t> pressed;
  std::set_difference(now.begin(), now.end(), down_.begin(), down_.end(),
                      std::back_inserter(pressed));
  for (std::uint16_t code : pressed) changes.push_back(Change{code, true});
  down_ = std::move(now);
  return changes;
}
