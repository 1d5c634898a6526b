#include "RelayTlsServer.h"

#include <QSslSocket>

#include "GuardedSocket.h"

namespace buzzrelay {

void RelayTlsServer::incomingConnection(qintptr handle) {
  auto* socket = new buzznet::GuardedSocket<QSslSocket>(this);
  socket->setSslConfiguration(tls_);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  // Small frames forwarded at once, never held for a delayed ACK (Nagle).
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // A handshake that fails ends the connection; one that stalls is cut with
  // the request head's timeout.
  connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
  socket->startServerEncryption();
  addPendingConnection(socket);
}

}  // namespace buzzrelay
