#pragma once

#include <QString>
#include <memory>

#include "PeerListener.h"
#include "support/LoopbackEnd.h"
#include "support/LoopbackPeer.h"

namespace buzz::testing {

// A PeerListener in memory, as KDE Connect's loopback backend is: each
// connect() hands the server a new LoopbackPeer at once and gives the test
// its far end. Nothing under it is a socket, an address or a WebSocket, so a
// test drives the server's protocol alone.
class LoopbackListener : public buzznet::PeerListener {
 public:
  // A new connection from address, for purpose; its label is the address and
  // a number, as a port tells connections apart. Transport "loopback".
  std::shared_ptr<LoopbackEnd> connect(const QString& address = QStringLiteral("loop-1"),
                                       buzznet::PeerPurpose purpose = buzznet::PeerPurpose::Any) {
    auto end = std::make_shared<LoopbackEnd>();
    buzznet::PeerOrigin origin{address, address + QLatin1Char('#') + QString::number(++count_),
                               purpose, QStringLiteral("loopback")};
    handOut(std::make_unique<LoopbackPeer>(std::move(origin), end));
    return end;
  }

 private:
  int count_ = 0;
};

}  // namespace buzz::testing
