#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <memory>

#include "link/BytePort.h"

// A serial port for the link over QSerialPort: 8N1, no flow control, DTR on,
// RTS off, 4096-byte read buffer. Blocking reads wait on the calling thread
// (the UI thread, as the box protocol is synchronous) and never spin.
//
// The port counts as lost once the device reports a resource, permission,
// not-found or read error, a readyRead brings nothing, or the device node is
// gone. A lost port stays lost: the link opens the name afresh.
class QtSerialBytePort : public QObject, public buzz::BytePort {
  Q_OBJECT

 public:
  // Opens the device path exclusively; null when that fails.
  static std::unique_ptr<QtSerialBytePort> open(const QString& location, std::uint32_t baud);
  ~QtSerialBytePort() override;

  bool write(const std::uint8_t* data, std::size_t n) override;
  std::size_t read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) override;
  std::size_t pending() override;
  bool lost() const override { return lost_; }

  const QString& location() const { return location_; }

 private:
  explicit QtSerialBytePort(const QString& location);
  void onError(QSerialPort::SerialPortError error);
  void onReadyRead();
  void markLost();
  bool nodeGone() const;

  QSerialPort port_;
  QString location_;
  bool lost_ = false;
};
