#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "support/WanPath.h"

namespace buzz::testing {

// A TCP proxy in user space that plays a home link (WanPath) between the
// clients that connect to it and a server on loopback: every chunk read from
// either side is written on at the time its way's WanPath gives, never
// before the chunk read ahead of it. Bytes are not looked into, so it serves
// any protocol (the phones' WebSocket, the relay's link). Each connection
// has its own path, seeded from the proxy's seed and its number (from 0, in
// the order the clients connected). Runs on the thread's event loop.
class WanProxy : public QObject {
 public:
  // What a client sent, as it is handed to the server: the connection's
  // number, the moment (ms of the steady clock) and the bytes.
  using Upstream = std::function<void(int conn, double atMs, const QByteArray& bytes)>;

  WanProxy(const WanProfile& profile, quint16 serverPort, std::uint64_t seed)
      : profile_(profile), serverPort_(serverPort), seed_(seed) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
    server_.listen(QHostAddress::LocalHost, 0);
  }
  ~WanProxy() override {
    for (auto& c : conns_) {
      c->up.timer.stop();
      c->down.timer.stop();
      c->client->disconnect();
      c->upstream->disconnect();
    }
  }
  quint16 port() const { return server_.serverPort(); }
  void onUpstream(Upstream f) { upstream_ = std::move(f); }

  static double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  struct Way {
    QTcpSocket* to = nullptr;
    bool upward = false;
    std::deque<std::pair<double, QByteArray>> due;
    QTimer timer;
  };
  struct Conn {
    int number = 0;
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    std::unique_ptr<WanPath> path;
    Way up;
    Way down;
  };

  void accept() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      auto c = std::make_unique<Conn>();
      Conn& conn = *c;
      conn.number = static_cast<int>(conns_.size());
      conn.client = s;
      conn.client->setParent(this);
      conn.client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      conn.upstream = new QTcpSocket(this);
      conn.upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      conn.path = std::make_unique<WanPath>(profile_, seed_ * 7919 + conns_.size());
      conn.up.to = conn.upstream;
      conn.up.upward = true;
      conn.down.to = conn.client;
      for (Way* w : {&conn.up, &conn.down}) {
        w->timer.setSingleShot(true);
        w->timer.setTimerType(Qt::PreciseTimer);
        connect(&w->timer, &QTimer::timeout, this, [this, &conn, w] { flush(conn, *w); });
      }
      connect(conn.client, &QTcpSocket::readyRead, this,
              [this, &conn] { feed(conn, conn.up, conn.client->readAll()); });
      connect(conn.upstream, &QTcpSocket::readyRead, this,
              [this, &conn] { feed(conn, conn.down, conn.upstream->readAll()); });
      connect(conn.upstream, &QTcpSocket::connected, this, [this, &conn] { flush(conn, conn.up); });
      connect(conn.client, &QTcpSocket::disconnected, conn.upstream,
              [&conn] { conn.upstream->disconnectFromHost(); });
      connect(conn.upstream, &QTcpSocket::disconnected, conn.client,
              [&conn] { conn.client->disconnectFromHost(); });
      conn.upstream->connectToHost(QHostAddress::LocalHost, serverPort_);
      conns_.push_back(std::move(c));
    }
  }

  void feed(Conn& c, Way& w, const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    const double now = nowMs();
    w.due.emplace_back(w.upward ? c.path->up(now) : c.path->down(now), bytes);
    flush(c, w);
  }

  void flush(Conn& c, Way& w) {
    const double now = nowMs();
    // Upward bytes wait for the server's socket to be open.
    const bool open = w.to->state() == QAbstractSocket::ConnectedState;

    if (!open) return;  // the server's connected() flushes
    while (!w.due.empty() && w.due.front().first <= now) {
      const QByteArray bytes = w.due.front().second;
      w.due.pop_front();
      w.to->write(bytes);
      w.to->flush();
      if (w.upward && upstream_) upstream_(c.number, now, bytes);
    }
    if (!w.due.empty() && !w.timer.isActive()) {
      w.timer.start(std::max(0, static_cast<int>(std::ceil(w.due.front().first - now))));
    }
  }

  WanProfile profile_;
  quint16 serverPort_;
  std::uint64_t seed_;
  QTcpServer server_;
  std::vector<std::unique_ptr<Conn>> conns_;
  Upstream upstream_;
};

}  // namespace buzz::testing
