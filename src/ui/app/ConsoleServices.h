#pragma once

#include <iosfwd>

namespace buzz {
class Beeper;
class MillisClock;
class PortOpener;
class RandomSource;
class SoundPlayer;
}  // namespace buzz

// The platform services the game page hands to its link and question engine.
// None is owned; all must outlive the page. The console passes the real ones,
// tests pass fakes.
struct ConsoleServices {
  buzz::MillisClock& clock;
  buzz::RandomSource& random;
  buzz::SoundPlayer& sounds;
  buzz::Beeper& beeper;
  buzz::PortOpener* opener;  // null: no port name ever opens
  std::ostream& out;         // the console's diagnostic lines
};
