/*
 * Maps the chosen name to a device location and lets QtSerialBytePort open it, passing on its null
 * on failure.
 */
#include "QtPortOpener.h"

#include "QtSerialBytePort.h"

QString QtPortOpener::deviceLocation(const std::string& name) {
  const QString n = QString::fromStdString(name);
#ifdef Q_OS_WIN
  return n;
#else
  if (n.size() > 3 && n.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
    bool ok = false;
    const int number = n.mid(3).toInt(&ok);
    // COM3 gives /dev/ttyS2; COM0 and COMx fall through unchanged.
    if (ok && number >= 1) return QStringLiteral("/dev/ttyS%1").arg(number - 1);
  }
  return n;
#endif
}

std::unique_ptr<buzz::BytePort> QtPortOpener::open(const std::string& name, std::uint32_t baud) {
  return QtSerialBytePort::open(deviceLocation(name), baud);
}
