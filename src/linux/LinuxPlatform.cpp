/*
 * Lists serial ports by device path, makes the Linux platform object and judges from the
 * environment whether there is a display.
 */
#include "LinuxPlatform.h"

#include <QSerialPortInfo>
#include <QtGlobal>

QStringList LinuxPlatform::systemPorts() const {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports << info.systemLocation();  // "/dev/ttyUSB0": what the command line takes
  return ports;
}

void LinuxPlatform::addAboutToSystemMenu(QWidget&, std::function<void()>) {}

std::unique_ptr<PlatformServices> makePlatformServices() {
  return std::make_unique<LinuxPlatform>();
}

void attachTerminal() {}

bool displayAvailable() {
  // QT_QPA_PLATFORM counts even when empty; the other two must hold a value.
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
