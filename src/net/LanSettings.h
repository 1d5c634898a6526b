#pragma once

#include <QHostAddress>
#include <QString>
#include <QtGlobal>

namespace buzznet {

// How the LAN server listens and what it allows; the defaults are the program's.
struct LanSettings {
  quint16 port = 8080;  // 0: any free port (tests)
  // Where to listen: QHostAddress::Any (every interface) unless the quiz
  // master named one address.
  QHostAddress address = QHostAddress::Any;
  int maxConnections = 128;  // connections at once, of every listener; one more is told "full"
  int maxPendingHttp = 32;   // connections still sending their request head; more wait
  // A request head must be whole within this many milliseconds.
  int headTimeoutMs = 5000;
  // Unsent bytes past which a WebSocket whose peer does not read is cut off.
  qint64 maxUnsentBytes = qint64{1} << 20;
  // The pages' language, told to each page in "hello": "ru" or "en" (the
  // console's); the server's own words follow the translators installed.
  QString language = QStringLiteral("ru");
};

}  // namespace buzznet
