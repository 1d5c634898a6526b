#pragma once

#include <string_view>

namespace buzz {

// The one rule for keyboard mode: the port name "CON", in any case (Windows
// device names ignore case, and the dialog upper-cases its items anyway).
// Every part of the console that needs to know asks this.
bool isKeyboardPort(std::string_view portName);

}  // namespace buzz
