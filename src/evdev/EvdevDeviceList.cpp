/*
 * Finds the event nodes in the input directory, opens those that have buttons and hands them to
 * the caller as devices. Each scan skips nodes the caller already holds and nodes passed over
 * earlier that have not changed since. Problems worth telling the user are collected as sentences
 * in a list shared with the opened devices, and takeMessages empties it. nowUs reads the same
 * monotonic clock that the devices' event stamps are switched to, so the two can be compared.
 */
#include "EvdevDeviceList.h"

#include <fcntl.h>
#include <grp.h>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "EvdevDevice.h"
#include "EvdevLamps.h"

namespace buzz {

namespace fs = std::filesystem;

EvdevDeviceList::EvdevDeviceList() : EvdevDeviceList(Paths{}) {}

EvdevDeviceList::EvdevDeviceList(Paths paths)
    : paths_(std::move(paths)), messages_(std::make_shared<std::vector<std::string>>()) {}

EvdevDeviceList::~EvdevDeviceList() = default;

// openNodes must spell the paths as the directory listing does, which is what a device's node()
// returns. The caller owns the devices returned.
std::vector<std::unique_ptr<InputDevice>> EvdevDeviceList::scan(
    const std::vector<std::string>& openNodes) {
  std::vector<std::unique_ptr<InputDevice>> out;
  std::error_code ec;
  std::vector<std::string> present;
  // If the directory cannot be opened, ec takes the error and the loop has no entries, so the
  // result is empty and the clean-up below forgets every passed node.
  for (const auto& entry : fs::directory_iterator(paths_.devInput, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("event", 0) != 0) continue;
    const std::string node = entry.path().string();
    present.push_back(node);
    if (std::find(openNodes.begin(), openNodes.end(), node) != openNodes.end()) continue;
    struct stat st {};
    if (::stat(node.c_str(), &st) != 0) continue;
    const auto seen = passed_.find(node);
    if (seen != passed_.end() && seen->second.rdev == st.st_rdev && seen->second.ino == st.st_ino)
      continue;
    // Noted before the attempt, so whichever way open fails, the node is not tried or reported
    // again while its device number and inode stay the same.
    passed_[node] = Seen{st.st_rdev, st.st_ino};
    if (auto dev = open(node, name)) {
      // Once it is closed (unplugged, or the caller let go), it may be opened afresh.
      passed_.erase(node);
      out.push_back(std::move(dev));
    }
  }
  // A node that went away may come back as another device.
  for (auto it = passed_.begin(); it != passed_.end();) {
    if (std::find(present.begin(), present.end(), it->first) == present.end()) {
      it = passed_.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

// Returns null for a node that cannot be used. Until EvdevDevice takes over fd and dev, each early
// return has to release what was acquired so far.
std::unique_ptr<EvdevDevice> EvdevDeviceList::open(const std::string& node,
                                                   const std::string& eventName) {
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because mayHaveButtons opens files and may overwrite errno.
    const int error = errno;
    // Other errors, such as a node that has just vanished, stay silent, as do refused devices
    // known to have no buttons.
    if ((error == EACCES || error == EPERM) && mayHaveButtons(eventName))
      refused(node, eventName, error);
    return nullptr;
  }
  libevdev* dev = nullptr;
  if (libevdev_new_from_fd(fd, &dev) != 0) {  // not an event device
    ::close(fd);
    return nullptr;
  }
  bool buttons = false;
  for (unsigned code = 0; code <= KEY_MAX && !buttons; ++code) {
    buttons = input::isButtonCode(static_cast<std::uint16_t>(code)) &&
              libevdev_has_event_code(dev, EV_KEY, code) == 1;
  }
  // The kernel's stamps on the clock the console's own clock reads; without
  // that (a kernel before 3.4) its stamps could not be compared.
  const bool clocked = buttons && libevdev_set_clock_id(dev, CLOCK_MONOTONIC) == 0;
  if (buttons && !clocked) {
    messages_->push_back("Cannot switch the input device " + node + " (" +
                         std::string(libevdev_get_name(dev) ? libevdev_get_name(dev) : "") +
                         ") to the monotonic clock; it is not used.");
  }
  if (!clocked) {
    libevdev_free(dev);
    ::close(fd);
    return nullptr;
  }
  InputDeviceIdentity id;
  id.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev));
  id.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev));
  EvdevLamps lamps;
  if (id.isBuzz()) lamps = EvdevLamps::find(paths_.sysClassInput, eventName);
  return std::make_unique<EvdevDevice>(node, fd, dev, std::move(lamps), messages_);
}

