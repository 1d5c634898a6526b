#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QpcClock.h"
#include "RawInputDevice.h"
#include "input/InputDeviceList.h"

// Joysticks and game pads (arcade encoders, Buzz! receivers) through Raw
// Input, the Windows implementation of the core's device list.
//
// A message-only window of its own is registered for HID joysticks and game
// pads (Generic Desktop usages 4 and 5) with RIDEV_INPUTSINK, so presses come
// while another window (the hall's screen) has the focus, and RIDEV_DEVNOTIFY
// for plug and unplug. The thread's message loop (Qt's) delivers WM_INPUT to
// it; each report is stamped with the performance counter as it is taken,
// and its buttons read with HidP_GetUsages through the device's preparsed
// data. Reading needs no rights on Windows, so there are no messages but one
// when the registration itself fails.
//
// Identity: vendor and product from the HID attributes, the serial number
// when the device gives one, else the interface path (which names the USB
// port's instance), the product string as the name. A device whose reports
// hold no buttons is not opened again until it is plugged in anew.
//
// UI thread only; the window lives as long as the list.
class RawInputDeviceList : public buzz::InputDeviceList {
 public:
  RawInputDeviceList();
  ~RawInputDeviceList() override;
  RawInputDeviceList(const RawInputDeviceList&) = delete;
  RawInputDeviceList& operator=(const RawInputDeviceList&) = delete;

  std::vector<std::unique_ptr<buzz::InputDevice>> scan(
      const std::vector<std::string>& openNodes) override;
  void takeMessages(std::vector<std::string>& out) override;
  std::int64_t nowUs() override { return clock_.nowMicros(); }

  // The window procedure's part: WM_INPUT and WM_INPUT_DEVICE_CHANGE; true
  // when the message was one of them.
  bool handleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  struct Open {
    std::weak_ptr<RawInputDevice::Feed> feed;
    std::vector<char> preparsed;  // PHIDP_PREPARSED_DATA, as GetRawInputDeviceInfo gave it
  };
  void onInput(void* rawInput);
  void onRemoved(void* device);
  std::unique_ptr<buzz::InputDevice> open(void* device, const std::string& path);

  QpcClock clock_;
  void* window_ = nullptr;           // HWND
  std::map<void*, Open> open_;       // by the device's HANDLE
  std::set<std::string> noButtons_;  // paths not to open again until replugged
  std::vector<std::string> messages_;
  std::vector<unsigned char> buffer_;  // one WM_INPUT's RAWINPUT, reused
};
