#include "LanClient.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QtEndian>

namespace buzznet {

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

LanClient::LanClient(PhoneId id, QWebSocket* socket, QTcpSocket* tcp, std::int64_t nowUs,
                     qint64 maxUnsentBytes)
    : connectedUs(nowUs),
      lastPongUs(nowUs),
      id_(id),
      maxUnsent_(maxUnsentBytes),
      socket_(socket),
      tcp_(tcp),
      peer_(socket->peerAddress()),
      peerPort_(socket->peerPort()) {}

QString LanClient::describe() const {
  QString who = peer_.toString() + QLatin1Char(':') + QString::number(peerPort_);
  if (role == Role::Phone) who += QStringLiteral(" (") + teamName + QLatin1Char(')');
  if (role == Role::Board) who += QCoreApplication::translate("LanClient", " (табло)");
  if (role == Role::Host) who += QCoreApplication::translate("LanClient", " (пульт ведущего)");
  return who;
}

void LanClient::send(const QJsonObject& message) {
  if (state_ != State::Open || socket_ == nullptr ||
      socket_->state() != QAbstractSocket::ConnectedState)
    return;
  // A peer that stopped reading would make the server buffer without end.
  // Aborting here would end the connection inside this call; the server does.
  if (socket_->bytesToWrite() > maxUnsent_) {
    state_ = State::Gone;
    return;
  }
  socket_->sendTextMessage(
      QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void LanClient::fail(const QString& code, const QString& text, int closeCode, std::int64_t nowUs) {
  send(QJsonObject{{"type", "error"}, {"code", code}, {"text", text}});
  if (closeCode == 0 || state_ != State::Open) return;
  state_ = State::Closing;
  closingSinceUs_ = nowUs;
  if (socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) return;
  if (tcp_ != nullptr) {
    // Straight onto the connection, behind the error. QWebSocket::close would
    // also close the connection at once, and a connection closed with the
    // peer's frames unread is reset, which can lose the error and the code.
    // When the peer answers, Qt completes the close.
    tcp_->write(closeFrame(closeCode, code));
  } else {
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode), code);
  }
}

void LanClient::abort() {
  state_ = State::Gone;
  if (socket_ != nullptr) socket_->abort();
}

}  // namespace buzznet
