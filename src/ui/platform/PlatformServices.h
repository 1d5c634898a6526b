#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace buzz {
class InputDeviceList;
class PortOpener;
class SoundPlayer;
}  // namespace buzz

// What the console takes from the operating system it runs on: the box's
// serial port, the cues, the input devices, the serial ports the system
// reports, the window's system menu. One implementation per system, chosen
// by the build (src/linux, src/windows), so no page or window asks which
// system it is on. Everything runs on the UI thread.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // The serial ports the system reports, as the port list and the command
  // line name them ("/dev/ttyUSB0" on Linux, "COM7" on Windows).
  virtual QStringList systemPorts() const = 0;
  // Opens the box's port by its name; owned by the services.
  virtual buzz::PortOpener& portOpener() = 0;
  // The cues; owned by the services.
  virtual buzz::SoundPlayer& sounds() = 0;
  // Gamepads, arcade encoders and Buzz! handsets; owned by the services,
  // null where the system has no reader for them.
  virtual buzz::InputDeviceList* inputDevices() = 0;
  // Adds "About buzzpanel..." to window's system menu where the system draws
  // one; onAbout runs when the quiz master picks it. window must be shown
  // and must outlive the services; elsewhere nothing happens.
  virtual void addAboutToSystemMenu(QWidget& window, std::function<void()> onAbout) = 0;
};

// The services of the system the program was built for. Needs the
// application (QApplication) to exist.
std::unique_ptr<PlatformServices> makePlatformServices();

// Called first in main, before anything prints: where the system gives a
// window program no terminal of its own, --help and --version still reach
// the one the program was started from.
void attachTerminal();

// True when a GUI can start. On X11/Wayland systems: QT_QPA_PLATFORM is set
// or DISPLAY or WAYLAND_DISPLAY is non-empty; on Windows always.
bool displayAvailable();
