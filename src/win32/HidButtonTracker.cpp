/*
 * Turns successive lists of held HID buttons into press and release changes. Each usage is mapped
 * by linuxCode, then update compares the sorted codes with those kept in down_ from the previous
 * report, which the new ones replace.
 */
#include "HidButtonTracker.h"

#include <algorithm>

#include "input/InputEvent.h"

using namespace buzz::input;

std::uint16_t HidButtonTracker::linuxCode(std::uint16_t usage, Layout layout) {
  if (usage == 0) return 0;
  const unsigned index = usage - 1u;  // the kernel counts from 0
  // Stays 0 for Buzz, so each of its usages falls through to the trigger-happy range. For a
  // joystick, usage 16 has index 15 and is the last in its block; usage 17 gives
  // kBtnTriggerHappy1.
  unsigned block = 0;                 // how many come before BTN_TRIGGER_HAPPY1
  std::uint16_t first = kBtnTriggerHappy1;
  if (layout == Layout::Joystick) {
    block = 16;
    first = kBtnJoystick;
  } else if (layout == Layout::Gamepad) {
    block = 15;
    first = kBtnGamepad;
  }
  if (index < block) return static_cast<std::uint16_t>(first + index);
  const unsigned happy = kBtnTriggerHappy1 + (index - block);
  return happy <= kBtnTriggerHappy40 ? static_cast<std::uint16_t>(happy) : 0;
}

std::vector<HidButtonTracker::Change> HidButtonTracker::update(
    const std::vector<std::uint16_t>& downUsages) {
  std::vector<std::uint16_t> now;
  now.reserve(downUsages.size());
  for (std::uint16_t usage : downUsages) {
    const std::uint16_t code = linuxCode(usage, layout_);
    if (code != 0) now.push_back(code);
  }
  // set_difference needs both ranges sorted, and without duplicates a button listed twice yields
  // one press.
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
