#include "link/PortNames.h"

namespace buzz {

bool isKeyboardPort(std::string_view portName) {
  constexpr std::string_view kCon = "CON";
  if (portName.size() != kCon.size()) return false;
  for (std::size_t i = 0; i < kCon.size(); ++i) {
    // ASCII only, by hand: std::toupper follows the C locale, and a port name
    // must not mean keyboard mode on one machine and a device on another.
    char c = portName[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kCon[i]) return false;
  }
  return true;
}

}  // namespace buzz
