#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "input/ButtonBinding.h"

class QSettings;

// Which device button plays as which box button, remembered in the user's
// settings beside the last game (LastGame), so a gamepad assigned once keeps
// its team's button after a restart. A binding names its device by
// InputDeviceIdentity::key (vendor, product, and serial or physical path).
//
// Each save replaces what was stored and is synced at once. What is read back
// is checked: a binding with an empty or implausible device key, a code that
// is no button, or a box button outside 1..12 is left out.
class DeviceBindingStore {
 public:
  // file: an INI file to use instead of the user's settings (tests, scripted
  // runs); empty: the user's settings.
  explicit DeviceBindingStore(const QString& file = QString());
  ~DeviceBindingStore();
  DeviceBindingStore(const DeviceBindingStore&) = delete;
  DeviceBindingStore& operator=(const DeviceBindingStore&) = delete;

  std::vector<buzz::ButtonBinding> load() const;
  void save(const std::vector<buzz::ButtonBinding>& bindings);

 private:
  std::unique_ptr<QSettings> settings_;
};
