/*
 * Brings joystick and game pad reports from Raw Input to the feeds that RawInputDevice objects
 * read. scan lists the HID devices, and open stores a usable one's preparsed data in open_ under
 * its Raw Input handle, with a weak link to its feed. From then on the message loop reaches
 * onInput through windowProc and handleMessage; it finds the entry by handle, decodes the held
 * buttons and passes them to Feed::take. A removal marks the feed gone and drops the entry.
 * Reports of a device that no scan has opened are ignored.
 */
#include "RawInputDeviceList.h"

#include <windows.h>
// mingw-w64's HID headers declare C functions without extern "C".
extern "C" {
#include <hidsdi.h>  // with hidusage.h and hidpi.h
}

#include <algorithm>

namespace {

constexpr USHORT kGenericDesktop = 0x01;
constexpr USHORT kJoystick = 0x04;
constexpr USHORT kGamePad = 0x05;
constexpr USAGE kButtonPage = 0x09;
const wchar_t kWindowClass[] = L"buzzpanelRawInput";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExW is still running and again once the destructor has cleared it; such
  // messages get the default handling.
  auto* list = reinterpret_cast<RawInputDeviceList*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (list != nullptr && list->handleMessage(message, wParam, lParam)) {
    // WM_INPUT wants DefWindowProc for the system's clean-up of the input.
    if (message == WM_INPUT) return DefWindowProcW(window, message, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  // The first call measures and the second fills. The length is passed explicitly, so n counts no
  // terminator and the result needs no trimming.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring deviceName(HANDLE device) {
  UINT chars = 0;
  // With a null buffer the call returns 0 on success and puts the needed length, in characters,
  // into chars.
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &chars) != 0 || chars == 0)
    return {};
  std::wstring name(chars, L'\0');
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &chars) == static_cast<UINT>(-1))
    return {};
  // Cut at the first null: a terminator left inside the string would make the path differ from the
  // same path held elsewhere.
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name;
}

// A HID string of the device (serial, product), empty when it has none.
template <typename Get>
std::string hidString(HANDLE file, Get get) {
  wchar_t buf[127] = {};  // the USB limit for a string descriptor
  if (file == INVALID_HANDLE_VALUE || !get(file, buf, sizeof buf)) return {};
  buf[126] = L'\0';
  return narrow(buf);
}

}  // namespace

RawInputDeviceList::RawInputDeviceList() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW cls = {};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.lpszClassName = kWindowClass;
  RegisterClassExW(&cls);  // fails harmlessly when a second list registers it again
  HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
  window_ = window;
  if (window == nullptr) {
    messages_.push_back("Gamepads: no window for Raw Input (error " +
                        std::to_string(GetLastError()) + ")");
    return;
  }
  // Set before the registration below, so the list is already reachable when the first WM_INPUT
  // comes.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  RAWINPUTDEVICE want[2] = {};
  for (int i = 0; i < 2; ++i) {
    want[i].usUsagePage = kGenericDesktop;
    want[i].usUsage = i == 0 ? kJoystick : kGamePad;
    want[i].dwFlags = RIDEV_INPUTSINK | RIDEV_DEVNOTIFY;
    want[i].hwndTarget = window;
  }
  if (!RegisterRawInputDevices(want, 2, sizeof want[0]))
    messages_.push_back("Gamepads: Raw Input refused the registration (error " +
                        std::to_string(GetLastError()) + ")");
}

RawInputDeviceList::~RawInputDeviceList() {
  if (window_ == nullptr) return;
  // RIDEV_REMOVE requires a null hwndTarget, which the zeroed array provides.
  RAWINPUTDEVICE none[2] = {};
  for (int i = 0; i < 2; ++i) {
    none[i].usUsagePage = kGenericDesktop;
    none[i].usUsage = i == 0 ? kJoystick : kGamePad;
    none[i].dwFlags = RIDEV_REMOVE;
  }
  RegisterRawInputDevices(none, 2, sizeof none[0]);
  // DestroyWindow sends messages to windowProc while it runs; with the pointer cleared they no
  // longer reach a list that is being destroyed.
  SetWindowLongPtrW(static_cast<HWND>(window_), GWLP_USERDATA, 0);
  DestroyWindow(static_cast<HWND>(window_));
}

void RawInputDeviceList::takeMessages(std::vector<std::string>& out) {
  for (std::string& m : messages_) out.push_back(std::move(m));
  messages_.clear();
}

