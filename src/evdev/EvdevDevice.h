#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EvdevLamps.h"
#include "input/InputDevice.h"

struct libevdev;

namespace buzz {

// One /dev/input/event* node read through libevdev, its clock switched to
// CLOCK_MONOTONIC. Made by EvdevDeviceList; owns the descriptor.
//
// A loss (SYN_DROPPED) shows as one kSyn/kSynDropped; the state libevdev
// then resynchronises is not passed on (presses of the lost reports do not
// count).
class EvdevDevice : public InputDevice {
 public:
  // Takes fd and dev (libevdev_new_from_fd on fd); lamps as found. A lamp
  // write that fails is told once, as a sentence, into messages.
  EvdevDevice(std::string node, int fd, libevdev* dev, EvdevLamps lamps,
              std::shared_ptr<std::vector<std::string>> messages);
  ~EvdevDevice() override;
  EvdevDevice(const EvdevDevice&) = delete;
  EvdevDevice& operator=(const EvdevDevice&) = delete;

  const std::string& node() const override { return node_; }
  const InputDeviceIdentity& identity() const override { return identity_; }
  const std::vector<std::uint16_t>& buttons() const override { return buttons_; }
  ReadStatus read(std::vector<InputEvent>& out) override;
  int lampCount() const override { return lamps_.count(); }
  void setLamp(int index, bool on) override;

 private:
  std::string node_;
  int fd_;
  libevdev* dev_;
  EvdevLamps lamps_;
  std::shared_ptr<std::vector<std::string>> messages_;
  InputDeviceIdentity identity_;
  std::vector<std::uint16_t> buttons_;
};

}  // namespace buzz
