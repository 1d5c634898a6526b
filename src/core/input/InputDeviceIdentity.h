#pragma once

#include <cstdint>
#include <string>

namespace buzz {

// Who a device is, as far as it can tell: what a button mapping remembers it
// by across unplugging and restarts.
struct InputDeviceIdentity {
  std::uint16_t vendor = 0;   // USB vendor id
  std::uint16_t product = 0;  // USB product id
  std::string serial;         // the device's serial number; often empty
  // Where it is plugged in (Linux: the input device's phys, e.g.
  // "usb-0000:00:14.0-2/input0"): tells two devices of one model apart when
  // they have no serial.
  std::string physPath;
  std::string name;  // as the device names itself, UTF-8; for people only

  // The key a mapping is stored under: "vvvv:pppp:" (lower-case hex) and then
  // "s=" and the serial when it has one, else "p=" and the physical path.
  std::string key() const;
  // A Buzz! receiver: four handsets with a lamp and five buttons each.
  bool isBuzz() const { return vendor == 0x054c && (product == 0x0002 || product == 0x1000); }
  friend bool operator==(const InputDeviceIdentity&, const InputDeviceIdentity&) = default;
};

}  // namespace buzz
