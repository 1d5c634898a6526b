#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>
#include <vector>

namespace buzz::testing {

// A TCP forwarder on loopback in front of another port, whose connections a
// test can cut at once, as a dropped network does: both sides see the
// connection reset, nothing is said on it.
class TcpCutter : public QObject {
 public:
  explicit TcpCutter(quint16 target) : target_(target) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* in = server_.nextPendingConnection()) pair(in);
    });
  }
  ~TcpCutter() override { cut(); }
  quint16 port() const { return server_.serverPort(); }
  int connections() const { return accepted_; }

  // Every connection through it ends at once.
  void cut() {
    for (auto& [a, b] : pairs_) {
      for (QTcpSocket* s : {a.data(), b.data()}) {
        if (s == nullptr) continue;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
      }
    }
    pairs_.clear();
  }

 private:
  void pair(QTcpSocket* in) {
    ++accepted_;
    auto* out = new QTcpSocket(this);
    in->setParent(this);
    connect(in, &QTcpSocket::readyRead, this, [in, out] {
      if (out->state() == QAbstractSocket::ConnectedState) out->write(in->readAll());
    });
    connect(out, &QTcpSocket::connected, this, [in, out] { out->write(in->readAll()); });
    connect(out, &QTcpSocket::readyRead, this, [in, out] { in->write(out->readAll()); });
    connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
    connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
    out->connectToHost(QHostAddress::LocalHost, target_);
    pairs_.emplace_back(in, out);
  }

  QTcpServer server_;
  quint16 target_;
  int accepted_ = 0;
  std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pairs_;
};

}  // namespace buzz::testing
