#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/InputDeviceList.h"

namespace buzz {

class EvdevDevice;

// The event nodes of /dev/input that have buttons (gamepads, joysticks,
// arcade encoders, Buzz! receivers), opened through libevdev without
// blocking, their clock switched to CLOCK_MONOTONIC (EVIOCSCLOCKID). Linux
// only.
//
// A node is looked at again only when it is replaced (another device node
// or inode under the same name): one without buttons, or one it may not
// open, costs a stat per scan. A node the user may not read gives one message
// that names the node, the device, its group and how to join it, unless
// sysfs shows it has no buttons (a keyboard or a mouse is nobody's to read,
// and no reason to complain); a folder that does not exist is a machine
// without input devices and says nothing.
class EvdevDeviceList : public InputDeviceList {
 public:
  struct Paths {
    std::string devInput = "/dev/input";
    std::string sysClassInput = "/sys/class/input";  // where the lamps are found
  };
  EvdevDeviceList();
  explicit EvdevDeviceList(Paths paths);
  ~EvdevDeviceList() override;

  std::vector<std::unique_ptr<InputDevice>> scan(
      const std::vector<std::string>& openNodes) override;
  void takeMessages(std::vector<std::string>& out) override;
  std::int64_t nowUs() override;

 private:
  struct Seen {
    dev_t rdev = 0;
    ino_t ino = 0;
  };
  std::unique_ptr<EvdevDevice> open(const std::string& node, const std::string& eventName);
  void refused(const std::string& node, const std::string& eventName, int error);
  // From sysfs without opening the node: false when its key bitmap has no
  // button, true when it has one or cannot be read.
  bool mayHaveButtons(const std::string& eventName) const;

  Paths paths_;
  std::map<std::string, Seen> passed_;  // nodes not to open again while unchanged
  // Shared with the devices handed out, which add their lamps' errors.
  std::shared_ptr<std::vector<std::string>> messages_;
};

}  // namespace buzz
