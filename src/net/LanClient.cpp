/*
 * Names a client for status lines and passes its messages to the peer as compact JSON, with state_
 * deciding what still goes out: anything sent once it has left Open is dropped.
 */
#include "LanClient.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace buzznet {

LanClient::LanClient(PhoneId id, std::unique_ptr<PeerConnection> peer, std::int64_t nowUs)
    : connectedUs(nowUs), lastPongUs(nowUs), id_(id), peer_(std::move(peer)) {}

QString LanClient::describe() const {
  QString who = peer_->origin().label;
  if (role == Role::Phone) who += QStringLiteral(" (") + teamName + QLatin1Char(')');
  if (role == Role::Board) who += QCoreApplication::translate("LanClient", " (табло)");
  if (role == Role::Host) who += QCoreApplication::translate("LanClient", " (пульт ведущего)");
  return who;
}

void LanClient::send(const QJsonObject& message) {
  if (state_ != State::Open) return;
  peer_->send(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// The error is sent while the state is still Open, as send would drop it afterwards. A second call
// on a closing client returns early and keeps the first closingSinceUs_.
void LanClient::fail(const QString& code, const QString& text, int closeCode, std::int64_t nowUs) {
  send(QJsonObject{{"type", "error"}, {"code", code}, {"text", text}});
  if (closeCode == 0 || state_ != State::Open) return;
  state_ = State::Closing;
  closingSinceUs_ = nowUs;
  peer_->close(closeCode, code);
}

void LanClient::abort() {
  // Set first, so that a send made during the peer's abort is dropped.
  state_ = State::Gone;
  peer_->abort();
}

}  // namespace buzznet
