#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "PeerConnection.h"

namespace buzz::testing {

// The far end of a loopback connection, where a phone's page (or a board's,
// or the remote's) would be: it sends the server frames and keeps every frame
// the server sent it, in memory, with no socket in between. The test holds
// it; the server owns the LoopbackPeer it talks to, which fills it in.
class LoopbackEnd {
 public:
  // Every text frame the server sent, read as JSON, in order.
  QList<QJsonObject> received;
  // The server's close, once it came.
  bool closed = false;
  int closeCode = 0;
  QString closeReason;
  // The server ended the connection without a close.
  bool aborted = false;
  // Whether this end answers a close at once, as a browser does; false: the
  // server waits for an answer that never comes.
  bool answersClose = true;

  // A text frame to the server, delivered at once (as if read).
  void send(const QJsonObject& message) {
    sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
  }
  void sendText(const QString& text) {
    if (toServer_) toServer_(text);
  }
  // A frame the transport cannot hand over as text: binary, or over the limit.
  void sendBadFrame(buzznet::PeerConnection::BadFrame kind, qint64 bytes) {
    if (badToServer_) badToServer_(kind, bytes);
  }
  // This end goes away: the server is told the connection is gone.
  void hangUp() {
    if (leave_) leave_();
  }
  // The server still holds the connection.
  bool connected() const { return static_cast<bool>(toServer_); }

  // Takes the first frame of that type still kept; {} when there is none.
  QJsonObject take(const QString& type) {
    for (qsizetype i = 0; i < received.size(); ++i) {
      if (received[i].value("type").toString() == type) return received.takeAt(i);
    }
    return {};
  }
  // The types of the frames kept, in order, pings left out.
  QStringList types() const {
    QStringList t;
    for (const QJsonObject& m : received) {
      if (m.value("type").toString() != QLatin1String("ping")) t << m.value("type").toString();
    }
    return t;
  }

 private:
  friend class LoopbackPeer;
  // Set by the LoopbackPeer while the server holds it.
  std::function<void(const QString&)> toServer_;
  std::function<void(buzznet::PeerConnection::BadFrame, qint64)> badToServer_;
  std::function<void()> leave_;
};

}  // namespace buzz::testing
