#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/InputDeviceIdentity.h"
#include "input/InputEvent.h"

namespace buzz {

// One opened input device that has buttons: the port the input-device source
// reads. Implementations never throw and never block; they run on the UI
// thread. Destroying it closes the device.
class InputDevice {
 public:
  enum class ReadStatus {
    Ok,    // every report waiting now was appended (maybe none)
    Gone,  // unplugged or failed for good: what was appended is still true
  };
  virtual ~InputDevice() = default;
  // Where it was opened from (Linux: "/dev/input/event5"); unique among the
  // devices open at once.
  virtual const std::string& node() const = 0;
  virtual const InputDeviceIdentity& identity() const = 0;
  // The button codes it has (input::isButtonCode), ascending.
  virtual const std::vector<std::uint16_t>& buttons() const = 0;
  // Appends every event waiting now, in the order the device sent them, each
  // report closed by kSyn/kSynReport. Loss shows as kSyn/kSynDropped.
  virtual ReadStatus read(std::vector<InputEvent>& out) = 0;
  // Its lamps (a Buzz! receiver: 4, one per handset, index 0..3); 0 for none.
  virtual int lampCount() const { return 0; }
  // Lamp index on or off; out of range or a lamp it may not set: nothing.
  virtual void setLamp(int /*index*/, bool /*on*/) {}
};

}  // namespace buzz
