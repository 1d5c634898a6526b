/*
 * Builds the text key that button bindings match devices by.
 */
#include "input/InputDeviceIdentity.h"

#include <cstdio>

namespace buzz {

std::string InputDeviceIdentity::key() const {
  // Ten characters and the terminator always fit.
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x:", static_cast<unsigned>(vendor),
                static_cast<unsigned>(product));
  return std::string(ids) + (serial.empty() ? "p=" + physPath : "s=" + serial);
}

}  // namespace buzz
