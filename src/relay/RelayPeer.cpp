#include "RelayPeer.h"

#include <QtEndian>

#include "ConsoleEnvelope.h"

namespace buzzrelay {

namespace {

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

RelayPeer::RelayPeer(std::uint64_t id, Kind kind, QWebSocket* socket, QTcpSocket* tcp,
                     std::int64_t nowUs, qint64 maxUnsentBytes)
    : lastHeardUs(nowUs),
      lastPingUs(nowUs),
      // A console forwards every peer's frames; a peer has the LAN's 40 a second.
      frames(kind == Kind::Console ? 8000 : 40, kind == Kind::Console ? 8000 : 40),
      id_(id),
      kind_(kind),
      maxUnsent_(maxUnsentBytes),
      socket_(socket),
      tcp_(tcp),
      address_(socket->peerAddress()),
      openedUs_(nowUs) {}

bool RelayPeer::sendText(const QString& text) {
  if (state_ != State::Open || socket_ == nullptr ||
      socket_->state() != QAbstractSocket::ConnectedState)
    return false;
  // A peer that stopped reading would make the relay buffer without end.
  if (socket_->bytesToWrite() > maxUnsent_) {
    state_ = State::Gone;
    return false;
  }
  socket_->sendTextMessage(text);
  return true;
}

void RelayPeer::fail(const QString& code, const QString& text, int closeCode, std::int64_t nowUs) {
  sendText(ConsoleEnvelope::error(code, text));
  closeWith(closeCode, code, nowUs);
}

void RelayPeer::closeWith(int closeCode, const QString& reason, std::int64_t nowUs) {
  if (state_ != State::Open) return;
  state_ = State::Closing;
  closingSinceUs_ = nowUs;
  if (socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) return;
  if (tcp_ != nullptr) {
    // Straight onto the connection, behind what was sent: QWebSocket::close
    // would close the connection with the peer's frames unread, a reset that
    // can lose the error. When the peer answers, Qt completes the close.
    tcp_->write(closeFrame(closeCode, reason));
  } else {
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode), reason);
  }
}

void RelayPeer::abort() {
  state_ = State::Gone;
  if (socket_ != nullptr) socket_->abort();
}

}  // namespace buzzrelay
