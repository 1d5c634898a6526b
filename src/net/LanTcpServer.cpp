#include "LanTcpServer.h"

#include "LanSocket.h"

namespace buzznet {

void LanTcpServer::incomingConnection(qintptr handle) {
  auto* socket = new LanSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  addPendingConnection(socket);
}

}  // namespace buzznet
