#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "link/PortOpener.h"

// Opens the box's port by the name the quiz master chose. On Windows names
// are used as they are ("COM1", "COM7"). Elsewhere "COMn" means the n-th
// built-in serial port (/dev/ttyS0 for "COM1"), and a device path such as
// /dev/ttyUSB0, /dev/ttyACM0 or a pseudo-terminal is used as it stands.
class QtPortOpener : public buzz::PortOpener {
 public:
  std::unique_ptr<buzz::BytePort> open(const std::string& name, std::uint32_t baud) override;

  // The device the name stands for on this platform.
  static QString deviceLocation(const std::string& name);
};
