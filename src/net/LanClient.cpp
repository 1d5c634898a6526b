#include "LanClient.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace buzznet {

LanClient::LanClient(PhoneId id, QWebSocket* socket, std::int64_t nowUs)
    : connectedUs(nowUs),
      lastPongUs(nowUs),
      id_(id),
      socket_(socket),
      peer_(socket->peerAddress()),
      peerPort_(socket->peerPort()) {}

QString LanClient::describe() const {
  QString who = peer_.toString() + QLatin1Char(':') + QString::number(peerPort_);
  if (role == Role::Phone) who += QStringLiteral(" (") + teamName + QLatin1Char(')');
  if (role == Role::Board) who += QCoreApplication::translate("LanClient", " (табло)");
  return who;
}

void LanClient::send(const QJsonObject& message) {
  if (socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) return;
  // A peer that stopped reading would make the server buffer without end.
  if (socket_->bytesToWrite() > kMaxUnsentBytes) {
    socket_->abort();
    return;
  }
  socket_->sendTextMessage(
      QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void LanClient::fail(const QString& code, const QString& text, int closeCode) {
  send(QJsonObject{{"type", "error"}, {"code", code}, {"text", text}});
  if (closeCode != 0 && socket_ != nullptr)
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode), code);
}

}  // namespace buzznet
