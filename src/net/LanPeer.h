#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "PeerConnection.h"

class QTcpSocket;
class QWebSocket;

namespace buzznet {

// A connection of the LAN: one QWebSocket (and the LanSocket under it) as a
// PeerConnection. Its origin is the peer's IP address (and port, in the
// label), for any purpose ("/ws"), transport "lan".
//
// A close goes straight onto the TCP connection behind what was sent, so the
// connection stays open for reading until the peer answers it (a connection
// closed with the peer's frames unread is reset, which can lose the last
// frames); Qt completes the close when the peer answers. A peer that leaves
// more than maxUnsentBytes unread is gone: it gets nothing more. A frame the
// LanSocket's guard refused is reported as TooLarge, a binary one as Binary.
//
// The sockets are the listener's children; destroyed after a close, this
// leaves the socket to finish it, and aborts it after 2 s.
class LanPeer : public PeerConnection {
 public:
  // socket: the WebSocket; tcp: the connection under it, null when not known.
  LanPeer(QWebSocket* socket, QTcpSocket* tcp, qint64 maxUnsentBytes);
  ~LanPeer() override;

  void send(const QString& text) override;
  void close(int code, const QString& reason) override;
  void abort() override;

 protected:
  void handlersSet() override;

 private:
  static PeerOrigin originOf(const QWebSocket* socket);
  bool connected() const;

  // The context of the sockets' connections to this object: they end with it.
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
  QPointer<QWebSocket> socket_;
  QPointer<QTcpSocket> tcp_;
  qint64 maxUnsent_;
  bool closed_ = false;
  bool aborted_ = false;
};

}  // namespace buzznet
