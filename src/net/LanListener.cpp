/*
 * Joins an HttpGate, which holds the port and reads the request heads, to a QWebSocketServer that
 * does not listen itself and only performs handshakes. A socket goes from the gate through upgrade
 * into ws_, comes back in onNewWebSocket as a QWebSocket, and leaves through handOut as a LanPeer.
 * upgrading_ links the two steps, so that the peer gets its TCP socket too.
 */
#include "LanListener.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <memory>

#include "FrameReader.h"
#include "HttpGate.h"
#include "LanPeer.h"
#include "LanSocket.h"

namespace buzznet {

LanListener::LanListener(Clock clock, StatusLine status, QObject* parent) : QObject(parent) {
  gate_ = new HttpGate(
      std::move(clock), std::move(status), [this](QTcpSocket* socket) { upgrade(socket); }, this);
}

LanListener::~LanListener() {
  close();
}

void LanListener::setPackMediaRoute(const PackMediaRoute* route) {
  gate_->setPackMediaRoute(route);
}

void LanListener::setResultsRoute(const ResultsRoute* route) {
  gate_->setResultsRoute(route);
}

bool LanListener::listen(const LanSettings& settings, QString* error) {
  if (listening()) return true;
  // The gate goes first: when the port cannot be had, no ws_ is created.
  if (!gate_->listen(settings.address, settings.port, settings.maxPendingHttp,
                     settings.headTimeoutMs, error))
    return false;
  maxUnsentBytes_ = settings.maxUnsentBytes;
  ws_ = new QWebSocketServer(QStringLiteral("buzzpanel"), QWebSocketServer::NonSecureMode, this);
  ws_->setHandshakeTimeout(5000);
  connect(ws_, &QWebSocketServer::newConnection, this, &LanListener::onNewWebSocket);
  return true;
}

void LanListener::close() {
  upgrading_.clear();
  // The gate stops before ws_ is deleted, because upgrade hands its sockets to ws_.
  gate_->close();
  if (ws_ == nullptr) return;
  ws_->close();
  delete ws_;
  ws_ = nullptr;
}

bool LanListener::listening() const {
  return gate_->listening();
}

quint16 LanListener::port() const {
  return gate_->port();
}

void LanListener::expire(std::int64_t nowUs) {
  gate_->expire(nowUs);
}

void LanListener::upgrade(QTcpSocket* socket) {
  // Kept to find the WebSocket's connection when the handshake is done.
  std::erase_if(upgrading_, [](const QPointer<QTcpSocket>& t) {
    return t == nullptr || t->state() != QAbstractSocket::ConnectedState;
  });
  upgrading_.push_back(socket);
  // The frame limit is set before Qt takes the socket over and starts reading from it.
  if (auto* guarded = qobject_cast<LanSocket*>(socket))
    guarded->upgrading(FrameReader::kMaxFrameBytes);
  ws_->handleConnection(socket);
}

void LanListener::onNewWebSocket() {
  while (QWebSocket* s = ws_->nextPendingConnection()) {
    // Taken away from ws_, its first parent, so that deleting ws_ in close leaves it alive.
    s->setParent(this);
    // Larger frames never reach Qt (LanSocket refuses them first, with the
    // server's error); Qt's own bound stays, should one get past.
    s->setMaxAllowedIncomingMessageSize(64 * 1024);
    s->setMaxAllowedIncomingFrameSize(64 * 1024);
    QTcpSocket* tcp = nullptr;
    for (auto it = upgrading_.begin(); it != upgrading_.end(); ++it) {
      // The far end's address and port together pick out the connection. Without a match tcp stays
      // null, and LanPeer then closes through the QWebSocket.
      if (*it != nullptr && (*it)->peerPort() == s->peerPort() &&
          (*it)->peerAddress() == s->peerAddress()) {
        tcp = *it;
        upgrading_.erase(it);
        break;
      }
    }
    handOut(std::make_unique<LanPeer>(s, tcp, maxUnsentBytes_));
  }
}

}  // namespace buzznet
