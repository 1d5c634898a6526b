#pragma once

#include <cstdint>
#include <string>

namespace buzz {

// One device button given to a box button: the front end keeps these per
// device (InputDeviceIdentity::key) and hands them to InputDeviceSource.
struct ButtonBinding {
  std::string deviceKey;   // InputDeviceIdentity::key()
  std::uint16_t code = 0;  // the device's button code
  int button = 0;          // box button 1..12
  friend bool operator==(const ButtonBinding&, const ButtonBinding&) = default;
};

// A press that capture caught: which device, which button.
struct CapturedButton {
  std::string deviceKey;
  std::string deviceName;
  std::uint16_t code = 0;
};

}  // namespace buzz
