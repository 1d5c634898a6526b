#pragma once

#include <memory>

#include "RawInputDeviceList.h"
#include "Win32PortOpener.h"
#include "WinmmSoundPlayer.h"
#include "platform/PlatformServices.h"

class SystemMenuFilter;

// Windows: the box and the cues through plain Win32 calls (QSerialPort's
// reads never arrive under Wine, where the build is proven), input devices
// through Raw Input, "About buzzpanel..." in the window's system menu.
class WindowsPlatform : public PlatformServices {
 public:
  WindowsPlatform();
  ~WindowsPlatform() override;

  QStringList systemPorts() const override;
  buzz::PortOpener& portOpener() override { return opener_; }
  buzz::SoundPlayer& sounds() override { return sounds_; }
  buzz::InputDeviceList* inputDevices() override { return &inputDevices_; }
  void addAboutToSystemMenu(QWidget& window, std::function<void()> onAbout) override;

 private:
  Win32PortOpener opener_;
  WinmmSoundPlayer sounds_;
  RawInputDeviceList inputDevices_;
  std::unique_ptr<SystemMenuFilter> menuFilter_;
};
