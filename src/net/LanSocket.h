#pragma once

#include <QTcpSocket>

#include "GuardedSocket.h"

namespace buzznet {

// One connection of the LAN server's port: a GuardedSocket on plain TCP. It
// is a plain QTcpSocket until HttpGate hands it to the WebSocket server
// (upgrading); from then on its frames pass a FrameGuard (see GuardedSocket),
// and a frame over the limit is told by frameRefused.
class LanSocket : public GuardedSocket<QTcpSocket> {
  Q_OBJECT
 public:
  explicit LanSocket(QObject* parent = nullptr) : GuardedSocket<QTcpSocket>(parent) {
    onRefused = [this](qint64 bytes) { emit frameRefused(bytes); };
  }

 signals:
  // A frame over the limit came and was dropped: the data frames after it
  // are dropped too. bytes: refusedBytes().
  void frameRefused(qint64 bytes);
};

}  // namespace buzznet
