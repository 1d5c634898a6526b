/*
 * Joins the Windows implementations of ports, sound and input to the Qt program.
 * makePlatformServices builds the one object that holds them, and its constructor works out the
 * sound folders from the application's directory. The application object must therefore exist
 * first, and must outlive the platform once a menu filter is installed.
 */
#include "WindowsPlatform.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QSerialPortInfo>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "ParentConsole.h"
#include "platform/SoundDirs.h"

namespace {

// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so the id must be a multiple of
// 16, and below 0xF000, where the system's own commands begin. 16 & 0xFFF0 is still 16.
constexpr UINT kAboutCommand = 16;

std::vector<std::wstring> nativeSoundDirs() {
  std::vector<std::wstring> dirs;
  for (const QString& dir : soundSearchDirs(QCoreApplication::applicationDirPath()))
    dirs.push_back(QDir::toNativeSeparators(dir).toStdWString());
  return dirs;
}

}  // namespace

// Catches the system menu's About entry of one window.
class SystemMenuFilter : public QAbstractNativeEventFilter {
 public:
  SystemMenuFilter(HWND window, std::function<void()> onAbout)
      : window_(window), onAbout_(std::move(onAbout)) {}

  bool nativeEventFilter(const QByteArray&, void* message, qintptr* result) override {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->hwnd != window_ || msg->message != WM_SYSCOMMAND ||
        (msg->wParam & 0xFFF0) != kAboutCommand)
      return false;
    onAbout_();
    *result = 0;
    return true;
  }

 private:
  HWND window_;
  std::function<void()> onAbout_;
};

WindowsPlatform::WindowsPlatform() : sounds_(nativeSoundDirs()) {}

WindowsPlatform::~WindowsPlatform() {
  // Qt keeps a plain pointer to the filter, so it is taken out before menuFilter_ frees it.
  if (menuFilter_) QCoreApplication::instance()->removeNativeEventFilter(menuFilter_.get());
}

QStringList WindowsPlatform::systemPorts() const {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports << info.portName();  // "COM7"; its location is "\\.\COM7"
  return ports;
}

void WindowsPlatform::addAboutToSystemMenu(QWidget& window, std::function<void()> onAbout) {
  const auto hwnd = reinterpret_cast<HWND>(window.winId());
  // FALSE gives the window's own copy of the menu, which can be changed; TRUE would reset it.
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kAboutCommand, L"&About buzzpanel...");
  if (menuFilter_) QCoreApplication::instance()->removeNativeEventFilter(menuFilter_.get());
  menuFilter_ = std::make_unique<SystemMenuFilter>(hwnd, std::move(onAbout));
  QCoreApplication::instance()->installNativeEventFilter(menuFilter_.get());
}

std::unique_ptr<PlatformServices> makePlatformServices() {
  return std::make_unique<WindowsPlatform>();
}

void attachTerminal() {
  attachParentConsole();
}

bool displayAvailable() {
  return true;
}
