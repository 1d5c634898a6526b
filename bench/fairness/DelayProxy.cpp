/*
 * Relays bytes between each accepted client and its own socket to the server, driven by Qt
 * signals. readyRead hands bytes to feed(), which cuts them into whole frames and gives each a due
 * time. flush() then writes the frames that are due and sets the pipe's timer for the next one.
 * Both pipes of a connection draw from its one WifiLink.
 */
#include "DelayProxy.h"

#include "WsFrames.h"

#include <QHostAddress>
#include <algorithm>
#include <cmath>

namespace fairness {

// Keeps a reference to the model, which must outlive the proxy.
DelayProxy::DelayProxy(const WifiModel& model, quint16 serverPort, std::uint64_t seed)
    : model_(model), serverPort_(serverPort), seed_(seed) {
  connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
  server_.listen(QHostAddress::LocalHost, 0);
}

DelayProxy::~DelayProxy() {
  // conns_ is destroyed before QObject deletes the child sockets, so their signals are cut first;
  // a late disconnected would otherwise reach a freed Conn.
  for (auto& c : conns_) {
    c->up.timer.stop();
    c->down.timer.stop();
    c->client->disconnect();
    c->upstream->disconnect();
  }
}

void DelayProxy::accept() {
  while (QTcpSocket* s = server_.nextPendingConnection()) {
    auto c = std::make_unique<Conn>();
    Conn& conn = *c;
    conn.number = static_cast<int>(conns_.size());
    conn.client = s;
    conn.client->setParent(this);
    conn.client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    conn.upstream = new QTcpSocket(this);
    conn.upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Links differ yet repeat from run to run: seed 1 gives 7919, 7920 and so on.
    conn.link = std::make_unique<WifiLink>(model_, seed_ * 7919 + conns_.size());
    conn.up.to = conn.upstream;
    conn.up.upward = true;
    conn.down.to = conn.client;
    conn.up.timer.setSingleShot(true);
    conn.up.timer.setTimerType(Qt::PreciseTimer);
    conn.down.timer.setSingleShot(true);
    conn.down.timer.setTimerType(Qt::PreciseTimer);
    // The lambdas keep a reference to the Conn, which stays valid when conns_ grows because the
    // vector holds only pointers.
    connect(&conn.up.timer, &QTimer::timeout, this, [this, &conn] { flush(conn, conn.up); });
    connect(&conn.down.timer, &QTimer::timeout, this, [this, &conn] { flush(conn, conn.down); });
    connect(conn.client, &QTcpSocket::readyRead, this,
            [this, &conn] { feed(conn, conn.up, conn.client->readAll()); });
    connect(conn.upstream, &QTcpSocket::readyRead, this,
            [this, &conn] { feed(conn, conn.down, conn.upstream->readAll()); });
    connect(conn.client, &QTcpSocket::disconnected, conn.upstream,
            [&conn] { conn.upstream->disconnectFromHost(); });
    connect(conn.upstream, &QTcpSocket::disconnected, conn.client,
            [&conn] { conn.client->disconnectFromHost(); });
    conn.upstream->connectToHost(QHostAddress::LocalHost, serverPort_);
    conns_.push_back(std::move(c));
  }
}

void DelayProxy::feed(Conn& c, Pipe& p, const QByteArray& bytes) {
  p.buf += bytes;
  if (!p.headDone) {
    // The HTTP upgrade and its answer pass at once.
    const qsizetype end = p.buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    p.to->write(p.buf.left(end + 4));
    p.buf.remove(0, end + 4);
    p.headDone = true;
  }
  const double now = nowMs();
  // A partial frame gives 0 and stays in buf until more bytes arrive.
  while (const qsizetype n = frameSize(p.buf)) {
    const double at = p.upward ? c.link->up(now) : c.link->down(now);
    p.due.emplace_back(at, p.buf.left(n));
    p.buf.remove(0, n);
  }
  flush(c, p);
}

void DelayProxy::flush(Conn& c, Pipe& p) {
  const double now = nowMs();
  while (!p.due.empty() && p.due.front().first <= now) {
    const QByteArray frame = p.due.front().second;
    p.due.pop_front();
    p.to->write(frame);
    p.to->flush();
    if (p.upward && clientFrame_) clientFrame_(c.number, now, payloadOf(frame));
  }
  if (!p.due.empty()) {
    // Rounded up so the timer does not aim before the due time: 2.3 ms left becomes 3.
    p.timer.start(std::max(0, static_cast<int>(std::ceil(p.due.front().first - now))));
  }
}

}  // namespace fairness
