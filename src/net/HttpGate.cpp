/*
 * Accepts TCP connections and keeps each in pending_ with a deadline until its request head is
 * complete, refused or overdue. New bytes are peeked and the head parsed again from its start; a
 * finished head becomes a route, which is answered through respond or handed on as a WebSocket
 * upgrade. Except in close, a socket leaves pending_ through forget, which frees its slot and lets
 * a waiting connection in. Deadlines are checked only when expire is called, so the owner has to
 * call it regularly, with times from the same clock as clock_.
 */
#include "HttpGate.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "EmbeddedFiles.h"
#include "HttpRequest.h"
#include "HttpRoute.h"
#include "LanTcpServer.h"

namespace buzznet {

// The status lines are the server's words, in its translation context.
HttpGate::HttpGate(Clock clock, StatusLine status, Upgrade upgrade, QObject* parent)
    : QObject(parent),
      clock_(std::move(clock)),
      status_(std::move(status)),
      upgrade_(std::move(upgrade)) {}

HttpGate::~HttpGate() {
  close();
}

bool HttpGate::listen(const QHostAddress& address, quint16 port, int maxPending, int headTimeoutMs,
                      QString* error) {
  // While the port is open a second call changes nothing: the new address, port and limits are
  // ignored.
  if (listening()) return true;
  maxPending_ = maxPending;
  headTimeoutMs_ = headTimeoutMs;
  tcp_ = factory_ ? factory_(this) : new LanTcpServer(this);
  if (!tcp_->listen(address, port)) {
    // The reason is read before tcp_ is deleted, and tcp_ goes back to null so that a later listen
    // starts afresh.
    if (error != nullptr) *error = tcp_->errorString();
    delete tcp_;
    tcp_ = nullptr;
    return false;
  }
  connect(tcp_, &QTcpServer::newConnection, this, &HttpGate::onNewConnection);
  return true;
}

void HttpGate::close() {
  for (Pending& h : pending_) {
    if (h.socket) {
      // Disconnected before the abort, which can emit disconnected: drop would then erase from
      // pending_ while this loop walks it.
      h.socket->disconnect(this);
      h.socket->abort();
      h.socket->deleteLater();
    }
  }
  pending_.clear();
  if (tcp_ == nullptr) return;
  tcp_->close();
  delete tcp_;
  tcp_ = nullptr;
}

bool HttpGate::listening() const {
  return tcp_ != nullptr && tcp_->isListening();
}

quint16 HttpGate::port() const {
  return listening() ? tcp_->serverPort() : 0;
}

void HttpGate::onNewConnection() {
  // Past the bound, connections wait in the listening queue (which stops
  // accepting when full) until a request head is done with.
  while (tcp_ != nullptr && static_cast<int>(pending_.size()) < maxPending_) {
    QTcpSocket* s = tcp_->nextPendingConnection();
    if (s == nullptr) break;
    // Accepted at 1,000,000 us with a timeout of 5000 ms, the head is due by 6,000,000 us. The
    // 64-bit factor keeps the product from overflowing int, which it would from about 2147 s on.
    pending_.push_back({s, clock_() + std::int64_t{headTimeoutMs_} * 1000});
    connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] { drop(s); });
    // A connection that waited in the queue may hold its whole request already.
    if (s->bytesAvailable() > 0) {
      QTimer::singleShot(0, s, [this, s] {
        if (listening()) onReadable(s);
      });
    }
  }
}

// The connection ended before its head was done. This runs inside the socket's own signal, hence
// deleteLater and not delete.
void HttpGate::drop(QTcpSocket* socket) {
  forget(socket);
  socket->disconnect(this);
  socket->deleteLater();
}

void HttpGate::closeHead(QTcpSocket* socket) {
  // Forgotten and disconnected first: the abort reports the end from inside.
  forget(socket);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

// A socket no longer listed is left alone and frees no slot. The next accept is queued, not called
// here, so the caller finishes with this socket before pending_ grows again.
void HttpGate::forget(QTcpSocket* socket) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->socket == socket) {
      pending_.erase(it);
      // A slot is free: take the next connection that waits.
      QTimer::singleShot(0, this, [this] {
        if (listening()) onNewConnection();
      });
      return;
    }
  }
}

