#pragma once

#include <string>

namespace buzz {

// Plays a cue by file name, asynchronously; a new cue cuts off the one
// playing; a missing file plays nothing. Never throws.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(const std::string& fileName) = 0;
};

}  // namespace buzz
