#pragma once

#include <cstdint>
#include <vector>

#include "WifiModel.h"

namespace fairness {

// Who holds the two buttons that press in each question.
enum class Devices {
  Phones,  // both on phones (the other phones connected and idle)
  Box,     // both on the box (the reference)
  Mixed,   // one on the box, one on a phone, taking turns at being first
};

struct Schedule {
  Devices devices = Devices::Phones;
  double gapMs = 15;  // the true second presser presses this much later
  int questions = 2000;
  int phones = 8;
  std::uint64_t seed = 1;
  WifiModel wifi;
  // The network source's longest hold, ticks of 0.1 ms.
  std::uint32_t maxHoldTicks = 1200;
};

struct Outcome {
  int questions = 0;
  int decided = 0;
  int firstWon = 0;                        // the true first presser was picked
  int drawn = 0;                           // both presses came in one event: the draw decided
  int firstArrivedFirst = 0;               // phones only: the first presser's message came first
  std::vector<double> toldMs;              // per phone press: touch to the phone knowing its result
  std::vector<double> toldAfterArrivalMs;  // the same from the press's arrival
  std::vector<double> heldMs;              // arrival to leaving the network source
  std::vector<double> errorMs;             // the error bound each phone press carried
  int outsideBound = 0;                    // phone presses whose true time lay outside their bound
};

// The clock sync, the network source, the box's link with its clock map and
// the common clock of ButtonSources, in one process, on a simulated clock:
// phones with their own offsets and drifts behind simulated Wi-Fi, a box
// whose clock runs 300 ppm fast behind a fake serial line, the server's ping
// timer every 5 ms and the console's poll every 10 ms. The poll takes the
// first event that holds either button, as the engine does, and draws
// between both when one event holds both.
Outcome runInProcess(const Schedule& s);

}  // namespace fairness
