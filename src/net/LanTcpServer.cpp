#include "LanTcpServer.h"

#include "LanSocket.h"

namespace buzznet {

void LanTcpServer::incomingConnection(qintptr handle) {
  auto* socket = new LanSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  // Frames are small and each waits for an answer: Nagle's wait for an ACK
  // the peer delays would hold them up to 40 ms.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  addPendingConnection(socket);
}

}  // namespace buzznet
