#include "input/InputDeviceSource.h"

#include <algorithm>
#include <utility>

#include "platform/MillisClock.h"

namespace buzz {

namespace {

// Readings older than this give way to a new one even when it is wider:
// both clocks run at the same rate, but one may be stepped (a suspend).
constexpr std::uint32_t kOffsetKeepMs = 1000;
// The read of one poll against the clock reading after it.
constexpr std::uint32_t kReadMarginTicks = 20;

}  // namespace

struct InputDeviceSource::Open {
  std::unique_ptr<InputDevice> device;
  std::string key;
  std::vector<std::uint16_t> down;         // codes held down, as reports said
  std::uint16_t reportMask = 0;            // bound buttons pressed in the report so far
  bool dropping = false;                   // after kSynDropped, until the next kSynReport
  std::optional<CapturedButton> captured;  // the first press of the report, for capture
};

InputDeviceSource::InputDeviceSource(InputDeviceList& list, MillisClock& clock, std::ostream& out)
    : InputDeviceSource(list, clock, out, Config{}) {}

InputDeviceSource::InputDeviceSource(InputDeviceList& list, MillisClock& clock, std::ostream& out,
                                     const Config& config)
    : list_(list), clock_(clock), out_(out), config_(config) {}

InputDeviceSource::~InputDeviceSource() {
  lightHandsetOf(std::nullopt);
}

void InputDeviceSource::setBindings(std::vector<ButtonBinding> bindings) {
  bindings_ = std::move(bindings);
}

void InputDeviceSource::captureNext(CaptureHandler handler) {
  capture_ = std::move(handler);
}

std::vector<InputDeviceIdentity> InputDeviceSource::devices() const {
  std::vector<InputDeviceIdentity> out;
  for (const auto& d : devices_) out.push_back(d->device->identity());
  return out;
}

void InputDeviceSource::poll() {
  scanIfDue();
  readAll();
}

void InputDeviceSource::scanIfDue() {
  const std::uint32_t now = clock_.nowMs();
  if (scanned_ && now - lastScanMs_ < config_.scanIntervalMs) return;
  scanned_ = true;
  lastScanMs_ = now;
  std::vector<std::string> nodes;
  for (const auto& d : devices_) nodes.push_back(d->device->node());
  for (auto& dev : list_.scan(nodes)) {
    if (!dev) continue;
    auto open = std::make_unique<Open>();
    open->key = dev->identity().key();
    open->device = std::move(dev);
    out_ << "Input device: " << open->device->identity().name << " (" << open->key << ") at "
         << open->device->node() << "\n"
         << std::flush;
    devices_.push_back(std::move(open));
  }
  std::vector<std::string> fresh;
  list_.takeMessages(fresh);
  for (std::string& m : fresh) {
    out_ << m << "\n" << std::flush;
    messages_.push_back(std::move(m));
    if (onMessage_) onMessage_(messages_.back());
  }
}

void InputDeviceSource::readAll() {
  for (auto it = devices_.begin(); it != devices_.end();) {
    Open& d = **it;
    scratch_.clear();
    const InputDevice::ReadStatus status = d.device->read(scratch_);
    if (!scratch_.empty()) {
      measureOffset();
      readDevice(d);
    }
    if (status == InputDevice::ReadStatus::Gone) {
      out_ << "Input device gone: " << d.device->identity().name << " (" << d.key << ")\n"
           << std::flush;
      it = devices_.erase(it);
    } else {
      ++it;
    }
  }
}

void InputDeviceSource::readDevice(Open& d) {
  for (const InputEvent& e : scratch_) {
    if (e.type == input::kSyn) {
      if (e.code == input::kSynDropped) {
        // The reports since the last one are lost: no press of them counts,
        // and nothing is known to be held.
        d.dropping = true;
        d.reportMask = 0;
        d.captured.reset();
        d.down.clear();
      } else if (e.code == input::kSynReport) {
        if (!d.dropping) endReport(d, e.timeUs);
        d.dropping = false;
        d.reportMask = 0;
        d.captured.reset();
      }
      continue;
    }
    if (e.type != input::kKey || d.dropping || !counts(d, e.code)) continue;
    const auto at = std::lower_bound(d.down.begin(), d.down.end(), e.code);
    const bool wasDown = at != d.down.end() && *at == e.code;
    if (e.value == 0) {
      if (wasDown) d.down.erase(at);
      continue;
    }
    if (e.value != 1 || wasDown) continue;  // auto-repeat, or a down we already had
    d.down.insert(at, e.code);
    if (capture_) {
      if (!d.captured) {
        d.captured = CapturedButton{d.key, d.device->identity().name, e.code};
      }
      continue;
    }
    d.reportMask = static_cast<std::uint16_t>(d.reportMask | boxButton(d, e.code));
  }
}

void InputDeviceSource::endReport(Open& d, std::int64_t timeUs) {
  if (d.captured && capture_) {
    CaptureHandler handler = std::move(capture_);
    capture_ = nullptr;
    handler(*d.captured);
    return;
  }
  if (d.reportMask == 0) return;
  const std::uint32_t ticks = toConsoleTicks(timeUs);
  pending_.push_back(
      SourcedEvent{ButtonEvent{kEventType, d.reportMask, ticks}, kDescriptor, ticks});
}

bool InputDeviceSource::counts(const Open& d, std::uint16_t code) const {
  if (!input::isButtonCode(code)) return false;
  if (!d.device->identity().isBuzz()) return true;
  // A handset's four colour buttons are for quiz games of its own; the big
  // red one, first of each five, is the team's.
  return code >= input::kBtnTriggerHappy1 && (code - input::kBtnTriggerHappy1) % 5 == 0;
}

std::uint16_t InputDeviceSource::boxButton(const Open& d, std::uint16_t code) const {
  for (const ButtonBinding& b : bindings_) {
    if (b.code == code && b.button >= 1 && b.button <= kButtonCount && b.deviceKey == d.key) {
      return buttonMask(b.button);
    }
  }
  return 0;
}

void InputDeviceSource::measureOffset() {
  // The device clock read between two readings of the console's: the offset
  // is known to within their distance.
  const std::uint32_t before = clock_.nowTicks();
  const std::int64_t deviceUs = list_.nowUs();
  const std::uint32_t after = clock_.nowTicks();
  const std::int64_t width = static_cast<std::int64_t>(after - before) * 100;
  const std::uint32_t nowMs = clock_.nowMs();
  if (offsetWidthUs_ >= 0 && width > offsetWidthUs_ && nowMs - offsetAtMs_ < kOffsetKeepMs) return;
  const std::uint32_t mid = before + (after - before) / 2;
  offsetTicks_ = static_cast<std::int64_t>(mid) - deviceUs / 100;
  offsetWidthUs_ = width;
  offsetAtMs_ = nowMs;
}

std::uint32_t InputDeviceSource::toConsoleTicks(std::int64_t timeUs) {
  const auto mapped = static_cast<std::uint32_t>(timeUs / 100 + offsetTicks_);
  const std::uint32_t now = clock_.nowTicks();
  // Never later than now: the report has come.
  return static_cast<std::int32_t>(mapped - now) > 0 ? now : mapped;
}

bool InputDeviceSource::hasEvents() {
  poll();
  return !pending_.empty();
}

void InputDeviceSource::drainInto(std::vector<SourcedEvent>& out) {
  // ButtonSources may drain without asking this source first (another had
  // events): what the devices hold now must not wait for the next poll.
  poll();
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

bool InputDeviceSource::stop() {
  pending_.clear();
  return true;
}

bool InputDeviceSource::restart(std::uint16_t& heldMask) {
  std::uint16_t held = 0;
  for (const auto& d : devices_) {
    for (std::uint16_t code : d->down)
      held = static_cast<std::uint16_t>(held | boxButton(*d, code));
  }
  heldMask = held;
  return true;
}

std::uint32_t InputDeviceSource::holdTicks(std::uint32_t) {
  return devices_.empty() ? 0 : kReadMarginTicks;
}

void InputDeviceSource::lightHandsetOf(std::optional<int> button) {
  const ButtonBinding* lit = nullptr;
  if (button) {
    for (const ButtonBinding& b : bindings_) {
      if (b.button == *button) lit = &b;
    }
  }
  for (const auto& d : devices_) {
    const int lamps = d->device->lampCount();
    if (lamps == 0) continue;
    int on = -1;
    if (lit != nullptr && lit->deviceKey == d->key && d->device->identity().isBuzz() &&
        lit->code >= input::kBtnTriggerHappy1) {
      on = (lit->code - input::kBtnTriggerHappy1) / 5;  // five buttons per handset
    }
    for (int i = 0; i < lamps; ++i) d->device->setLamp(i, i == on);
  }
}

}  // namespace buzz
