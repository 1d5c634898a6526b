#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "input/BuzzLamps.h"
#include "input/InputDeviceList.h"
#include "input/InputDeviceSource.h"

namespace buzz {
class Console;
}

// Hands the console its input-device source once a device with buttons is
// plugged in: until then the console plays as before and no poll reads
// devices. Looks every second; once the source is
// the console's, the game's poll reads and rescans it, and the Buzz! lamps
// follow the game. source() stays valid for the starter's life either way, so
// the settings can give it bindings and the registration page can capture.
class InputDeviceStarter : public QObject {
  Q_OBJECT
 public:
  // list is the platform's (evdev on Linux); it and clock (the console's)
  // must outlive the console, which may come to own the source; the console
  // must outlive the starter.
  InputDeviceStarter(buzz::Console& console, buzz::InputDeviceList& list, buzz::MillisClock& clock,
                     QObject* parent = nullptr);
  ~InputDeviceStarter() override;

  buzz::InputDeviceSource& source() { return *source_; }
  bool started() const { return owned_ == nullptr; }

 signals:
  // The source went to the console (the first device was found).
  void startedNow();

 private:
  void look();

  buzz::Console& console_;
  std::unique_ptr<buzz::InputDeviceSource> owned_;  // until the console takes it
  buzz::InputDeviceSource* source_ = nullptr;
  std::unique_ptr<buzz::BuzzLamps> lamps_;
  QTimer timer_;
};