void HttpGate::expire(std::int64_t nowUs) {
  // Closed after the walk: a close changes the list walked.
  std::vector<QPointer<QTcpSocket>> overdue;
  for (Pending& h : pending_) {
    // A head is overdue only past its deadline: one due at 6,000,000 us is closed from 6,000,001
    // on.
    if (h.socket && nowUs > h.deadlineUs) overdue.push_back(h.socket);
  }
  for (const QPointer<QTcpSocket>& s : overdue) {
    // The pointer turns null if the socket was destroyed while earlier ones were reported and
    // closed.
    if (s == nullptr) continue;
    status_(QCoreApplication::translate("buzznet::LanServer",
                                        "%1: запрос не пришёл за 5 с, соединение закрыто")
                .arg(s->peerAddress().toString()));
    closeHead(s);
  }
}

void HttpGate::onReadable(QTcpSocket* socket) {
  // Peek: an upgrade hands the untouched bytes to the WebSocket server.
  const QByteArray received = socket->peek(HttpRequest::kMaxHead + 1);
  HttpRequest req;
  // The peek takes one byte over the limit so that parse can tell too long from unfinished: 4096
  // bytes without a blank line are Incomplete, 4097 are Bad.
  const HttpRequest::State st = req.parse(received);
  if (st == HttpRequest::State::Incomplete) return;
  const HttpRoute route = router_ ? router_(req, st) : HttpRoute::of(req, st);
  const QString peer = socket->peerAddress().toString();
  // This only reports the refusal; what the client gets is decided by route.action below.
  switch (route.refusal) {
    case HttpRoute::Refusal::BadRequest:
      status_(QCoreApplication::translate("buzznet::LanServer",
                                          "%1: неверный HTTP-запрос, соединение закрыто")
                  .arg(peer));
      break;
    case HttpRoute::Refusal::ForeignHost:
      status_(QCoreApplication::translate("buzznet::LanServer",
                                          "%1: запрос к чужому имени хоста отклонён")
                  .arg(peer));
      break;
    case HttpRoute::Refusal::ForeignOrigin:
      status_(QCoreApplication::translate("buzznet::LanServer",
                                          "%1: WebSocket с чужой страницы отклонён")
                  .arg(peer));
      break;
    case HttpRoute::Refusal::None:
      break;
  }
  if (route.action == HttpRoute::Action::Upgrade) {
    // The gate lets go completely before the hand-over: with drop still connected, a later
    // disconnect would delete a socket that belongs to the receiver.
    forget(socket);
    socket->disconnect(this);
    upgrade_(socket);
    return;
  }
  if (route.action == HttpRoute::Action::Answer) {
    respond(socket, route.status, route.reason, route.contentType, route.body, route.head);
    return;
  }
  // A path that no set route serves falls through to the embedded files, and ends as a 404 if it
  // is not there either.
  if (results_ != nullptr && ResultsRoute::serves(route.path)) {
    const ResultsRoute::Answer a = results_->answer(req);
    if (a.status == 403) {
      status_(QCoreApplication::translate("buzznet::LanServer",
                                          "%1: запрос итогов с чужой страницы отклонён")
                  .arg(peer));
    }
    respond(socket, a.status, a.reason, a.contentType, a.body, route.head);
    return;
  }
  if (media_ != nullptr && PackMediaRoute::serves(route.path)) {
    const PackMediaRoute::Answer a = media_->answer(req);
    respond(socket, a.status, a.reason, a.contentType, a.body, route.head);
    return;
  }
  EmbeddedFiles::File file;
  if (!EmbeddedFiles::find(route.path, file)) {
    respond(socket, 404, "Not Found", "text/plain", "not found\n", route.head);
    return;
  }
  respond(socket, 200, "OK", file.contentType, file.body, route.head);
}

// Content-Length is that of the full body even for HEAD, where the body is left out: the 404 text
// "not found\n" gives 10 either way.
void HttpGate::respond(QTcpSocket* socket, int code, const QByteArray& reason,
                       const QByteArray& contentType, const QByteArray& body, bool head) {
  QByteArray r = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
  r += "Content-Type: " + contentType + "\r\n";
  r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  r += "Cache-Control: no-store\r\n";
  r += "X-Content-Type-Options: nosniff\r\n";
  r += "Referrer-Policy: no-referrer\r\n";
  r += "Content-Security-Policy: default-src 'self'; connect-src 'self'; "
       "frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n";
  r += "Connection: close\r\n\r\n";
  if (!head) r += body;
  socket->readAll();  // the request is answered; nothing more is read
  // Takes off onReadable and drop; from here the socket looks after its own deletion and no longer
  // counts against maxPending_.
  socket->disconnect(this, nullptr);
  forget(socket);
  // Connected before the closing starts, so that the end cannot be missed and the socket left
  // undeleted.
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A client that never reads its answer does not keep the socket.
  QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
  socket->write(r);
  // Qt closes only after the bytes written above have gone out; an abort here would lose them.
  socket->disconnectFromHost();
}

}  // namespace buzznet
