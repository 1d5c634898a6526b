/*
 * Cuts each relayed TCP stream into WebSocket frames and releases them on a schedule. Bytes read
 * from either socket go to feed(), which lets the HTTP head through, then queues each complete
 * frame with the due time its link returns. flush() writes what is due and arms the pipe's
 * single-shot timer for the next frame, and that timer calls flush() again. Both directions of a
 * connection share one link, so traffic one way also changes the delays of the other.
 */
#include "DelayProxy.h"

#include <QHostAddress>
#include <algorithm>
#include <cmath>

namespace fairness {

namespace {

// Bytes of the frame at the head of buf, or 0 while it is incomplete.
qsizetype frameSize(const QByteArray& buf) {
  if (buf.size() < 2) return 0;
  const auto b1 = static_cast<unsigned char>(buf[1]);
  qsizetype head = 2;
  // The low seven bits are the length itself, or 126 or 127 when two or eight big-endian bytes
  // follow. A second byte of 0xFE with 0x01 0x00 after it gives len 256 and head 4; the mask key
  // makes it 8, so 264 bytes in total.
  quint64 len = b1 & 0x7F;
  if (len == 126) {
    if (buf.size() < 4) return 0;
    len = (static_cast<quint64>(static_cast<unsigned char>(buf[2])) << 8) |
          static_cast<unsigned char>(buf[3]);
    head = 4;
  } else if (len == 127) {
    if (buf.size() < 10) return 0;
    len = 0;
    for (int i = 2; i < 10; ++i) len = (len << 8) | static_cast<unsigned char>(buf[i]);
    head = 10;
  }
  if ((b1 & 0x80) != 0) head += 4;
  const auto total = head + static_cast<qsizetype>(len);
  return buf.size() >= total ? total : 0;
}

// Needs a complete frame, as frameSize() cuts it. Without the mask bit the key stays empty and the
// bytes come back unchanged.
QByteArray payloadOf(const QByteArray& frame) {
  const auto b1 = static_cast<unsigned char>(frame[1]);
  qsizetype head = 2;
  if ((b1 & 0x7F) == 126) head = 4;
  if ((b1 & 0x7F) == 127) head = 10;
  QByteArray key;
  if ((b1 & 0x80) != 0) {
    key = frame.mid(head, 4);
    head += 4;
  }
  QByteArray p = frame.mid(head);
  for (qsizetype i = 0; i < p.size() && !key.isEmpty(); ++i)
    p[i] = static_cast<char>(p[i] ^ key[i % 4]);
  return p;
}

}  // namespace

DelayProxy::DelayProxy(const WifiModel& model, quint16 serverPort, std::uint64_t seed)
    : model_(model), serverPort_(serverPort), seed_(seed) {
  connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
  server_.listen(QHostAddress::LocalHost, 0);
}

DelayProxy::~DelayProxy() {
  // The socket and timer handlers hold references into Conn, and conns_ is freed before QObject
  // deletes the child sockets. Disconnecting first keeps a closing socket from calling into a
  // freed Conn.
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
    // The handlers below capture this reference; it stays valid when conns_ grows, since the Conn
    // lives on the heap and only its pointer moves.
    Conn& conn = *c;
    conn.number = static_cast<int>(conns_.size());
    conn.client = s;
    conn.client->setParent(this);
    conn.client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    conn.upstream = new QTcpSocket(this);
    conn.upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The connection's index makes the seeds differ: with seed_ 1 they are 7919, 7920 and so on.
    conn.link = std::make_unique<WifiLink>(model_, seed_ * 7919 + conns_.size());
    conn.up.to = conn.upstream;
    conn.up.upward = true;
    conn.down.to = conn.client;
    conn.up.timer.setSingleShot(true);
    conn.up.timer.setTimerType(Qt::PreciseTimer);
    conn.down.timer.setSingleShot(true);
    conn.down.timer.setTimerType(Qt::PreciseTimer);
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
  // One read may hold several frames or part of one; an incomplete tail stays in buf for the next
  // read.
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
