#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/PortOpener.h"

// Opens the box's port on Windows by the name the quiz master chose: "COM1",
// "com12", or a device path as Windows reports it ("\\.\COM12").
class Win32PortOpener : public buzz::PortOpener {
 public:
  std::unique_ptr<buzz::BytePort> open(const std::string& name, std::uint32_t baud) override;

  // The device path CreateFileW takes for a name: "\\.\COMn" for a COM port
  // (needed from COM10 on, harmless below), any other name as it stands.
  static std::wstring devicePath(const std::string& name);
};
