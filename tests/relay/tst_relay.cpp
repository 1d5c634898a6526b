// The relay on loopback with real WebSocket clients: a console that opens a
// room, phones that reach it by the room's code, and what the relay refuses.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <sstream>

#include "RelayServer.h"

namespace {

QString compact(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject parse(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Asks done() until it says true, at most timeoutMs; done may take what it found.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (true) {
    if (done()) return true;
    if (t.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
}

// One WebSocket client and everything it heard.
class Client : public QObject {
 public:
  explicit Client(const QString& origin = {}) : ws(origin) {
    connect(&ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { texts.append(t); });
    connect(&ws, &QWebSocket::disconnected, this, [this] {
      closed = true;
      closeCode = ws.closeCode();
    });
  }
  bool open(const QUrl& url, const QSslConfiguration* tls = nullptr) {
    if (tls != nullptr) ws.setSslConfiguration(*tls);
    ws.open(url);
    waitFor([this] { return ws.state() == QAbstractSocket::ConnectedState || closed; });
    return ws.state() == QAbstractSocket::ConnectedState;
  }
  void send(const QJsonObject& o) { ws.sendTextMessage(compact(o)); }
  // The first message of type not taken yet, waited for; empty after timeoutMs.
  QJsonObject take(const QString& type, int timeoutMs = 5000) {
    QJsonObject found;
    waitFor(
        [&] {
          for (int i = 0; i < texts.size(); ++i) {
            const QJsonObject o = parse(texts[i]);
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
  // The next text heard, as sent; empty after timeoutMs.
  QString next(int timeoutMs = 5000) {
    waitFor([this] { return !texts.isEmpty(); }, timeoutMs);
    return texts.isEmpty() ? QString() : texts.takeFirst();
  }
  bool waitClosed(int timeoutMs = 5000) {
    return waitFor([this] { return closed; }, timeoutMs);
  }

  QWebSocket ws;
  QStringList texts;
  bool closed = false;
  int closeCode = 0;
};

// A console's link: a room of its own once created.
struct Console {
  std::unique_ptr<Client> link = std::make_unique<Client>();
  QString room;
  QString secret;
};

}  // namespace

class TestRelay : public QObject {
  Q_OBJECT

 private:
  std::ostringstream log_;
  std::unique_ptr<buzzrelay::RelayServer> relay_;
  QString scheme_ = QStringLiteral("ws");
  QSslConfiguration clientTls_;
  bool tls_ = false;

  void startRelay(buzzrelay::RelaySettings s = {}) {
    relay_ = std::make_unique<buzzrelay::RelayServer>(log_);
    QString error;
    QVERIFY2(relay_->start(s, &error), qPrintable(error));
    scheme_ = s.secure ? QStringLiteral("wss") : QStringLiteral("ws");
    tls_ = s.secure;
  }
  QUrl url(const QString& pathAndQuery) const {
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(relay_->port()).arg(pathAndQuery));
  }
  std::unique_ptr<Console> openRoom() {
    auto c = std::make_unique<Console>();
    if (!c->link->open(url("/console"), tls_ ? &clientTls_ : nullptr)) return nullptr;
    c->link->send({{"type", "create"}, {"v", 1}, {"lang", "ru"}});
    const QJsonObject room = c->link->take("room");
    c->room = room.value("room").toString();
    c->secret = room.value("secret").toString();
    return c;
  }
  std::unique_ptr<Client> phone(const QString& room, const QString& origin = {}) {
    auto p = std::make_unique<Client>(origin);
    p->open(url("/ws?room=" + room), tls_ ? &clientTls_ : nullptr);
    return p;
  }
  // Sends an HTTP request as raw bytes; the status line's code, or 0.
  int httpStatus(const QByteArray& request, QByteArray* body = nullptr) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, relay_->port());
    if (!s.waitForConnected(3000)) return 0;
    s.write(request);
    QByteArray got;
    waitFor([&] {
      s.waitForReadyRead(50);
      got += s.readAll();
      return s.state() != QAbstractSocket::ConnectedState || got.contains("\r\n\r\n");
    });
    waitFor(
        [&] {
          s.waitForReadyRead(20);
          got += s.readAll();
          return s.state() != QAbstractSocket::ConnectedState;
        },
        1000);
    if (body != nullptr) *body = got.mid(got.indexOf("\r\n\r\n") + 4);
    const QList<QByteArray> line = got.left(got.indexOf("\r\n")).split(' ');
    return line.size() >= 2 ? line[1].toInt() : 0;
  }
  QByteArray get(const QByteArray& path, const QByteArray& extra = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(relay_->port()) +
           "\r\n" + extra + "\r\n";
  }

 private slots:
  void cleanup() {
    relay_.reset();
    // Nothing the relay logged names a room's code or secret.
  }

  void phonesReachTheirConsoleAndBack() {
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    QCOMPARE(console->room.size(), 16);
    QCOMPARE(console->secret.size(), 64);
    auto a = phone(console->room);
    auto b = phone(console->room);
    const QJsonObject openA = console->link->take("open");
    const QJsonObject openB = console->link->take("open");
    QCOMPARE(openA.value("path").toString(), QStringLiteral("/ws"));
    const qint64 idA = openA.value("peer").toInteger();
    const qint64 idB = openB.value("peer").toInteger();
    QVERIFY(idA > 0 && idB > 0 && idA != idB);
    // One address, one label, which is not the address.
    QCOMPARE(openA.value("from").toString(), openB.value("from").toString());
    QCOMPARE(openA.value("from").toString().size(), 16);
    QVERIFY(!openA.value("from").toString().contains("127.0.0.1"));

    const QString join = R"({"type":"join","code":"480215","row":1})";
    a->ws.sendTextMessage(join);
    const QJsonObject fromA = console->link->take("text");
    QCOMPARE(fromA.value("peer").toInteger(), idA);
    QCOMPARE(fromA.value("text").toString(), join);

    const QString hello = R"({"type":"hello","v":1,"teams":[]})";
    console->link->send({{"type", "send"}, {"peer", idB}, {"text", hello}});
    QCOMPARE(b->next(), hello);
    console->link->send({{"type", "send"}, {"peer", idA}, {"text", "{\"type\":\"marker\"}"}});
    QCOMPARE(a->next(), QStringLiteral("{\"type\":\"marker\"}"));  // not B's hello

    console->link->send({{"type", "close"}, {"peer", idA}, {"code", 1008}, {"reason", "bad-code"}});
    QVERIFY(a->waitClosed());
    QCOMPARE(a->closeCode, 1008);

    b->ws.close();
    const QJsonObject closedB = console->link->take("closed");
    QCOMPARE(closedB.value("peer").toInteger(), idB);
    QCOMPARE(closedB.value("why").toString(), QStringLiteral("left"));
    // The console closed A itself: it is not told so again.
    QVERIFY(console->link->take("closed", 300).isEmpty());
    QVERIFY(!QString::fromStdString(log_.str()).contains(console->room));
    QVERIFY(!QString::fromStdString(log_.str()).contains(console->secret));
  }

  void roomsAreIsolated() {
    startRelay();
    auto one = openRoom();
    auto two = openRoom();
    QVERIFY(one && two);
    QVERIFY(one->room != two->room);
    auto p1 = phone(one->room);
    auto p2 = phone(two->room);
    const qint64 id2 = two->link->take("open").value("peer").toInteger();
    const qint64 id1 = one->link->take("open").value("peer").toInteger();
    // Console one names room two's peer: nothing reaches it.
    one->link->send({{"type", "send"}, {"peer", id2}, {"text", "{\"type\":\"intruder\"}"}});
    one->link->send({{"type", "close"}, {"peer", id2}, {"code", 1000}});
    two->link->send({{"type", "send"}, {"peer", id2}, {"text", "{\"type\":\"marker\"}"}});
    QCOMPARE(p2->next(), QStringLiteral("{\"type\":\"marker\"}"));
    QVERIFY(!p2->closed);
    // Each phone's frames reach its own console only.
    p2->ws.sendTextMessage("{\"type\":\"press\"}");
    QCOMPARE(two->link->take("text").value("peer").toInteger(), id2);
    p1->ws.sendTextMessage("{\"type\":\"board\"}");
    QCOMPARE(one->link->take("text").value("peer").toInteger(), id1);
    QVERIFY(one->link->take("text", 300).isEmpty());
    QVERIFY(two->link->take("text", 100).isEmpty());
  }

  void impostorConsoleIsRefused_data() {
    QTest::addColumn<bool>("rightRoom");
    QTest::addColumn<QString>("secret");
    QTest::newRow("wrong secret") << true << QString(64, 'a');
    QTest::newRow("secret one short") << true << QString();
    QTest::newRow("no such room") << false << QString();
  }
  void impostorConsoleIsRefused() {
    QFETCH(bool, rightRoom);
    QFETCH(QString, secret);
    startRelay();
    auto owner = openRoom();
    QVERIFY(owner);
    auto held = phone(owner->room);
    QVERIFY(!owner->link->take("open").isEmpty());
    if (secret.isEmpty()) secret = owner->secret.left(63);
    Client impostor;
    QVERIFY(impostor.open(url("/console")));
    impostor.send({{"type", "reclaim"},
                   {"room", rightRoom ? owner->room : QStringLiteral("abcdefghjkmnpqrs")},
                   {"secret", secret}});
    QCOMPARE(impostor.take("error").value("code").toString(), QStringLiteral("refused"));
    QVERIFY(impostor.waitClosed());
    QCOMPARE(impostor.closeCode, 1008);
    // The room is its owner's still.
    held->ws.sendTextMessage("{\"type\":\"board\"}");
    QVERIFY(!owner->link->take("text").isEmpty());
    QVERIFY(held->take("error", 200).isEmpty());
  }

  void consoleBackWithinGraceKeepsTheRoom() {
    buzzrelay::RelaySettings s;
    s.graceMs = 3000;
    startRelay(s);
    auto console = openRoom();
    QVERIFY(console);
    auto p = phone(console->room);
    QVERIFY(!console->link->take("open").isEmpty());
    console->link->ws.abort();
    QCOMPARE(p->take("error").value("code").toString(), QStringLiteral("console-away"));
    QVERIFY(!p->closed);
    p->ws.sendTextMessage("{\"type\":\"press\"}");  // nobody to hear it: dropped
    auto late = phone(console->room);               // held too
    QCOMPARE(late->take("error").value("code").toString(), QStringLiteral("console-away"));

    Client back;
    QVERIFY(back.open(url("/console")));
    back.send({{"type", "reclaim"}, {"room", console->room}, {"secret", console->secret}});
    QCOMPARE(back.take("reclaimed").value("room").toString(), console->room);
    const qint64 first = back.take("open").value("peer").toInteger();
    const qint64 second = back.take("open").value("peer").toInteger();
    QVERIFY(first > 0 && second > 0 && first != second);
    QVERIFY(back.take("text", 200).isEmpty());  // the press made while away is gone
    late->ws.sendTextMessage("{\"type\":\"board\"}");
    QCOMPARE(back.take("text").value("text").toString(), QStringLiteral("{\"type\":\"board\"}"));
    QVERIFY(!p->closed && !late->closed);
  }

  void roomIsGoneAfterGrace() {
    buzzrelay::RelaySettings s;
    s.graceMs = 400;
    startRelay(s);
    auto console = openRoom();
    QVERIFY(console);
    auto p = phone(console->room);
    QVERIFY(!console->link->take("open").isEmpty());
    console->link->ws.abort();
    QCOMPARE(p->take("error").value("code").toString(), QStringLiteral("console-away"));
    QCOMPARE(p->take("error", 3000).value("code").toString(), QStringLiteral("room-gone"));
    QVERIFY(p->waitClosed());
    QCOMPARE(p->closeCode, 1001);
    Client back;
    QVERIFY(back.open(url("/console")));
    back.send({{"type", "reclaim"}, {"room", console->room}, {"secret", console->secret}});
    QCOMPARE(back.take("error").value("code").toString(), QStringLiteral("refused"));
    auto after = phone(console->room);
    QCOMPARE(after->take("error").value("code").toString(), QStringLiteral("bad-room"));
    QVERIFY(after->waitClosed());
    QCOMPARE(after->closeCode, 1008);
  }

  void peerOverItsLimitsIsClosed_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("closeCode");
    QTest::newRow("frame of 1025 bytes") << "large"
                                         << "bad-frame" << 1009;
    QTest::newRow("frame claiming 1 MiB") << "huge"
                                          << "bad-frame" << 1009;
    QTest::newRow("60 frames at once") << "flood"
                                       << "flood" << 1008;
    QTest::newRow("binary frame") << "binary"
                                  << "bad-frame" << 1003;
  }
  void peerOverItsLimitsIsClosed() {
    QFETCH(QString, what);
    QFETCH(QString, code);
    QFETCH(int, closeCode);
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    auto p = phone(console->room);
    const qint64 id = console->link->take("open").value("peer").toInteger();
    if (what == "large") p->ws.sendTextMessage(QString(1025, 'x'));
    if (what == "huge") p->ws.sendTextMessage(QString(1 << 20, 'x'));
    if (what == "binary") p->ws.sendBinaryMessage("\x01\x02");
    if (what == "flood") {
      for (int i = 0; i < 60; ++i) p->ws.sendTextMessage("{\"type\":\"seen\",\"n\":1}");
    }
    const QJsonObject error = p->take("error");
    QCOMPARE(error.value("code").toString(), code);
    QVERIFY(!error.value("text").toString().isEmpty());
    QVERIFY(p->waitClosed());
    QCOMPARE(p->closeCode, closeCode);
    const QJsonObject closed = console->link->take("closed");
    QCOMPARE(closed.value("peer").toInteger(), id);
    QCOMPARE(closed.value("why").toString(), code);
    // The frames over the limit never reached the console.
    int forwarded = 0;
    while (!console->link->take("text", 100).isEmpty()) ++forwarded;
    QVERIFY(forwarded <= 40);
    QVERIFY(what == "flood" || forwarded == 0);
  }

  void httpRequestsAreChecked_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("headers");  // replaces Host when it names one
    QTest::addColumn<int>("status");
    const QByteArray ws =
        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    QTest::newRow("player page") << QByteArray("/") << QByteArray() << 200;
    QTest::newRow("health") << QByteArray("/healthz") << QByteArray() << 200;
    QTest::newRow("results are the console's")
        << QByteArray("/results.json") << QByteArray() << 404;
    QTest::newRow("unknown path") << QByteArray("/etc/passwd") << QByteArray() << 404;
    QTest::newRow("foreign host") << QByteArray("/") << QByteArray("Host: evil.example\r\n") << 403;
    QTest::newRow("no host") << QByteArray("/") << QByteArray("Host:\r\n") << 403;
    QTest::newRow("phone socket, own page")
        << QByteArray("/ws?room=x") << ws + "Origin: http://HOST\r\n"
        << 101;
    QTest::newRow("phone socket, foreign page")
        << QByteArray("/ws?room=x") << ws + "Origin: http://evil.example\r\n"
        << 403;
    // A plain port is behind a proxy that speaks TLS: its pages are https.
    QTest::newRow("phone socket, https origin on a plain port")
        << QByteArray("/ws?room=x") << ws + "Origin: https://HOST\r\n"
        << 101;
    QTest::newRow("phone socket, https origin of another name")
        << QByteArray("/ws?room=x") << ws + "Origin: https://evil.example\r\n"
        << 403;
    QTest::newRow("console socket from a page")
        << QByteArray("/console") << ws + "Origin: http://HOST\r\n"
        << 403;
    QTest::newRow("console socket") << QByteArray("/console") << ws << 101;
    QTest::newRow("socket on another path") << QByteArray("/board") << ws << 404;
    QTest::newRow("plain GET of the socket") << QByteArray("/console") << QByteArray() << 400;
  }
  void httpRequestsAreChecked() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    startRelay();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(relay_->port());
    headers.replace("HOST", host);
    QByteArray request = "GET " + path + " HTTP/1.1\r\n";
    if (!headers.startsWith("Host:")) request += "Host: " + host + "\r\n";
    request += headers + "\r\n";
    QCOMPARE(httpStatus(request), status);
  }

  void otherMethodsAndLongHeadsAreRefused() {
    startRelay();
    QCOMPARE(httpStatus("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 405);
    QCOMPARE(
        httpStatus("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX: " + QByteArray(5000, 'a') + "\r\n\r\n"),
        400);
  }

  void metricsCountWhatTheRelayHolds() {
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    auto p = phone(console->room);
    QVERIFY(!console->link->take("open").isEmpty());
    auto stranger = phone("abcdefghjkmnpqrs");
    QVERIFY(stranger->waitClosed());
    QByteArray body;
    QCOMPARE(httpStatus(get("/metrics"), &body), 200);
    const QList<QByteArray> lines = body.split('\n');
    for (const char* want : {"buzzpanel_relay_rooms 1", "buzzpanel_relay_rooms_waiting 0",
                             "buzzpanel_relay_connections{kind=\"console\"} 1",
                             "buzzpanel_relay_connections{kind=\"peer\"} 1",
                             "buzzpanel_relay_frames_total{to=\"console\"} 1",
                             "buzzpanel_relay_refusals_total{reason=\"bad_room\"} 1"}) {
      QVERIFY2(lines.contains(QByteArray(want)), want);
    }
    QVERIFY(!body.contains(console->room.toLatin1()));
    QByteArray health;
    QCOMPARE(httpStatus(get("/healthz"), &health), 200);
    QCOMPARE(health, QByteArray("ok\n"));
  }

  void guessingRoomsBlocksTheAddress() {
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    for (int i = 0; i < 5; ++i) {
      auto guess = phone(QStringLiteral("abcdefghjkmnpq%1%2").arg(i + 2).arg(i + 2));
      QCOMPARE(guess->take("error").value("code").toString(), QStringLiteral("bad-room"));
    }
    // Even the right code, from that address, for the rest of the minute.
    auto right = phone(console->room);
    QCOMPARE(right->take("error").value("code").toString(), QStringLiteral("too-many-attempts"));
    QVERIFY(right->waitClosed());
    QCOMPARE(right->closeCode, 1008);
    QVERIFY(console->link->take("open", 200).isEmpty());
  }

  void roomsPerAddressAreBounded() {
    buzzrelay::RelaySettings s;
    s.roomsPerAddress = 2;
    startRelay(s);
    auto one = openRoom();
    auto two = openRoom();
    QVERIFY(one && two && !one->room.isEmpty() && !two->room.isEmpty());
    Client third;
    QVERIFY(third.open(url("/console")));
    third.send({{"type", "create"}});
    QCOMPARE(third.take("error").value("code").toString(), QStringLiteral("too-many-rooms"));
    QVERIFY(third.waitClosed());
  }

  void connectionsPerAddressAreBounded() {
    buzzrelay::RelaySettings s;
    s.maxConnectionsPerAddress = 3;
    startRelay(s);
    auto console = openRoom();
    QVERIFY(console);
    auto a = phone(console->room);
    auto b = phone(console->room);
    auto c = phone(console->room);
    QCOMPARE(c->take("error").value("code").toString(), QStringLiteral("busy"));
    QVERIFY(c->waitClosed());
    QCOMPARE(c->closeCode, 1008);
    QVERIFY(!console->link->take("open").isEmpty());
    QVERIFY(!console->link->take("open").isEmpty());
    QVERIFY(console->link->take("open", 200).isEmpty());
  }

  void consoleThatSaysNothingIsCut() {
    buzzrelay::RelaySettings s;
    s.consoleHelloMs = 300;
    startRelay(s);
    Client silent;
    QVERIFY(silent.open(url("/console")));
    QCOMPARE(silent.take("error").value("code").toString(), QStringLiteral("timeout"));
    QVERIFY(silent.waitClosed());
  }

  void endClosesTheRoomAtOnce() {
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    auto p = phone(console->room);
    QVERIFY(!console->link->take("open").isEmpty());
    console->link->send({{"type", "end"}});
    QVERIFY(p->waitClosed());
    QCOMPARE(p->closeCode, 1001);
    QVERIFY(console->link->waitClosed());
    QCOMPARE(console->link->closeCode, 1000);
    auto after = phone(console->room);
    QCOMPARE(after->take("error").value("code").toString(), QStringLiteral("bad-room"));
  }

  void badConsoleFrameLeavesTheRoomWaiting() {
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    auto p = phone(console->room);
    QVERIFY(!console->link->take("open").isEmpty());
    console->link->ws.sendTextMessage("{\"type\":\"send\",\"peer\":\"one\"}");
    QCOMPARE(console->link->take("error").value("code").toString(), QStringLiteral("bad-frame"));
    QVERIFY(console->link->waitClosed());
    QCOMPARE(p->take("error").value("code").toString(), QStringLiteral("console-away"));
  }

  void tlsCarriesARoom() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    openssl.start(
        "openssl",
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert});
    if (!openssl.waitForStarted()) QSKIP("no openssl program");
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    buzzrelay::RelaySettings s;
    s.secure = true;
    s.tls = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(cert);
    QVERIFY(!chain.isEmpty());
    s.tls.setLocalCertificateChain(chain);
    QFile k(key);
    QVERIFY(k.open(QIODevice::ReadOnly));
    s.tls.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa));
    startRelay(s);
    clientTls_ = QSslConfiguration::defaultConfiguration();
    clientTls_.setCaCertificates(chain);

