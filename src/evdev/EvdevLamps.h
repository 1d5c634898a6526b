#pragma once

#include <string>
#include <vector>

namespace buzz {

// The lamps of a Buzz! receiver: the kernel's LED class devices
// "<hid device>::buzz1".."::buzz4", found in the leds/ folder of the HID
// device behind the event node (/sys/class/input/eventN/device/device). Writes go to each lamp's
// brightness file; a write that fails is reported once through lastError() and tried again at the
// next change.
class EvdevLamps {
 public:
  EvdevLamps() = default;
  // sysClassInput: "/sys/class/input" (a test's tree elsewhere); eventName:
  // the node's file name, "event5". No lamps when none is found.
  static EvdevLamps find(const std::string& sysClassInput, const std::string& eventName);

  int count() const { return static_cast<int>(brightness_.size()); }
  // Lamp index (0 = handset 1) on or off; a lamp already so is not written.
  void set(int index, bool on);
  // The first failed write since the last call, as a sentence; "" for none.
  std::string takeError();

 private:
  std::vector<std::string> brightness_;  // paths, handset 1 first
  std::vector<int> state_;               // -1 unknown, 0 off, 1 on
  std::string error_;
  bool reported_ = false;
};

}  // namespace buzz
