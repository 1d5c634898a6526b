#pragma once

#include <string>

namespace buzz {

// Plays a cue by file name, asynchronously; a new cue cuts off the one
// playing; a missing file plays nothing. Never throws.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(const std::string& fileName) = 0;
  // A sound of its own at `path` (UTF-8, a file the caller made, such as a
  // question's sound copied out of its pack), played asynchronously until its
  // end or stop(); it cuts off the one before it. Cues play over it where the
  // system mixes sounds (Qt Multimedia), else cut it off (winmm plays one
  // sound at a time). False when this system cannot play such a file (its
  // format, a missing decoder), and nothing plays.
  virtual bool playFile(const std::string& path) = 0;
  // Stops whatever plays; nothing when nothing does.
  virtual void stop() = 0;
};

}  // namespace buzz
