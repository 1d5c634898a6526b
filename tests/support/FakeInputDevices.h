#pragma once

// Input devices for tests: recorded streams fed through the core's port, with
// the capabilities of real devices.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "input/InputDevice.h"
#include "input/InputDeviceList.h"
#include "support/FakeClock.h"

namespace buzz::testing {

// What a test holds of a plugged device; the FakeInputDevice the source owns
// reads from it.
struct FakeDeviceState {
  std::string node;
  InputDeviceIdentity identity;
  std::vector<std::uint16_t> buttons;
  std::vector<InputEvent> waiting;  // the next read hands these over
  bool gone = false;                // the next read says Gone (after waiting)
  int lamps = 0;
  std::vector<bool> lit;             // each lamp as the device shows it
  std::vector<std::string> lampLog;  // "1 on", "2 off": every lamp write, handset 1 first
  bool open = false;
};

class FakeInputDevice : public InputDevice {
 public:
  explicit FakeInputDevice(std::shared_ptr<FakeDeviceState> s) : s_(std::move(s)) {
    s_->open = true;
  }
  ~FakeInputDevice() override { s_->open = false; }
  const std::string& node() const override { return s_->node; }
  const InputDeviceIdentity& identity() const override { return s_->identity; }
  const std::vector<std::uint16_t>& buttons() const override { return s_->buttons; }
  ReadStatus read(std::vector<InputEvent>& out) override {
    out.insert(out.end(), s_->waiting.begin(), s_->waiting.end());
    s_->waiting.clear();
    return s_->gone ? ReadStatus::Gone : ReadStatus::Ok;
  }
  int lampCount() const override { return s_->lamps; }
  void setLamp(int index, bool on) override {
    if (index < 0 || index >= s_->lamps) return;
    s_->lit[static_cast<std::size_t>(index)] = on;
    s_->lampLog.push_back(std::to_string(index + 1) + (on ? " on" : " off"));
  }

 private:
  std::shared_ptr<FakeDeviceState> s_;
};

// The machine's devices: plug() and unplug() as a person would. The device
// clock is the console's clock shifted by offsetUs, so a test can tell a
// mapped kernel stamp from the time of the read.
class FakeInputDeviceList : public InputDeviceList {
 public:
  explicit FakeInputDeviceList(FakeClock& clock, std::int64_t offsetUs = 7'000'000'123)
      : clock_(clock), offsetUs_(offsetUs) {}

  std::shared_ptr<FakeDeviceState> plug(FakeDeviceState s) {
    auto p = std::make_shared<FakeDeviceState>(std::move(s));
    p->lit.assign(static_cast<std::size_t>(p->lamps), false);
    plugged.push_back(p);
    return p;
  }
  void unplug(const std::shared_ptr<FakeDeviceState>& s) {
    s->gone = true;
    std::erase(plugged, s);
  }

  std::vector<std::unique_ptr<InputDevice>> scan(
      const std::vector<std::string>& openNodes) override {
    ++scans;
    std::vector<std::unique_ptr<InputDevice>> out;
    for (const auto& s : plugged) {
      bool held = false;
      for (const std::string& n : openNodes) held = held || n == s->node;
      if (!held && !s->open) out.push_back(std::make_unique<FakeInputDevice>(s));
    }
    return out;
  }
  void takeMessages(std::vector<std::string>& out) override {
    for (std::string& m : messages) out.push_back(std::move(m));
    messages.clear();
  }
  std::int64_t nowUs() override {
    return static_cast<std::int64_t>(clock_.nowTicks()) * 100 + offsetUs_;
  }

  // The device clock at console tick t (t as the FakeClock counts, unwrapped).
  std::int64_t deviceUs(std::uint64_t consoleTicks) const {
    return static_cast<std::int64_t>(consoleTicks) * 100 + offsetUs_;
  }

  std::vector<std::shared_ptr<FakeDeviceState>> plugged;
  std::vector<std::string> messages;  // handed over by the next takeMessages
  int scans = 0;

 private:
  FakeClock& clock_;
  std::int64_t offsetUs_;
};

// Reads a stream in evemu's recording form, one event a line,
// "E: <sec>.<usec> <type hex> <code hex> <value>", the times taken from the
// first line's on and shifted to start at startUs.
inline std::vector<InputEvent> recorded(std::int64_t startUs, const std::string& text) {
  std::vector<InputEvent> out;
  std::istringstream in(text);
  std::string line;
  std::int64_t first = -1;
  while (std::getline(in, line)) {
    long sec = 0, usec = 0;
    unsigned type = 0, code = 0;
    int value = 0;
    if (std::sscanf(line.c_str(), " E: %ld.%ld %x %x %d", &sec, &usec, &type, &code, &value) != 5)
      continue;
    const std::int64_t t = static_cast<std::int64_t>(sec) * 1'000'000 + usec;
    if (first < 0) first = t;
    out.push_back(InputEvent{static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code),
                             value, startUs + (t - first)});
  }
  return out;
}

// Three real devices, as the kernel describes them (its gamepad, joystick
// and hid-sony drivers: the codes each reports).
namespace devices {

// An Xbox 360 pad (xpad): the kernel's gamepad layout, A B X Y, the
// shoulders, Back, Start, Guide and the sticks' buttons; serial-less.
inline FakeDeviceState xbox360(const std::string& node, const std::string& phys) {
  FakeDeviceState s;
  s.node = node;
  s.identity = {0x045e, 0x028e, "", phys, "Microsoft X-Box 360 pad"};
  s.buttons = {0x130, 0x131, 0x133, 0x134, 0x136, 0x137, 0x13a, 0x13b, 0x13c, 0x13d, 0x13e};
  return s;
}

// A zero-delay arcade encoder that presents as a joystick (hid-generic):
// twelve buttons BTN_TRIGGER .. BTN_BASE6.
inline FakeDeviceState arcadeEncoder(const std::string& node, const std::string& phys) {
  FakeDeviceState s;
  s.node = node;
  s.identity = {0x0079, 0x0006, "", phys, "DragonRise Inc.   Generic   USB  Joystick  "};
  for (std::uint16_t c = 0x120; c <= 0x12b; ++c) s.buttons.push_back(c);
  return s;
}

// A Buzz! receiver (hid-sony): four handsets of five buttons each,
// BTN_TRIGGER_HAPPY1..20, the big red one first of each five; a lamp per
// handset.
inline FakeDeviceState buzz(const std::string& node, const std::string& phys,
                            std::uint16_t product = 0x1000) {
  FakeDeviceState s;
  s.node = node;
  s.identity = {0x054c, product, "", phys, "Logitech Logitech Buzz(tm) Controller V1"};
  for (std::uint16_t c = 0x2c0; c < 0x2c0 + 20; ++c) s.buttons.push_back(c);
  s.lamps = 4;
  return s;
}

}  // namespace devices

}  // namespace buzz::testing
