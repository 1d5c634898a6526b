#pragma once

#include "platform/WallClock.h"

// The system's local time through Qt, with the offset the time zone has now.
class QtWallClock : public buzz::WallClock {
 public:
  std::string localNow() override;
};
