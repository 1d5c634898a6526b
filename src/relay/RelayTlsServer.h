#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

namespace buzzrelay {

// The relay's listening port with TLS: each connection is a guarded
// QSslSocket (buzznet::GuardedSocket) that starts the server's handshake at
// once, so what HttpGate reads is the request in the clear.
class RelayTlsServer : public QTcpServer {
  Q_OBJECT
 public:
  RelayTlsServer(QSslConfiguration tls, QObject* parent = nullptr)
      : QTcpServer(parent), tls_(std::move(tls)) {}

 protected:
  void incomingConnection(qintptr handle) override;

 private:
  QSslConfiguration tls_;
};

}  // namespace buzzrelay
