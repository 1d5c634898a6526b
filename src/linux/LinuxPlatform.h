#pragma once

#include "EvdevDeviceList.h"
#include "QtPortOpener.h"
#include "platform/PlatformServices.h"
#include "platform/QtSoundPlayer.h"

// Linux: the box through QSerialPort, the cues through Qt Multimedia, input
// devices through libevdev. The window manager draws the system menu, so
// there is no About entry to add.
class LinuxPlatform : public PlatformServices {
 public:
  QStringList systemPorts() const override;
  buzz::PortOpener& portOpener() override { return opener_; }
  buzz::SoundPlayer& sounds() override { return sounds_; }
  buzz::InputDeviceList* inputDevices() override { return &inputDevices_; }
  void addAboutToSystemMenu(QWidget& window, std::function<void()> onAbout) override;

 private:
  QtPortOpener opener_;
  QtSoundPlayer sounds_;
  buzz::EvdevDeviceList inputDevices_;
};
