/*
 * Wraps one opened libevdev handle as an input device: the constructor copies its identity and
 * lists its button codes, read drains waiting events into the caller's vector, and setLamp drives
 * the lamps and passes on write errors. The object owns both the handle and the descriptor and
 * releases them in its destructor.
 */
#include "EvdevDevice.h"

#include <libevdev/libevdev.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace buzz {

namespace {

// Joins seconds and microseconds into one count, widening first so the product cannot overflow a
// 32-bit time: 12 s and 345678 us give 12345678.
InputEvent fromKernel(const input_event& ev) {
  return InputEvent{ev.type, ev.code, ev.value,
                    static_cast<std::int64_t>(ev.input_event_sec) * 1'000'000 +
                        static_cast<std::int64_t>(ev.input_event_usec)};
}

// libevdev returns null for a serial or path the device does not have, and a std::string must not
// be built from null.
std::string text(const char* s) {
  return s == nullptr ? std::string() : std::string(s);
}

}  // namespace

EvdevDevice::EvdevDevice(std::string node, int fd, libevdev* dev, EvdevLamps lamps,
                         std::shared_ptr<std::vector<std::string>> messages)
    : node_(std::move(node)),
      fd_(fd),
      dev_(dev),
      lamps_(std::move(lamps)),
      messages_(std::move(messages)) {
  identity_.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev_));
  identity_.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev_));
  identity_.serial = text(libevdev_get_uniq(dev_));
  identity_.physPath = text(libevdev_get_phys(dev_));
  identity_.name = text(libevdev_get_name(dev_));
  // Walking the codes upwards leaves buttons_ in ascending order.
  for (unsigned code = 0; code <= KEY_MAX; ++code) {
    if (input::isButtonCode(static_cast<std::uint16_t>(code)) &&
        libevdev_has_event_code(dev_, EV_KEY, code) == 1) {
      buttons_.push_back(static_cast<std::uint16_t>(code));
    }
  }
}

EvdevDevice::~EvdevDevice() {
  // The lamps go dark while the device is still open. libevdev_free does not close the descriptor,
  // so that is done separately.
  for (int i = 0; i < lamps_.count(); ++i) lamps_.set(i, false);
  libevdev_free(dev_);
  ::close(fd_);
}

void EvdevDevice::setLamp(int index, bool on) {
  lamps_.set(index, on);
  std::string error = lamps_.takeError();
  if (!error.empty() && messages_) messages_->push_back(std::move(error));
}

// Appends to out and returns only when nothing is waiting or the device fails; events read before
// a failure stay in out. The descriptor must be non-blocking, or the call would wait instead of
// getting -EAGAIN.
InputDevice::ReadStatus EvdevDevice::read(std::vector<InputEvent>& out) {
  input_event ev{};
  for (;;) {
    int rc = libevdev_next_event(dev_, LIBEVDEV_READ_FLAG_NORMAL, &ev);
    if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
      out.push_back(fromKernel(ev));
      continue;
    }
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      InputEvent dropped = fromKernel(ev);  // the SYN_DROPPED itself
      out.push_back(dropped);
      // libevdev's resync of the state: read off, not passed on. What comes
      // after it is whole again, so the lost report ends here.
      do {
        rc = libevdev_next_event(dev_, LIBEVDEV_READ_FLAG_SYNC, &ev);
      } while (rc == LIBEVDEV_READ_STATUS_SYNC);
      dropped.code = input::kSynReport;
      out.push_back(dropped);
      // -EAGAIN here only means the resync is finished, so normal reading resumes; another error
      // falls through to Gone.
      if (rc == -EAGAIN) continue;
    }
    if (rc == -EAGAIN) return ReadStatus::Ok;
    return ReadStatus::Gone;  // -ENODEV: unplugged; anything else: no use reading on
  }
}

}  // namespace buzz
