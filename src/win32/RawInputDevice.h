#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HidButtonTracker.h"
#include "input/InputDevice.h"

// One HID joystick or game pad as Raw Input delivers it. Windows sends its
// reports to RawInputDeviceList's window; the list turns each into key
// changes on the performance counter's clock (Feed::take) and the device
// hands them out at the next read. Not thread-safe: the UI thread owns both.
class RawInputDevice : public buzz::InputDevice {
 public:
  // What the list and the device share: the list writes, the device reads.
  struct Feed {
    explicit Feed(HidButtonTracker::Layout layout) : tracker(layout) {}
    // One HID report's button usages held down, received at timeUs: its key
    // changes, closed by a kSynReport when there were any.
    void take(const std::vector<std::uint16_t>& downUsages, std::int64_t timeUs);

    HidButtonTracker tracker;
    std::vector<buzz::InputEvent> waiting;
    bool gone = false;  // unplugged: the next read says Gone
  };

  // node: the device's interface path; buttons ascending.
  RawInputDevice(std::string node, buzz::InputDeviceIdentity identity,
                 std::vector<std::uint16_t> buttons, std::shared_ptr<Feed> feed);

  const std::string& node() const override { return node_; }
  const buzz::InputDeviceIdentity& identity() const override { return identity_; }
  const std::vector<std::uint16_t>& buttons() const override { return buttons_; }
  ReadStatus read(std::vector<buzz::InputEvent>& out) override;

 private:
  std::string node_;
  buzz::InputDeviceIdentity identity_;
  std::vector<std::uint16_t> buttons_;
  std::shared_ptr<Feed> feed_;
};