// Reads the key bitmap from sysfs, which needs no access to the node itself. Whenever the bitmap
// is missing or unreadable it answers true, so a refusal is reported rather than hidden.
bool EvdevDeviceList::mayHaveButtons(const std::string& eventName) const {
  std::ifstream caps(fs::path(paths_.sysClassInput) / eventName / "device" / "capabilities" /
                     "key");
  std::vector<unsigned long long> words;  // most significant first, as the kernel prints them
  for (std::string w; caps >> w;) {
    char* end = nullptr;
    words.push_back(std::strtoull(w.c_str(), &end, 16));
    if (end == w.c_str() || *end != '\0') return true;  // not the kernel's form: cannot tell
  }
  // A file that never opened has not reached its end, and an empty one gives no words; neither
  // shows that buttons are absent.
  if (!caps.eof() || words.empty()) return true;
  constexpr unsigned kBits = sizeof(long) * 8;  // the kernel's word, as userland's long
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Counted from the last word, which holds the lowest codes. With 64-bit words, code 288 is 4 *
    // 64 + 32: bit 32 of the fifth word from the end.
    const unsigned long long word = words[words.size() - 1 - i];
    for (unsigned bit = 0; bit < kBits; ++bit) {
      const auto code = static_cast<unsigned long long>(i) * kBits + bit;
      // The bound on code also keeps the cast to 16 bits from wrapping.
      if (code <= KEY_MAX && ((word >> bit) & 1u) != 0 &&
          input::isButtonCode(static_cast<std::uint16_t>(code)))
        return true;
    }
  }
  return false;
}

// Builds one sentence with the cause and a remedy. The device name and the node's group are
// optional: a failed lookup leaves them empty and the wording adapts.
void EvdevDeviceList::refused(const std::string& node, const std::string& eventName, int error) {
  std::string name;
  std::getline(std::ifstream(fs::path(paths_.sysClassInput) / eventName / "device" / "name"), name);
  struct stat st {};
  std::string group;
  if (::stat(node.c_str(), &st) == 0) {
    if (const struct group* g = ::getgrgid(st.st_gid)) group = g->gr_name;
  }
  std::string m = "Cannot read the input device " + node + (name.empty() ? "" : " (" + name + ")") +
                  ": " + std::strerror(error) + ". ";
  // The node's own group is the one that grants access, unless it is root, which no user should be
  // told to join; then the advice falls back to 'input'.
  if (!group.empty() && group != "root") {
    m += "Add the user to the group '" + group + "' (sudo usermod -aG " + group +
         " $USER, then log in again), or install the package's udev rule for joysticks.";
  } else {
    m += "Install the package's udev rule for joysticks, or add the user to the group 'input' "
         "(sudo usermod -aG input $USER, then log in again).";
  }
  messages_->push_back(std::move(m));
}

// Moves the sentences to the end of out, including lamp errors added by devices opened here, and
// leaves the shared list empty so each is handed out once.
void EvdevDeviceList::takeMessages(std::vector<std::string>& out) {
  for (std::string& m : *messages_) out.push_back(std::move(m));
  messages_->clear();
}

std::int64_t EvdevDeviceList::nowUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are cut to whole microseconds: 5 s and 1999 ns give 5000001.
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace buzz