std::vector<std::unique_ptr<buzz::InputDevice>> RawInputDeviceList::scan(
    const std::vector<std::string>& openNodes) {
  std::vector<std::unique_ptr<buzz::InputDevice>> out;
  UINT count = 0;
  if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0) return out;
  std::vector<RAWINPUTDEVICELIST> all(count);
  const UINT got = GetRawInputDeviceList(all.data(), &count, sizeof(RAWINPUTDEVICELIST));
  if (got == static_cast<UINT>(-1)) return out;
  // Devices may go between the two calls, so the list is cut to what was filled in. If one came
  // instead, the buffer is too small, the call above fails and this scan finds nothing new; the
  // next one counts afresh.
  all.resize(got);
  std::set<std::string> present;
  for (const RAWINPUTDEVICELIST& d : all) {
    if (d.dwType != RIM_TYPEHID) continue;
    const std::string path = narrow(deviceName(d.hDevice));
    if (path.empty()) continue;
    present.insert(path);
    // Paths already open, or known to have no buttons, still count as present above, so the
    // clean-up after the loop keeps their entries in noButtons_.
    if (noButtons_.count(path) != 0 ||
        std::find(openNodes.begin(), openNodes.end(), path) != openNodes.end())
      continue;
    if (auto device = open(d.hDevice, path)) out.push_back(std::move(device));
  }
  // A device unplugged may come back with its buttons: look at it again then.
  std::erase_if(noButtons_, [&](const std::string& p) { return present.count(p) == 0; });
  return out;
}

// Builds the device for one handle, or returns null when it is no joystick or game pad, gives no
// preparsed data or has no button with a code. Just the last case is remembered in noButtons_; the
// others are tried again at the next scan.
std::unique_ptr<buzz::InputDevice> RawInputDeviceList::open(void* handle, const std::string& path) {
  HANDLE device = static_cast<HANDLE>(handle);
  RID_DEVICE_INFO info = {};
  info.cbSize = sizeof info;
  UINT size = sizeof info;
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1) ||
      info.dwType != RIM_TYPEHID || info.hid.usUsagePage != kGenericDesktop ||
      (info.hid.usUsage != kJoystick && info.hid.usUsage != kGamePad))
    return nullptr;
  UINT bytes = 0;
  GetRawInputDeviceInfoW(device, RIDI_PREPARSEDDATA, nullptr, &bytes);
  Open entry;
  // The entry owns these bytes, since onInput needs them for decoding as long as the device is
  // open.
  entry.preparsed.resize(bytes);
  if (bytes == 0 || GetRawInputDeviceInfoW(device, RIDI_PREPARSEDDATA, entry.preparsed.data(),
                                           &bytes) == static_cast<UINT>(-1))
    return nullptr;
  auto* preparsed = reinterpret_cast<PHIDP_PREPARSED_DATA>(entry.preparsed.data());

  buzz::InputDeviceIdentity id;
  id.vendor = static_cast<std::uint16_t>(info.hid.dwVendorId);
  id.product = static_cast<std::uint16_t>(info.hid.dwProductId);
  id.physPath = path;
  // Opened without access rights: enough for the HID strings, and no other
  // program loses the device.
  HANDLE file = CreateFileW(deviceName(device).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  id.serial = hidString(file, HidD_GetSerialNumberString);
  id.name = hidString(file, HidD_GetProductString);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (id.name.empty()) id.name = path;

  HidButtonTracker::Layout layout = HidButtonTracker::Layout::Joystick;
  // isBuzz comes before the usage, so a receiver keeps the Buzz layout even if it reports itself
  // as a game pad.
  if (id.isBuzz())
    layout = HidButtonTracker::Layout::Buzz;
  else if (info.hid.usUsage == kGamePad)
    layout = HidButtonTracker::Layout::Gamepad;

  HIDP_CAPS caps = {};
  std::vector<std::uint16_t> buttons;
  if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS && caps.NumberInputButtonCaps > 0) {
    USHORT n = caps.NumberInputButtonCaps;
    std::vector<HIDP_BUTTON_CAPS> bcaps(n);
    if (HidP_GetButtonCaps(HidP_Input, bcaps.data(), &n, preparsed) == HIDP_STATUS_SUCCESS) {
      for (USHORT i = 0; i < n; ++i) {
        const HIDP_BUTTON_CAPS& b = bcaps[i];
        if (b.UsagePage != kButtonPage) continue;
        // A single usage becomes a range of one: usage 5 gives lo = hi = 5 and one pass of the
        // loop.
        const USAGE lo = b.IsRange ? b.Range.UsageMin : b.NotRange.Usage;
        const USAGE hi = b.IsRange ? b.Range.UsageMax : b.NotRange.Usage;
        // u is wider than USAGE on purpose: with hi = 0xFFFF a 16-bit counter would wrap to 0 and
        // the loop would not end.
        for (unsigned u = lo; u <= hi && u <= 0xFFFF; ++u) {
          const std::uint16_t code =
              HidButtonTracker::linuxCode(static_cast<std::uint16_t>(u), layout);
          // Code 0 means the layout has no key for this usage, so it is left out.
          if (code != 0) buttons.push_back(code);
        }
      }
    }
  }
  // RawInputDevice expects its buttons ascending, and unique removes just neighbouring duplicates,
  // so the sort has to come first. Codes 290, 288, 290 become 288, 290.
  std::sort(buttons.begin(), buttons.end());
  buttons.erase(std::unique(buttons.begin(), buttons.end()), buttons.end());
  if (buttons.empty()) {
    noButtons_.insert(path);
    return nullptr;
  }
  auto feed = std::make_shared<RawInputDevice::Feed>(layout);
  entry.feed = feed;
  // Assignment rather than insertion: an entry left under the same handle by an earlier device is
  // replaced. The entry's link is weak, so the feed lives as long as the returned device.
  open_[handle] = std::move(entry);
  return std::make_unique<RawInputDevice>(path, std::move(id), std::move(buttons), feed);
}

