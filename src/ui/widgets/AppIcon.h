#pragma once

#include <QIcon>

namespace buzzui {

// The console's icon: a red buzzer drawn in code, so no image file has to ship.
QIcon appIcon();

}  // namespace buzzui