    auto console = openRoom();
    QVERIFY(console);
    QCOMPARE(console->room.size(), 16);
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(relay_->port());
    auto p = phone(console->room, origin);
    const qint64 id = console->link->take("open").value("peer").toInteger();
    QVERIFY(id > 0);
    p->ws.sendTextMessage("{\"type\":\"board\"}");
    QCOMPARE(console->link->take("text").value("text").toString(),
             QStringLiteral("{\"type\":\"board\"}"));
    // The guard reads the frames in the clear behind TLS too.
    p->ws.sendTextMessage(QString(2000, 'x'));
    QCOMPARE(p->take("error").value("code").toString(), QStringLiteral("bad-frame"));
    QVERIFY(p->waitClosed());
    QCOMPARE(p->closeCode, 1009);
    // Plain WebSocket on the TLS port gets nowhere.
    Client plain;
    plain.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/console").arg(relay_->port())));
    QVERIFY(plain.waitClosed(7000));
    QVERIFY(plain.texts.isEmpty());
  }

  // The LAN's player page, served by the relay, opens its socket with the
  // room its own address names (BUZZ_SHOT_DIR keeps the page's screenshot).
  void playerPageReachesItsRoom() {
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) QSKIP("no chromium");
    startRelay();
    auto console = openRoom();
    QVERIFY(console);
    QTemporaryDir dir;
    const QString shot = qEnvironmentVariable("BUZZ_SHOT_DIR", dir.path()) + "/relay-player.png";
    QProcess browser;
    browser.start(chromium,
                  {"--headless", "--no-sandbox", "--disable-gpu",
                   "--user-data-dir=" + dir.filePath("profile"), "--window-size=420,640",
                   "--timeout=3000", "--screenshot=" + shot,
                   url("/?room=" + console->room).toString().replace("ws://", "http://")});
    QVERIFY(browser.waitForStarted());
    const QJsonObject open = console->link->take("open", 30000);
    QVERIFY2(!open.isEmpty(), "the page did not reach its room");
    QVERIFY(browser.waitForFinished(60000));
    QVERIFY(QFile::exists(shot));
  }

  void programRefusesPlainOffLoopback_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("plain on every interface")
        << QStringList{"--listen", "0.0.0.0:0"} << 2 << "only on loopback";
    QTest::newRow("no listen") << QStringList{} << 2 << "--listen";
    QTest::newRow("cert without key")
        << QStringList{"--listen", "127.0.0.1:0", "--tls-cert", "c"} << 2 << "go together";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "buzzpanel-relay 0.";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--tls-cert";
  }
  void programRefusesPlainOffLoopback() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, says);
    QProcess relay;
    relay.start(QStringLiteral(BUZZ_RELAY_PROGRAM), args);
    QVERIFY(relay.waitForFinished(10000));
    QCOMPARE(relay.exitCode(), status);
    const QString out =
        QString::fromUtf8(relay.readAllStandardOutput() + relay.readAllStandardError());
    QVERIFY2(out.contains(says), qPrintable(out));
  }

  void programServesAndStopsOnSigterm() {
    QProcess relay;
    relay.start(QStringLiteral(BUZZ_RELAY_PROGRAM), {"--listen", "127.0.0.1:0"});
    QVERIFY(relay.waitForStarted());
    QVERIFY(waitFor([&] { return relay.canReadLine(); }));
    const QByteArray line = relay.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on 127.0.0.1:"), line.constData());
    const quint16 port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(s.waitForConnected(3000));
    s.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
    QByteArray got;
    waitFor([&] {
      s.waitForReadyRead(50);
      got += s.readAll();
      return got.endsWith("ok\n");
    });
    QVERIFY2(got.startsWith("HTTP/1.1 200"), got.constData());
    relay.terminate();
    QVERIFY(relay.waitForFinished(5000));
    QCOMPARE(relay.exitStatus(), QProcess::NormalExit);
    QCOMPARE(relay.exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(TestRelay)
#include "tst_relay.moc"
