#include "QtSerialBytePort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {

// Output to the box is a byte at a time; allow the driver this long per byte
// plus a margin before a write counts as failed.
constexpr int kWritePerByteMs = 1000;
constexpr int kWriteExtraMs = 5000;
constexpr qint64 kReadBufferBytes = 4096;

}  // namespace

QtSerialBytePort::QtSerialBytePort(const QString& location) : location_(location) {
  port_.setPortName(location);
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialBytePort::onError);
  connect(&port_, &QSerialPort::readyRead, this, &QtSerialBytePort::onReadyRead);
}

QtSerialBytePort::~QtSerialBytePort() {
  // Closing may report errors on a dead device; nobody listens any more.
  port_.disconnect(this);
  if (port_.isOpen()) port_.close();
}

std::unique_ptr<QtSerialBytePort> QtSerialBytePort::open(const QString& location,
                                                         std::uint32_t baud) {
  std::unique_ptr<QtSerialBytePort> p(new QtSerialBytePort(location));
  QSerialPort& sp = p->port_;
  sp.setReadBufferSize(kReadBufferBytes);
  // QSerialPort opens exclusively (lock file and TIOCEXCL) by itself.
  if (!sp.open(QIODevice::ReadWrite)) return nullptr;
  const bool lineOk = sp.setBaudRate(static_cast<qint32>(baud)) &&
                      sp.setDataBits(QSerialPort::Data8) && sp.setParity(QSerialPort::NoParity) &&
                      sp.setStopBits(QSerialPort::OneStop) &&
                      sp.setFlowControl(QSerialPort::NoFlowControl);
  if (!lineOk) return nullptr;
  // Modem lines are best effort: pseudo-terminals and some adapters have none.
  sp.setDataTerminalReady(true);
  sp.setRequestToSend(false);
  sp.clearError();
  if (p->lost_ || p->nodeGone()) return nullptr;
  return p;
}

bool QtSerialBytePort::write(const std::uint8_t* data, std::size_t n) {
  if (lost_) return false;
  const qint64 put = port_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(n));
  if (put != static_cast<qint64>(n)) return false;
  // Push it out now: the reply wait that follows measures from here.
  while (!lost_ && port_.bytesToWrite() > 0) {
    if (!port_.waitForBytesWritten(kWritePerByteMs * static_cast<int>(n) + kWriteExtraMs)) break;
  }
  return !lost_ && port_.bytesToWrite() == 0;
}

std::size_t QtSerialBytePort::read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) {
  if (lost_) return 0;
  QDeadlineTimer deadline(static_cast<qint64>(waitMs));
  while (!lost_ && port_.bytesAvailable() < static_cast<qint64>(n)) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0) break;
    // Blocks in poll(); returns on new bytes, an error or the time-out.
    if (!port_.waitForReadyRead(static_cast<int>(left))) break;
  }
  if (lost_) return 0;
  const qint64 take = std::min<qint64>(port_.bytesAvailable(), static_cast<qint64>(n));
  if (take <= 0) return 0;
  const qint64 got = port_.read(reinterpret_cast<char*>(buf), take);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t QtSerialBytePort::pending() {
  if (lost_) return 0;
  // A vanished USB adapter may leave a descriptor that reports nothing at all.
  if (nodeGone()) {
    markLost();
    return 0;
  }
  port_.clearError();
  // Take in what the driver holds, so the count is right also when no event
  // loop ran since the last call.
  if (port_.bytesAvailable() == 0) port_.waitForReadyRead(0);
  if (lost_) return 0;
  port_.clearError();
  return static_cast<std::size_t>(port_.bytesAvailable());
}

void QtSerialBytePort::onError(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::PermissionError:
    case QSerialPort::DeviceNotFoundError:
    // On a terminal whose device went away a read finds end of file: Qt
    // reports that as a read error and would otherwise keep polling it.
    case QSerialPort::ReadError:
      markLost();
      break;
    default:
      // Time-outs, line errors and unsupported modem lines pass; pending()
      // clears them.
      break;
  }
}

void QtSerialBytePort::onReadyRead() {
  if (port_.bytesAvailable() == 0) markLost();
}

void QtSerialBytePort::markLost() {
  if (lost_) return;
  lost_ = true;
  // Close soon, not here: this may run inside QSerialPort's own read handler,
  // which still touches its buffer after reporting the error. Until then the
  // link has dropped us anyway, or the event loop closes the descriptor so a
  // hung-up device cannot keep waking it.
  QTimer::singleShot(0, this, [this] {
    if (port_.isOpen()) port_.close();
  });
}

bool QtSerialBytePort::nodeGone() const {
  return !QFileInfo::exists(location_);
}
