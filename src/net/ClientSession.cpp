/*
 * Sends one peer its messages as compact JSON text and moves the session from Open to Closing or
 * Gone, after which send() drops everything.
 */
#include "ClientSession.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace buzznet {

ClientSession::ClientSession(PhoneId id, std::unique_ptr<PeerConnection> peer, std::int64_t nowUs)
    : connectedUs(nowUs), lastPongUs(nowUs), id_(id), peer_(std::move(peer)) {}

QString ClientSession::describe() const {
  QString who = peer_->origin().label;
  if (role == Role::Phone) who += QStringLiteral(" (") + teamName + QLatin1Char(')');
  if (role == Role::Board) who += QCoreApplication::translate("ClientSession", " (табло)");
  if (role == Role::Host) who += QCoreApplication::translate("ClientSession", " (пульт ведущего)");
  return who;
}

void ClientSession::send(const QJsonObject& message) {
  if (state_ != State::Open) return;
  peer_->send(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void ClientSession::fail(const QString& code, const QString& text, int closeCode,
                         std::int64_t nowUs) {
  send(QJsonObject{{"type", "error"}, {"code", code}, {"text", text}});
  // Code 0 leaves the session open. The state is read again because the send above may have ended
  // the connection, and Gone must not turn back into Closing.
  if (closeCode == 0 || state_ != State::Open) return;
  state_ = State::Closing;
  closingSinceUs_ = nowUs;
  peer_->close(closeCode, code);
}

void ClientSession::abort() {
  // Set first, so an end reported from inside the peer's abort finds the session already Gone.
  state_ = State::Gone;
  peer_->abort();
}

}  // namespace buzznet
