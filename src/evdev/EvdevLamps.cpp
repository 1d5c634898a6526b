/*
 * Finds a receiver's four lamp files through sysfs and writes only changes to them. find() fills
 * the paths and the remembered states together, so count() bounds both vectors in set(). A failed
 * write leaves its sentence in error_ until takeError() empties it.
 */
#include "EvdevLamps.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace buzz {

namespace fs = std::filesystem;

EvdevLamps EvdevLamps::find(const std::string& sysClassInput, const std::string& eventName) {
  EvdevLamps lamps;
  std::error_code ec;
  // event5/device is the input device (input7); its device is the HID
  // device of the receiver, whose leds/ folder holds the four lamps.
  const fs::path hid = fs::canonical(fs::path(sysClassInput) / eventName / "device" / "device", ec);
  if (ec) return lamps;
  const fs::path leds = hid / "leds";
  std::vector<std::string> found(4);
  // A missing leds folder sets ec and gives an empty loop, so the check below returns no lamps.
  for (const auto& entry : fs::directory_iterator(leds, ec)) {
    const std::string name = entry.path().filename().string();
    const auto at = name.rfind("::buzz");
    // Exactly one character may follow the six of "::buzz": "x::buzz3" gives index 2, while
    // "x::buzz0" gives -1 and is skipped.
    if (at == std::string::npos || at + 7 != name.size()) continue;
    const int handset = name.back() - '1';
    if (handset < 0 || handset > 3) continue;
    found[static_cast<std::size_t>(handset)] = (entry.path() / "brightness").string();
  }
  for (const std::string& f : found) {
    if (f.empty()) return lamps;  // all four or none: a lamp per handset
  }
  lamps.brightness_ = std::move(found);
  lamps.state_.assign(4, -1);
  return lamps;
}

void EvdevLamps::set(int index, bool on) {
  if (index < 0 || index >= count()) return;
  auto& state = state_[static_cast<std::size_t>(index)];
  if (state == (on ? 1 : 0)) return;
  const std::string& path = brightness_[static_cast<std::size_t>(index)];
  std::ofstream f(path);
  if (f) f << (on ? "1" : "0") << std::flush;
  if (!f) {
    // Unknown equals neither on nor off, so the next call writes even when it asks for the same
    // value.
    state = -1;
    if (!reported_) {
      reported_ = true;
      error_ = "Cannot set the Buzz! lamp " + path + ": " + std::strerror(errno) +
               ". The lamps need write access to it (the package's udev rule gives it).";
    }
    return;
  }
  state = on ? 1 : 0;
}

std::string EvdevLamps::takeError() {
  std::string e;
  e.swap(error_);
  return e;
}

}  // namespace buzz
