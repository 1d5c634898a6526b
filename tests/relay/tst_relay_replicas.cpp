// Two relay replicas that meet through a NATS server started here on
// loopback: a phone on replica B reaches its console on replica A and back,
// the lease names the room's one owner, and what the owner says of the room
// (its console away and back, its end) reaches the phones on the other.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <sstream>

#include "RelayServer.h"

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (true) {
    if (done()) return true;
    if (t.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
}

class Client : public QObject {
 public:
  Client() {
    connect(&ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { texts.append(t); });
    connect(&ws, &QWebSocket::disconnected, this, [this] {
      closed = true;
      closeCode = ws.closeCode();
    });
  }
  bool open(const QUrl& url) {
    ws.open(url);
    waitFor([this] { return ws.state() == QAbstractSocket::ConnectedState || closed; });
    return ws.state() == QAbstractSocket::ConnectedState;
  }
  void send(const QJsonObject& o) {
    ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  }
  QJsonObject take(const QString& type, int timeoutMs = 5000) {
    QJsonObject found;
    waitFor(
        [&] {
          for (int i = 0; i < texts.size(); ++i) {
            const QJsonObject o = QJsonDocument::fromJson(texts[i].toUtf8()).object();
            if (o.value("type").toString() == type) {
              texts.removeAt(i);
              found = o;
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }
  QString next(int timeoutMs = 5000) {
    waitFor([this] { return !texts.isEmpty(); }, timeoutMs);
    return texts.isEmpty() ? QString() : texts.takeFirst();
  }

  QWebSocket ws;
  QStringList texts;
  bool closed = false;
  int closeCode = 0;
};

}  // namespace

class TestRelayReplicas : public QObject {
  Q_OBJECT

 private:
  // Every replica's lease, short: the bucket takes the first one's.
  static constexpr std::int64_t kLeaseMs = 1000;
  QTemporaryDir store_;
  QProcess nats_;
  QString natsUrl_;
  std::ostringstream log_;
  std::unique_ptr<buzzrelay::RelayServer> a_;
  std::unique_ptr<buzzrelay::RelayServer> b_;

  std::unique_ptr<buzzrelay::RelayServer> replica(std::int64_t graceMs = 120'000) {
    buzzrelay::RelaySettings s;
    s.natsUrl = natsUrl_;
    s.graceMs = graceMs;
    s.leaseMs = kLeaseMs;
    auto r = std::make_unique<buzzrelay::RelayServer>(log_);
    QString error;
    if (!r->start(s, &error)) {
      qWarning() << "replica:" << error;
      return nullptr;
    }
    return r;
  }
  static QUrl url(const buzzrelay::RelayServer& r, const QString& path) {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(r.port()).arg(path));
  }
  // A console on a_, with its room's code and secret.
  std::unique_ptr<Client> console(QString& room, QString& secret, const QString& lang = "ru") {
    auto c = std::make_unique<Client>();
    if (!c->open(url(*a_, "/console"))) return nullptr;
    c->send({{"type", "create"}, {"lang", lang}});
    const QJsonObject r = c->take("room");
    room = r.value("room").toString();
    secret = r.value("secret").toString();
    return room.isEmpty() ? nullptr : std::move(c);
  }

 private slots:
  void initTestCase() {
    const QString server = QStandardPaths::findExecutable("nats-server", {"/usr/sbin", "/usr/bin"});
    if (server.isEmpty()) QSKIP("no nats-server (Debian's nats-server)");
    QTcpServer probe;  // a free port for the server
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    nats_.setProcessChannelMode(QProcess::MergedChannels);
    nats_.start(server,
                {"-a", "127.0.0.1", "-p", QString::number(port), "-js", "-sd", store_.path()});
    QVERIFY(nats_.waitForStarted());
    QByteArray said;
    QVERIFY(waitFor(
        [&] {
          nats_.waitForReadyRead(50);
          said += nats_.readAll();
          return said.contains("Server is ready");
        },
        10000));
    natsUrl_ = QStringLiteral("nats://127.0.0.1:%1").arg(port);
  }
  void cleanupTestCase() {
    nats_.terminate();
    nats_.waitForFinished(5000);
  }
  void init() {
    a_ = replica();
    b_ = replica();
    QVERIFY(a_ && b_);
  }
  void cleanup() {
    a_.reset();
    b_.reset();
  }

  void phoneOnOneReplicaReachesConsoleOnTheOther() {
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    const QJsonObject open = c->take("open");
    const qint64 id = open.value("peer").toInteger();
    QVERIFY(id > 0);
    QCOMPARE(open.value("from").toString().size(), 16);
    const QString join = R"({"type":"join","code":"480215","row":0})";
    phone.ws.sendTextMessage(join);
    QCOMPARE(c->take("text").value("text").toString(), join);
    const QString hello = R"({"type":"hello","v":1})";
    c->send({{"type", "send"}, {"peer", id}, {"text", hello}});
    QCOMPARE(phone.next(), hello);

    Client second;
    QVERIFY(second.open(url(*b_, "/ws?room=" + room)));
    const qint64 id2 = c->take("open").value("peer").toInteger();
    QVERIFY(id2 > 0 && id2 != id);
    second.ws.close();
    const QJsonObject closed = c->take("closed");
    QCOMPARE(closed.value("peer").toInteger(), id2);
    QCOMPARE(closed.value("why").toString(), QStringLiteral("left"));

    c->send({{"type", "close"}, {"peer", id}, {"code", 1008}, {"reason", "bad-code"}});
    QVERIFY(waitFor([&] { return phone.closed; }));
    QCOMPARE(phone.closeCode, 1008);
  }

  void unknownRoomOnEitherReplicaIsRefused() {
    Client phone;
    phone.open(url(*b_, "/ws?room=abcdefghjkmnpqrs"));  // refused at once
    QCOMPARE(phone.take("error").value("code").toString(), QStringLiteral("bad-room"));
    QVERIFY(waitFor([&] { return phone.closed; }));
  }

  void ownersWordReachesTheOtherReplica() {
    QString room;
    QString secret;
    auto c = console(room, secret, "en");
    QVERIFY(c);
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(!c->take("open").isEmpty());
    c->ws.abort();
    const QJsonObject away = phone.take("error");
    QCOMPARE(away.value("code").toString(), QStringLiteral("console-away"));
    // In the room's language, which only its owner knew.
    QCOMPARE(away.value("text").toString(),
             QStringLiteral("the quiz master's console is away, waiting for it"));
    Client back;
    QVERIFY(back.open(url(*a_, "/console")));
    back.send({{"type", "reclaim"}, {"room", room}, {"secret", secret}});
    QVERIFY(!back.take("reclaimed").isEmpty());
    const qint64 id = back.take("open").value("peer").toInteger();
    QVERIFY(id > 0);
    phone.ws.sendTextMessage("{\"type\":\"board\"}");
    QCOMPARE(back.take("text").value("peer").toInteger(), id);
    back.send({{"type", "end"}});
    QVERIFY(waitFor([&] { return phone.closed; }));
    QCOMPARE(phone.closeCode, 1001);
    // The lease went with the room: the code leads nowhere on either replica.
    Client after;
    after.open(url(*b_, "/ws?room=" + room));
    QCOMPARE(after.take("error").value("code").toString(), QStringLiteral("bad-room"));
  }

  void reclaimOnAnotherReplicaIsRefused() {
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    Client other;
    QVERIFY(other.open(url(*b_, "/console")));
    other.send({{"type", "reclaim"}, {"room", room}, {"secret", secret}});
    QCOMPARE(other.take("error").value("code").toString(), QStringLiteral("refused"));
    // The owner keeps it.
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(!c->take("open").isEmpty());
  }

  void roomDiesWithItsReplica() {
    QProcess owner;
    owner.start(QStringLiteral(BUZZ_RELAY_PROGRAM),
                {"--listen", "127.0.0.1:0", "--nats", natsUrl_, "--lease", "1"});
    QVERIFY(owner.waitForStarted());
    QVERIFY(waitFor([&] { return owner.canReadLine(); }));
    const QByteArray line = owner.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on"), line.constData());
    const QString port = QString::fromLatin1(line.mid(line.lastIndexOf(':') + 1));
    Client c;
    QVERIFY(c.open(QUrl("ws://127.0.0.1:" + port + "/console")));
    c.send({{"type", "create"}});
    const QString room = c.take("room").value("room").toString();
    QCOMPARE(room.size(), 16);
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(!c.take("open").isEmpty());
    owner.kill();  // no word to anyone: only its lease tells
    QVERIFY(owner.waitForFinished(5000));
    QCOMPARE(phone.take("error", 5000).value("code").toString(), QStringLiteral("room-gone"));
    QVERIFY(waitFor([&] { return phone.closed; }));
  }

  void roomGoneAfterGraceTellsTheOtherReplica() {
    a_ = replica(400);
    QVERIFY(a_);
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(!c->take("open").isEmpty());
    c->ws.abort();
    QCOMPARE(phone.take("error", 3000).value("code").toString(), QStringLiteral("console-away"));
    QCOMPARE(phone.take("error", 3000).value("code").toString(), QStringLiteral("room-gone"));
    QVERIFY(waitFor([&] { return phone.closed; }));
    QCOMPARE(phone.closeCode, 1001);
  }
};

QTEST_GUILESS_MAIN(TestRelayReplicas)
#include "tst_relay_replicas.moc"
