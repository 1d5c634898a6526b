#include "Win32SerialPort.h"

#include <windows.h>

#include <algorithm>

namespace {

// A box report is 6 bytes; one poll rarely sees more than a few.
constexpr DWORD kChunk = 256;
// Output to the box is a few bytes at a time; allow this long per call.
constexpr DWORD kWriteTimeoutMs = 5000;

}  // namespace

std::unique_ptr<Win32SerialPort> Win32SerialPort::open(const std::wstring& device,
                                                       std::uint32_t baud) {
  // No sharing: a second opener gets ERROR_ACCESS_DENIED, as with QSerialPort.
  HANDLE h = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<Win32SerialPort> port(new Win32SerialPort(h));

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(h, &dcb)) return nullptr;
  dcb.BaudRate = baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  if (!SetCommState(h, &dcb)) return nullptr;

  // ReadFile returns at once with whatever has arrived; writes may wait.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
  if (!SetCommTimeouts(h, &timeouts)) return nullptr;
  PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return port;
}

Win32SerialPort::~Win32SerialPort() {
  CloseHandle(static_cast<HANDLE>(handle_));
}

bool Win32SerialPort::write(const std::uint8_t* data, std::size_t n) {
  if (lost_) return false;
  DWORD put = 0;
  if (!WriteFile(static_cast<HANDLE>(handle_), data, static_cast<DWORD>(n), &put, nullptr)) {
    markLost();
    return false;
  }
  return put == n;
}

std::size_t Win32SerialPort::read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) {
  const ULONGLONG deadline = GetTickCount64() + waitMs;
  while (drain() && inbox_.size() < n && GetTickCount64() < deadline) Sleep(1);
  if (lost_) return 0;
  const std::size_t take = std::min(n, inbox_.size());
  std::copy_n(inbox_.begin(), take, buf);
  inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(take));
  return take;
}

std::size_t Win32SerialPort::pending() {
  return drain() ? inbox_.size() : 0;
}

bool Win32SerialPort::drain() {
  if (lost_) return false;
  const auto h = static_cast<HANDLE>(handle_);
  // Clears a line error (framing, overrun), which would stop reads otherwise.
  DWORD errors = 0;
  if (!ClearCommError(h, &errors, nullptr)) {
    markLost();
    return false;
  }
  std::uint8_t chunk[kChunk];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, kChunk, &got, nullptr)) {
      markLost();
      return false;
    }
    inbox_.insert(inbox_.end(), chunk, chunk + got);
    if (got < kChunk) return true;
  }
}

void Win32SerialPort::markLost() {
  lost_ = true;
  inbox_.clear();
}
