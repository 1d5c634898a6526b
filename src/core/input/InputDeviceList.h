#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/InputDevice.h"

namespace buzz {

// The devices plugged into the machine: the port that finds them. Runs on the
// UI thread, never throws.
class InputDeviceList {
 public:
  virtual ~InputDeviceList() = default;
  // Opens every present device with buttons whose node is not in openNodes
  // (those the caller still holds) and hands them over. Cheap enough for
  // every poll: a node found to have no buttons, or refused, is not opened
  // again until it is replaced.
  virtual std::vector<std::unique_ptr<InputDevice>> scan(
      const std::vector<std::string>& openNodes) = 0;
  // What scan could not do that a person must fix (a device the user may not
  // read: which group or rule is missing), each message once per node;
  // appended in the order they arose, then forgotten.
  virtual void takeMessages(std::vector<std::string>& out) = 0;
  // Now on the clock of InputEvent::timeUs, in microseconds.
  virtual std::int64_t nowUs() = 0;
};

}  // namespace buzz
