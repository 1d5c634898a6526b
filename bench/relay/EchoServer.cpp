/*
 * Wires each accepted socket to itself, so a text frame leaves on the connection it came in on,
 * and a disconnect schedules that socket's deletion.
 */
#include "EchoServer.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

namespace buzz::bench {

EchoServer::EchoServer(QObject* parent)
    : QObject(parent),
      server_(new QWebSocketServer(QStringLiteral("echo"), QWebSocketServer::NonSecureMode, this)) {
  connect(server_, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* ws = server_->nextPendingConnection()) {
      ws->setParent(this);
      connect(ws, &QWebSocket::textMessageReceived, ws,
              [ws](const QString& text) { ws->sendTextMessage(text); });
      connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    }
  });
}

bool EchoServer::listen() {
  // Port 0 lets the system pick, so port() is meaningful after this succeeds.
  return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 EchoServer::port() const {
  return server_->serverPort();
}

}  // namespace buzz::bench
