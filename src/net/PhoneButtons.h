#pragma once

#include "PressSink.h"
#include "link/ButtonSource.h"

namespace buzznet {

// What stands behind the LAN server: the sink it hands phones' presses to,
// and the button source those presses reach the engine through.
class PhoneButtons : public buzz::ButtonSource, public PressSink {};

}  // namespace buzznet
