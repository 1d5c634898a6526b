#include "Win32PortOpener.h"

#include "Win32SerialPort.h"

std::wstring Win32PortOpener::devicePath(const std::string& name) {
  // Port names are ASCII; anything else is passed through byte by byte and fails to open.
  std::wstring wide(name.begin(), name.end());
  const bool com = wide.size() > 3 && (wide[0] == L'C' || wide[0] == L'c') &&
                   (wide[1] == L'O' || wide[1] == L'o') && (wide[2] == L'M' || wide[2] == L'm') &&
                   wide.find_first_not_of(L"0123456789", 3) == std::wstring::npos;
  return com ? L"\\\\.\\" + wide : wide;
}

std::unique_ptr<buzz::BytePort> Win32PortOpener::open(const std::string& name, std::uint32_t baud) {
  return Win32SerialPort::open(devicePath(name), baud);
}
