#pragma once

#include <string>

namespace buzz {

// The date and time on the wall, for what a person reads later (when a game
// started); nothing the game decides depends on it, and it may jump.
class WallClock {
 public:
  virtual ~WallClock() = default;
  // Local time with its offset from UTC, ISO 8601 to the second:
  // "2026-12-20T19:05:12+03:00".
  virtual std::string localNow() = 0;
};

}  // namespace buzz
