#pragma once

#include <cstdint>
#include <vector>

// The buttons of one HID device, followed report by report. Raw Input hands
// out whole reports; HidP_GetUsages gives the button usages (1-based, the
// HID Button page) that one report holds down. The tracker turns them into
// key changes with the codes Linux's input layer gives the same buttons, so
// a device's button is the same code on both systems (a Buzz! handset's red
// button, an encoder's button 1).
//
// Not thread-safe; one per device.
class HidButtonTracker {
 public:
  struct Change {
    std::uint16_t code = 0;  // the Linux key code (BTN_TRIGGER = 0x120 ...)
    bool down = false;       // true: pressed; false: released
    bool operator==(const Change&) const = default;
  };

  // How Linux numbers a device's buttons.
  enum class Layout {
    Joystick,  // from BTN_JOYSTICK (Generic Desktop usage 4: encoders, joysticks)
    Gamepad,   // from BTN_GAMEPAD (usage 5)
    Buzz,      // a Buzz! receiver: its 20 buttons from BTN_TRIGGER_HAPPY1, five per handset
  };

  explicit HidButtonTracker(Layout layout) : layout_(layout) {}

  // One report's usages held down, in any order, duplicates allowed; usage 0
  // is no button and is ignored. Returns what changed since the last report:
  // releases first, then presses, each in code order. A report that holds no
  // button state (another report ID) must not be passed: it is not a release.
  std::vector<Change> update(const std::vector<std::uint16_t>& downUsages);

  // Clears what is held, as after the device was lost; the next report's
  // buttons count as new presses.
  void forget() { down_.clear(); }

  // The Linux code of a HID button usage (1-based): a joystick's first 16
  // from BTN_JOYSTICK, a game pad's first 15 from BTN_GAMEPAD, the rest from
  // BTN_TRIGGER_HAPPY1, as the kernel's HID input mapping does; a Buzz!
  // receiver's all from BTN_TRIGGER_HAPPY1, as the kernel's Sony driver maps
  // them. 0 for usage 0 and past BTN_TRIGGER_HAPPY40.
  static std::uint16_t linuxCode(std::uint16_t usage, Layout layout);

 private:
  Layout layout_;
  std::vector<std::uint16_t> down_;  // codes held, sorted
};
