#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/BytePort.h"

namespace buzz {

// Opens serial ports by name for the link, at start and again after the device
// came back. The platform decides what a name means ("COM1", "/dev/ttyUSB0").
class PortOpener {
 public:
  virtual ~PortOpener() = default;

  // A configured port at the given baud rate (8N1, no flow control), opened
  // exclusively; null when the device is absent or in use. Never throws.
  virtual std::unique_ptr<BytePort> open(const std::string& name, std::uint32_t baud) = 0;
};

}  // namespace buzz