bool RawInputDeviceList::handleMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  if (message == WM_INPUT) {
    onInput(reinterpret_cast<void*>(lParam));
    return true;
  }
  if (message == WM_INPUT_DEVICE_CHANGE) {
    // Arrivals are found by the next scan; a removal ends the open device.
    if (wParam == GIDC_REMOVAL) onRemoved(reinterpret_cast<void*>(lParam));
    return true;
  }
  return false;
}

void RawInputDeviceList::onInput(void* rawInput) {
  // The moment the report is taken: the closest Raw Input lets us see.
  const std::int64_t nowUs = clock_.nowMicros();
  HRAWINPUT handle = static_cast<HRAWINPUT>(rawInput);
  UINT size = 0;
  // The first call asks for the size alone. Anything shorter than a header is dropped before the
  // header's fields are read.
  if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 ||
      size < sizeof(RAWINPUTHEADER))
    return;
  buffer_.resize(size);
  if (GetRawInputData(handle, RID_INPUT, buffer_.data(), &size, sizeof(RAWINPUTHEADER)) != size)
    return;
  const auto* raw = reinterpret_cast<const RAWINPUT*>(buffer_.data());
  if (raw->header.dwType != RIM_TYPEHID) return;
  const auto it = open_.find(raw->header.hDevice);
  if (it == open_.end()) return;
  // Locked once for the whole message, so the feed outlives the loop below.
  const std::shared_ptr<RawInputDevice::Feed> feed = it->second.feed.lock();
  if (!feed) {
    open_.erase(it);  // the source closed it
    return;
  }
  auto* preparsed = reinterpret_cast<PHIDP_PREPARSED_DATA>(it->second.preparsed.data());
  const DWORD reportSize = raw->data.hid.dwSizeHid;
  const DWORD reports = raw->data.hid.dwCount;
  // Windows' sizes are trusted no further than the buffer it filled.
  const std::size_t header = offsetof(RAWINPUT, data.hid.bRawData);
  // The reports lie back to back after the header. In a 64-bit build bRawData starts at byte 32,
  // so two reports of 8 bytes need 48.
  if (reportSize == 0 || header + std::size_t{reportSize} * reports > buffer_.size()) return;
  // The most button usages one report can hold at once, so the array is large enough for each
  // report of this device.
  const ULONG most = HidP_MaxUsageListLength(HidP_Input, kButtonPage, preparsed);
  std::vector<USAGE> usages(most);
  std::vector<std::uint16_t> down;
  for (DWORD r = 0; r < reports; ++r) {
    auto* report = reinterpret_cast<PCHAR>(const_cast<BYTE*>(raw->data.hid.bRawData)) +
                   std::size_t{reportSize} * r;
    // HidP_GetUsages takes the capacity in n and returns the count there. Without the reset, a
    // report with one button held would leave room for just one in the next.
    ULONG n = most;
    const NTSTATUS status = HidP_GetUsages(HidP_Input, kButtonPage, 0, usages.data(), &n, preparsed,
                                           report, reportSize);
    // A report of another ID holds no buttons: it releases nothing.
    if (status != HIDP_STATUS_SUCCESS) continue;
    // With no button held, n is 0 and down becomes empty. That still goes to take, as it is how
    // the last release is noticed.
    down.assign(usages.begin(), usages.begin() + n);
    feed->take(down, nowUs);
  }
}

void RawInputDeviceList::onRemoved(void* device) {
  const auto it = open_.find(device);
  if (it == open_.end()) return;
  // The feed outlives its entry here: the device still holds it and reports Gone at its next read.
  // Later messages with this handle find no entry and are dropped.
  if (const auto feed = it->second.feed.lock()) feed->gone = true;
  open_.erase(it);
}
