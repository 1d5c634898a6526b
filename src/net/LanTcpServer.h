#pragma once

#include <QTcpServer>

namespace buzznet {

// The LAN server's listening port: a QTcpServer whose connections are
// LanSockets, so each one can be guarded once it becomes a WebSocket.
class LanTcpServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit LanTcpServer(QObject* parent = nullptr) : QTcpServer(parent) {}

 protected:
  void incomingConnection(qintptr handle) override;
};

}  // namespace buzznet
