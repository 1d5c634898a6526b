#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/BytePort.h"

// A serial port for the link through plain Win32 calls: 8N1 at the given
// rate, no flow control, DTR on, RTS off. Reads never block in the driver
// (COMMTIMEOUTS {MAXDWORD, 0, 0}): pending() takes in what has arrived, and
// read() polls in 1 ms steps up to its wait, so the 10 ms poll never stalls.
//
// The port counts as lost once a read, a write or ClearCommError fails (an
// unplugged USB adapter fails them all); a lost port stays lost, and the
// link opens the name afresh. Not thread-safe: the UI thread owns it.
class Win32SerialPort : public buzz::BytePort {
 public:
  // Opens the device (a path such as \\.\COM3) exclusively and sets the
  // line; null when the device is absent, in use or refuses the settings.
  static std::unique_ptr<Win32SerialPort> open(const std::wstring& device, std::uint32_t baud);
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  bool write(const std::uint8_t* data, std::size_t n) override;
  std::size_t read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) override;
  std::size_t pending() override;
  bool lost() const override { return lost_; }

 private:
  explicit Win32SerialPort(void* handle) : handle_(handle) {}
  // Moves what the driver holds into inbox_; false once the port is lost.
  bool drain();
  void markLost();

  void* handle_;                     // HANDLE; closed in the destructor
  std::vector<std::uint8_t> inbox_;  // arrived, not yet read
  bool lost_ = false;
};
