// Two relay replicas that meet through a NATS server started here on
// loopback: a phone on replica B reaches its console on replica A and back,
// the lease names the room's one owner, and what the owner says of the room
// (its console away and back, its end) reaches the phones on the other. A
// room outlives its owner: its console takes it over on any replica with its
// secret (an impostor cannot), one replica at a time, and through a restart
// of the NATS server.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <sstream>

#include "NatsBridge.h"
#include "RelayServer.h"
#include "RoomKeys.h"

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
    connect(&ws, &QWebSocket::textMessageReceived, this, [this](const QString& t) {
      texts.append(t);
      heard.append(t);
    });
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
  QStringList heard;  // every frame, taken or not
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
  QString natsServer_;
  quint16 natsPort_ = 0;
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
  // The relay's program as a replica (to be killed); its port, empty if it
  // did not start.
  QString program(QProcess& p, const QStringList& more = {}) {
    p.start(QStringLiteral(BUZZ_RELAY_PROGRAM),
            QStringList{"--listen", "127.0.0.1:0", "--nats", natsUrl_, "--lease", "1"} + more);
    if (!p.waitForStarted() || !waitFor([&] { return p.canReadLine(); })) return {};
    const QByteArray line = p.readLine().trimmed();
    if (!line.startsWith("listening on")) return {};
    return QString::fromLatin1(line.mid(line.lastIndexOf(':') + 1));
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
  // The NATS server on natsPort_, its JetStream store in dir.
  bool startNats(const QString& dir) {
    nats_.setProcessChannelMode(QProcess::MergedChannels);
    nats_.start(natsServer_,
                {"-a", "127.0.0.1", "-p", QString::number(natsPort_), "-js", "-sd", dir});
    if (!nats_.waitForStarted()) return false;
    QByteArray said;
    return waitFor(
        [&] {
          nats_.waitForReadyRead(50);
          said += nats_.readAll();
          return said.contains("Server is ready");
        },
        10000);
  }

  void initTestCase() {
    natsServer_ = QStandardPaths::findExecutable("nats-server", {"/usr/sbin", "/usr/bin"});
    if (natsServer_.isEmpty()) QSKIP("no nats-server (Debian's nats-server)");
    QTcpServer probe;  // a free port for the server
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    natsPort_ = probe.serverPort();
    probe.close();
    QVERIFY(startNats(store_.path()));
    natsUrl_ = QStringLiteral("nats://127.0.0.1:%1").arg(natsPort_);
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

  void impostorOnAnotherReplicaIsRefused_data() {
    QTest::addColumn<bool>("knownRoom");
    QTest::newRow("wrong secret") << true;
    QTest::newRow("unknown room") << false;
  }
  // The record holds only the secret's hash: no replica lets a wrong secret in.
  void impostorOnAnotherReplicaIsRefused() {
    QFETCH(bool, knownRoom);
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    QString wrong = secret;
    wrong[5] = wrong[5] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    Client other;
    QVERIFY(other.open(url(*b_, "/console")));
    other.send({{"type", "reclaim"},
                {"room", knownRoom ? room : QStringLiteral("abcdefghjkmnpqrs")},
                {"secret", knownRoom ? wrong : secret}});
    QCOMPARE(other.take("error").value("code").toString(), QStringLiteral("refused"));
    QVERIFY(waitFor([&] { return other.closed; }));
    QCOMPARE(other.closeCode, 1008);
    // The owner keeps it, and its console its link.
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(!c->take("open").isEmpty());
    QVERIFY(!c->closed);
    // Neither the secret nor its hash is ever said.
    const QString said = QString::fromStdString(log_.str());
    QVERIFY(!said.contains(secret) &&
            !said.contains(buzzrelay::RoomKeys::check(secret.toLatin1())));
    QVERIFY(!said.contains(room));
  }

  // A console whose link moved to another replica takes its room there; the
  // old link is replaced, and phones on either replica reach the new one.
  void reclaimOnAnotherReplicaTakesTheRoom() {
    std::unique_ptr<buzzrelay::RelayServer> third = replica();
    QVERIFY(third);
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    Client onA;
    QVERIFY(onA.open(url(*a_, "/ws?room=" + room)));
    QVERIFY(!c->take("open").isEmpty());
    Client onThird;  // through A, and then through whoever holds the room
    QVERIFY(onThird.open(url(*third, "/ws?room=" + room)));
    QVERIFY(!c->take("open").isEmpty());
    Client back;
    QVERIFY(back.open(url(*b_, "/console")));
    back.send({{"type", "reclaim"}, {"room", room}, {"secret", secret}});
    QVERIFY(!back.take("reclaimed").isEmpty());
    QCOMPARE(c->take("error").value("code").toString(), QStringLiteral("replaced"));
    QVERIFY(waitFor([&] { return c->closed; }));
    // The phone on the old owner goes on to the new one, its socket open.
    // Both phones go on to the new owner, their sockets open.
    QVERIFY(!back.take("open").isEmpty());
    QVERIFY(!back.take("open").isEmpty());
    for (Client* phone : {&onA, &onThird}) {
      const QString mark = phone == &onA ? "from-a" : "from-third";
      phone->ws.sendTextMessage(mark);
      const QJsonObject text = back.take("text");
      QCOMPARE(text.value("text").toString(), mark);
      back.send({{"type", "send"}, {"peer", text.value("peer")}, {"text", "hi " + mark}});
      QVERIFY(waitFor([&] { return phone->heard.contains("hi " + mark); }));
      QVERIFY(!phone->closed);
    }
    QVERIFY(b_->metrics()
                .text(b_->holding())
                .contains("buzzpanel_relay_rooms_moved_total{way=\"in\"} 1"));
    QVERIFY(a_->metrics()
                .text(a_->holding())
                .contains("buzzpanel_relay_rooms_moved_total{way=\"out\"} 1"));
    Client onB;
    QVERIFY(onB.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(back.take("open").value("peer").toInteger() > 0);
  }

  // The owner dies mid-game (SIGKILL: nobody is told). The console comes back
  // on the other replica with backoff and takes the room; the phone held on B
  // meanwhile and the one whose socket died with the owner (back on either
  // replica) reach it again; no frame arrives twice, none from the gap late.
  void ownerKilledMidGame_data() {
    QTest::addColumn<bool>("phoneBackOnB");
    QTest::newRow("phone back on the replica the console took") << false;
    QTest::newRow("phone back on the other replica") << true;
  }
  void ownerKilledMidGame() {
    QFETCH(bool, phoneBackOnB);
    QProcess owner;
    const QString port = program(owner);
    QVERIFY(!port.isEmpty());
    Client c;
    QVERIFY(c.open(QUrl("ws://127.0.0.1:" + port + "/console")));
    c.send({{"type", "create"}, {"lang", "en"}});
    const QJsonObject made = c.take("room");
    const QString room = made.value("room").toString();
    const QString secret = made.value("secret").toString();
    QCOMPARE(room.size(), 16);
    Client onB;  // through the owner, from the start
    QVERIFY(onB.open(url(*b_, "/ws?room=" + room)));
    const qint64 b1 = c.take("open").value("peer").toInteger();
    Client onOwner;
    QVERIFY(onOwner.open(QUrl("ws://127.0.0.1:" + port + "/ws?room=" + room)));
    const qint64 o1 = c.take("open").value("peer").toInteger();
    QVERIFY(b1 > 0 && o1 > 0);
    onB.ws.sendTextMessage("b-before");
    onOwner.ws.sendTextMessage("o-before");
    QVERIFY(!c.take("text").isEmpty());
    QVERIFY(!c.take("text").isEmpty());
    c.send({{"type", "send"}, {"peer", b1}, {"text", "to-b-before"}});
    QCOMPARE(onB.next(), QStringLiteral("to-b-before"));

    owner.kill();
    QVERIFY(owner.waitForFinished(5000));
    QVERIFY(waitFor([&] { return c.closed && onOwner.closed; }));
    // B finds the owner's lease lapsed: its phone is held, told why.
    const QJsonObject away = onB.take("error", 3000);
    QCOMPARE(away.value("code").toString(), QStringLiteral("console-away"));
    QCOMPARE(away.value("text").toString(),
             QStringLiteral("the quiz master's console is away, waiting for it"));
    QVERIFY(!onB.closed);
    onB.ws.sendTextMessage("b-in-the-gap");  // dropped: the page sends again after resume

    // The console's client, with backoff, on the replica the balancer gives it.
    std::unique_ptr<Client> link;
    QElapsedTimer took;
    took.start();
    bool reclaimed = false;
    for (int wait = 100; wait <= 1600 && !reclaimed; wait *= 2) {
      QTest::qWait(wait);
      link = std::make_unique<Client>();
      if (!link->open(url(*a_, "/console"))) continue;
      link->send({{"type", "reclaim"}, {"room", room}, {"secret", secret}});
      reclaimed = !link->take("reclaimed", 2000).isEmpty();
    }
    QVERIFY2(reclaimed, qPrintable(link->texts.join(' ')));
    Client& back = *link;
    // The held phone is the console's again, as new: greeted, it resumes.
    const qint64 b2 = back.take("open", 3000).value("peer").toInteger();
    QVERIFY(b2 > 0);
    onB.ws.sendTextMessage("b-after");
    QCOMPARE(back.take("text").value("text").toString(), QStringLiteral("b-after"));
    back.send({{"type", "send"}, {"peer", b2}, {"text", "to-b-after"}});
    QCOMPARE(onB.next(), QStringLiteral("to-b-after"));
    // The phone that lost its socket with the owner reconnects.
    Client again;
    QVERIFY(again.open(url(phoneBackOnB ? *b_ : *a_, "/ws?room=" + room)));
    const qint64 o2 = back.take("open", 3000).value("peer").toInteger();
    QVERIFY(o2 > 0 && o2 != b2);
    again.ws.sendTextMessage("o-after");
    QCOMPARE(back.take("text").value("text").toString(), QStringLiteral("o-after"));
    back.send({{"type", "send"}, {"peer", o2}, {"text", "to-o-after"}});
    QCOMPARE(again.next(), QStringLiteral("to-o-after"));

    QTest::qWait(3 * kLeaseMs);  // anything late or doubled would be here now
    const QStringList toConsole = c.heard + back.heard;
    for (const char* frame : {"b-before", "o-before", "b-after", "o-after"}) {
      int n = 0;
      for (const QString& t : toConsole)
        n += QJsonDocument::fromJson(t.toUtf8()).object().value("text").toString() ==
                     QLatin1String(frame)
                 ? 1
                 : 0;
      QVERIFY2(n == 1, frame);
    }
    for (const QString& t : toConsole) QVERIFY2(!t.contains("b-in-the-gap"), qPrintable(t));
    QCOMPARE(onB.heard.count("to-b-before"), 1);
    QCOMPARE(onB.heard.count("to-b-after"), 1);
    QCOMPARE(again.heard.count("to-o-after"), 1);
    QVERIFY(!back.closed && !onB.closed && !again.closed);
    QVERIFY2(took.elapsed() < 5000, "the console took too long to get its room back");
  }

  // A dead owner's room waits its grace period for a console, then is gone.
  void deadOwnersRoomGoneAfterItsGrace() {
    QProcess owner;
    const QString port = program(owner, {"--grace", "1"});
    QVERIFY(!port.isEmpty());
    Client c;
    QVERIFY(c.open(QUrl("ws://127.0.0.1:" + port + "/console")));
    c.send({{"type", "create"}});
    const QJsonObject made = c.take("room");
    const QString room = made.value("room").toString();
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(!c.take("open").isEmpty());
    owner.kill();
    QVERIFY(owner.waitForFinished(5000));
    QCOMPARE(phone.take("error", 3000).value("code").toString(), QStringLiteral("console-away"));
    QCOMPARE(phone.take("error", 4000).value("code").toString(), QStringLiteral("room-gone"));
    QVERIFY(waitFor([&] { return phone.closed; }));
    QCOMPARE(phone.closeCode, 1001);
    // Too late for its console too.
    Client back;
    QVERIFY(back.open(url(*a_, "/console")));
    back.send({{"type", "reclaim"}, {"room", room}, {"secret", made.value("secret").toString()}});
    QCOMPARE(back.take("error").value("code").toString(), QStringLiteral("refused"));
  }

  // Compare and set on the record's revision: of two replicas writing over
  // one revision, exactly one wins, and the record names it.
  void twoReplicasTakingOneRecordOneWins() {
    buzzrelay::NatsBridge x(QStringLiteral("x%1").arg(QRandomGenerator::global()->generate()),
                            kLeaseMs, 120'000);
    buzzrelay::NatsBridge y(QStringLiteral("y%1").arg(QRandomGenerator::global()->generate()),
                            kLeaseMs, 120'000);
    QString error;
    QVERIFY2(x.open(natsUrl_, &error), qPrintable(error));
    QVERIFY2(y.open(natsUrl_, &error), qPrintable(error));
    const QString code = buzzrelay::RoomKeys::newCode();
    buzzrelay::NatsBridge::Lease lease;
    lease.check = buzzrelay::RoomKeys::check("s");
    lease.lang = "ru";
    lease.graceMs = 120'000;
    const std::uint64_t first = x.claim(code, lease);
    QVERIFY(first != 0);
    QCOMPARE(y.claim(code, lease), std::uint64_t{0});  // a code held is never handed out
    buzzrelay::NatsBridge::Lease seen;
    QCOMPARE(y.find(code, &seen), buzzrelay::NatsBridge::Found::Yes);
    QCOMPARE(seen.revision, first);
    const std::uint64_t byY = y.renew(code, lease, seen.revision);
    const std::uint64_t byX = x.renew(code, lease, seen.revision);
    QVERIFY((byX == 0) != (byY == 0));
    QCOMPARE(x.find(code, &seen), buzzrelay::NatsBridge::Found::Yes);
    QCOMPARE(seen.owner, byY != 0 ? y.replica() : x.replica());
    QCOMPARE(seen.check, lease.check);
    // The loser's release leaves the winner's record alone.
    (byY != 0 ? x : y).release(code);
    QCOMPARE(x.find(code, &seen), buzzrelay::NatsBridge::Found::Yes);
  }

  // Two reclaims of one room on two replicas at once: one console ends up
  // with the room; the other is refused or replaced, and a phone's frame
  // reaches exactly one.
  void twoReclaimsAtOnceLeaveOneOwner() {
    std::unique_ptr<buzzrelay::RelayServer> third = replica();
    QVERIFY(third);
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    Client one;
    Client two;
    QVERIFY(one.open(url(*b_, "/console")));
    QVERIFY(two.open(url(*third, "/console")));
    one.send({{"type", "reclaim"}, {"room", room}, {"secret", secret}});
    two.send({{"type", "reclaim"}, {"room", room}, {"secret", secret}});
    QVERIFY(waitFor([&] { return c->closed; }));
    QVERIFY(waitFor([&] { return one.closed != two.closed; }, 3000));
    QTest::qWait(2 * kLeaseMs);
    QVERIFY(one.closed != two.closed);
    Client& holder = one.closed ? two : one;
    Client& loser = one.closed ? one : two;
    const QString why =
        QJsonDocument::fromJson(loser.heard.last().toUtf8()).object().value("code").toString();
    QVERIFY2(why == "replaced" || why == "busy", qPrintable(why));
    Client phone;
    QVERIFY(phone.open(url(*a_, "/ws?room=" + room)));
    QVERIFY(!holder.take("open", 3000).isEmpty());
    phone.ws.sendTextMessage("once");
    QCOMPARE(holder.take("text").value("text").toString(), QStringLiteral("once"));
    QTest::qWait(300);
    QCOMPARE((c->heard + one.heard + two.heard).filter("once").size(), 1);
  }

  void natsRestartUnderTwoReplicas_data() {
    QTest::addColumn<bool>("keepStore");
    QTest::newRow("the server keeps its store: the records survive") << true;
    QTest::newRow("the server lost its store: the owners write theirs anew") << false;
  }
  // NATS goes down under a game and comes back. The console's link (to its
  // owner) never drops; a phone on the other replica is opened anew to it
  // (what the gap carried is not known), and the room is still found.
  void natsRestartUnderTwoReplicas() {
    QFETCH(bool, keepStore);
    QString room;
    QString secret;
    auto c = console(room, secret);
    QVERIFY(c);
    Client phone;
    QVERIFY(phone.open(url(*b_, "/ws?room=" + room)));
    const qint64 id = c->take("open").value("peer").toInteger();
    QVERIFY(id > 0);
    phone.ws.sendTextMessage("before");
    QCOMPARE(c->take("text").value("text").toString(), QStringLiteral("before"));

    nats_.kill();
    QVERIFY(nats_.waitForFinished(5000));
    QTemporaryDir fresh;
    QTest::qWait(300);
    QVERIFY(startNats(keepStore ? store_.path() : fresh.path()));

    // The console is told the phone left and is back as new; it greets it.
    const QJsonObject closed = c->take("closed", 8000);
    QCOMPARE(closed.value("peer").toInteger(), id);
    QVERIFY(c->take("open", 3000).value("peer").toInteger() > id);
    // Without the store, the phone may be held a moment more, until the owner
    // wrote the record again: it speaks until the console hears it.
    qint64 again = 0;
    for (int n = 0; n < 20 && again == 0; ++n) {
      phone.ws.sendTextMessage(QStringLiteral("after-%1").arg(n));
      again = c->take("text", 300).value("peer").toInteger();
    }
    QVERIFY(again > id);
    c->send({{"type", "send"}, {"peer", again}, {"text", "hello again"}});
    QVERIFY(waitFor([&] { return phone.heard.contains("hello again"); }));
    // The room's record is there again: a new phone finds it, its lease holds.
    QTest::qWait(2 * kLeaseMs);
    Client late;
    QVERIFY(late.open(url(*b_, "/ws?room=" + room)));
    QVERIFY(c->take("open", 3000).value("peer").toInteger() > 0);
    QVERIFY(!c->closed && !phone.closed);
    for (int n = 0; n < 20; ++n)
      QVERIFY(c->heard.filter(QStringLiteral("after-%1\"").arg(n)).size() <= 1);
    // With its record kept, the room never looked away to the phone.
    if (keepStore) QCOMPARE(phone.heard.filter("console-away").size(), 0);
    if (!keepStore) {
      // Back on the server's old store, for the cases after this one.
      nats_.kill();
      QVERIFY(nats_.waitForFinished(5000));
      QVERIFY(startNats(store_.path()));
    }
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
