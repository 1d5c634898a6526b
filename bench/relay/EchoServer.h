#pragma once

#include <QObject>

class QWebSocketServer;

namespace buzz::bench {

// A bare WebSocket echo on loopback, the relay bench's baseline: each text
// frame goes back to its sender as it came, nothing parsed, nothing checked.
class EchoServer : public QObject {
  Q_OBJECT
 public:
  explicit EchoServer(QObject* parent = nullptr);
  // Listens on 127.0.0.1, any free port; false when it cannot.
  bool listen();
  quint16 port() const;

 private:
  QWebSocketServer* server_;
};

}  // namespace buzz::bench
