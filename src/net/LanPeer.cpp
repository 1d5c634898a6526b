#include "LanPeer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>

#include "LanSocket.h"

namespace buzznet {

namespace {

constexpr int kLingerMs = 2000;  // for the peer to answer a close

// A close frame as a server sends it (unmasked): the code, then the reason.
QByteArray closeFrame(int code, const QString& reason) {
  QByteArray payload(2, '\0');
  qToBigEndian(static_cast<quint16>(code), payload.data());
  payload += reason.toUtf8().left(123);  // a control frame holds at most 125 bytes
  QByteArray frame;
  frame += static_cast<char>(0x88);  // FIN, opcode 8
  frame += static_cast<char>(payload.size());
  return frame + payload;
}

}  // namespace

PeerOrigin LanPeer::originOf(const QWebSocket* socket) {
  const QString address = socket->peerAddress().toString();
  return PeerOrigin{address, address + QLatin1Char(':') + QString::number(socket->peerPort()),
                    PeerPurpose::Any, QStringLiteral("lan")};
}

LanPeer::LanPeer(QWebSocket* socket, QTcpSocket* tcp, qint64 maxUnsentBytes)
    : PeerConnection(originOf(socket)), socket_(socket), tcp_(tcp), maxUnsent_(maxUnsentBytes) {
  // After the close the peer's frames are read and dropped.
  QObject::connect(socket, &QWebSocket::textMessageReceived, context_.get(),
                   [this](const QString& text) {
                     if (!closed_) received(text);
                   });
  QObject::connect(socket, &QWebSocket::binaryMessageReceived, context_.get(),
                   [this](const QByteArray& data) {
                     if (!closed_) refused(BadFrame::Binary, data.size());
                   });
  QObject::connect(socket, &QWebSocket::disconnected, context_.get(), [this] { end(); });
  if (auto* guarded = qobject_cast<LanSocket*>(tcp)) {
    QObject::connect(guarded, &LanSocket::frameRefused, context_.get(), [this](qint64 bytes) {
      if (!closed_) refused(BadFrame::TooLarge, bytes);
    });
  }
}

LanPeer::~LanPeer() {
  context_.reset();  // nothing calls into this object any more
  if (socket_ == nullptr) return;
  QWebSocket* s = socket_;
  if (closed_ && !aborted_ && connected() && tcp_ != nullptr) {
    // The close finishes when the peer answers, or the connection goes
    // (with the port's server, when the server stops), or after a while.
    QObject::connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(tcp_, &QObject::destroyed, s, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, s, [s, tcp = tcp_] {
      if (tcp != nullptr) s->abort();
    });
    return;
  }
  s->abort();
  s->deleteLater();
}

bool LanPeer::connected() const {
  return socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState;
}

void LanPeer::handlersSet() {
  // A frame over the limit may have come right behind the request.
  const auto* guarded = qobject_cast<const LanSocket*>(tcp_.data());
  if (guarded != nullptr && guarded->refusedBytes() >= 0)
    refused(BadFrame::TooLarge, guarded->refusedBytes());
}

void LanPeer::send(const QString& text) {
  if (ended() || closed_ || !connected()) return;
  // A peer that stopped reading would make the server buffer without end.
  // Aborting here would end the connection inside the owner's call; the
  // owner does, when it was told.
  if (socket_->bytesToWrite() > maxUnsent_) {
    end();
    return;
  }
  socket_->sendTextMessage(text);
}

void LanPeer::close(int code, const QString& reason) {
  if (closed_ || ended()) return;
  closed_ = true;
  if (!connected()) return;
  if (tcp_ != nullptr) {
    // Straight onto the connection, behind what was sent. QWebSocket::close
    // would also close the connection at once, and a connection closed with
    // the peer's frames unread is reset, which can lose the last frames and
    // the code. When the peer answers, Qt completes the close.
    // Out at once: the connection may not outlive this event (the server's stop).
    tcp_->write(closeFrame(code, reason));
    tcp_->flush();
  } else {
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
  }
}

void LanPeer::abort() {
  aborted_ = true;
  if (socket_ != nullptr) socket_->abort();
}

}  // namespace buzznet
