#pragma once

#include <cstdint>

namespace buzz {

// One report item of an input device, in the core's own terms. type, code
// and value keep the numbers of the Linux input protocol (the codes below),
// which Windows' implementation uses too, so a recorded stream reads the same
// everywhere.
struct InputEvent {
  std::uint16_t type = 0;
  std::uint16_t code = 0;
  std::int32_t value = 0;  // keys: 1 down, 0 up, 2 auto-repeat
  // When the system received the report: microseconds of the device clock,
  // the same clock as InputDeviceList::nowUs() (CLOCK_MONOTONIC on Linux).
  std::int64_t timeUs = 0;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

namespace input {

// Event types.
constexpr std::uint16_t kSyn = 0x00;
constexpr std::uint16_t kKey = 0x01;
// kSyn codes: the end of one report; the system lost reports and the device's
// state must be read afresh (every key is then up until a new report).
constexpr std::uint16_t kSynReport = 0;
constexpr std::uint16_t kSynDropped = 3;

// Button codes of kKey. Gamepads, joysticks and arcade encoders report codes
// from kBtnMisc up to kBtnDigi; extra buttons of joysticks and the Buzz!
// handsets use kBtnTriggerHappy1 and above. A mouse's buttons lie between
// (kBtnMouse up to kBtnJoystick) and are no team's button.
constexpr std::uint16_t kBtnMisc = 0x100;
constexpr std::uint16_t kBtnMouse = 0x110;
constexpr std::uint16_t kBtnJoystick = 0x120;  // BTN_TRIGGER
constexpr std::uint16_t kBtnGamepad = 0x130;   // BTN_SOUTH
constexpr std::uint16_t kBtnDigi = 0x140;      // first code past the buttons above
constexpr std::uint16_t kBtnTriggerHappy1 = 0x2c0;
constexpr std::uint16_t kBtnTriggerHappy40 = 0x2e7;

// True for a code that counts as a button: a keyboard's keys and a mouse's
// buttons do not.
constexpr bool isButtonCode(std::uint16_t code) {
  return (code >= kBtnMisc && code < kBtnMouse) || (code >= kBtnJoystick && code < kBtnDigi) ||
         (code >= kBtnTriggerHappy1 && code <= kBtnTriggerHappy40);
}

}  // namespace input

}  // namespace buzz
