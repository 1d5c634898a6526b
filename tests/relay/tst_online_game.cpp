// A game online, end to end on loopback: the real console (on a fake clock)
// with its RelayListener, the real relay over TLS with the test's own CA,
// and phones and the remote as QWebSockets that reach the console only
// through the relay. Between the console and the relay a forwarder the test
// can cut, as a dropped network.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>
#include <memory>
#include <sstream>

#include "LanAttachment.h"
#include "RelayListener.h"
#include "RelayServer.h"
#include "support/ArrivalSource.h"
#include "support/EngineRig.h"
#include "support/TcpCutter.h"

using buzz::GameType;
using buzz::Verdict;
using buzz::testing::Rig;
using buzz::testing::TcpCutter;
using buzznet::RelayListener;

namespace {

// A phone, board, remote or would-be console: a QWebSocket that keeps what it got.
class Client : public QObject {
 public:
  // The handler is connected before the socket opens, so a greeting sent right after the handshake
  // is kept. Text that isn't a JSON object becomes an empty object in the list, which no search
  // for a named type will match.
  Client(const QUrl& url, const QSslConfiguration& tls) {
    connect(&ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { got.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
    ws.setSslConfiguration(tls);
    ws.open(url);
  }
  // The wait runs the event loop, so Qt objects on this thread go on working meanwhile, and it
  // ends as soon as the state is reached; 5 s is only the limit.
  bool opened() {
    return QTest::qWaitFor([this] { return ws.state() == QAbstractSocket::ConnectedState; }, 5000);
  }
  bool closed(int timeoutMs = 5000) {
    return QTest::qWaitFor([this] { return ws.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
  }
  void send(const QJsonObject& m) {
    ws.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
  }
  // Takes the oldest message of the type out of the list and leaves the others in their order, so
  // a test may ask for types in another order than they came. With hello, desk and joined waiting,
  // next("joined") leaves hello and desk. A second call for a type needs a second message. On
  // timeout the result is an empty object, whose values compare as empty strings or 0.
  QJsonObject next(const QString& type, int timeoutMs = 5000) {
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
          for (qsizetype i = 0; i < got.size(); ++i) {
            if (got[i].value("type").toString() == type) {
              found = got.takeAt(i);
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }
  QWebSocket ws;
  QList<QJsonObject> got;
};

}  // namespace

// The certificate is made once for the run; everything else is built anew for each test by init
// and taken down by cleanup, so no room, score or log line carries over.
class TstOnlineGame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void phoneJoinsWithTheRoomsAddressAndScores();
  void remoteGivesTheVerdictThroughTheRelay();
  void linkCutAndBackWithinTheGrace();
  void impostorWithoutTheSecretIsRefused();
  void relayWithAnUntrustedCertificateIsNotDialed();

 private:
  // The room's page for phones as the console shows it, as a phone's socket.
  QUrl socketOf(const QUrl& page) const {
    // Host and query stay as they are, and the query carries the room's code. The port is the
    // relay's own, not the cutter's, so cutting the console's link leaves phones and remotes
    // connected.
    QUrl u = page;
    u.setScheme(QStringLiteral("wss"));
    u.setPort(relay->port());
    u.setPath(QStringLiteral("/ws"));
    return u;
  }
  // The client starts connecting at once to the address the listener gives for its room, so the
  // link has to be online first.
  std::unique_ptr<Client> phone() {
    return std::make_unique<Client>(socketOf(link->phoneUrl()), clientTls);
  }
  // Gives the seat's token, or an empty string if the socket, the greeting or the join failed. It
  // also uses up the first hello, so a hello found later is a new greeting.
  QString join(Client& c, int row) {
    if (!c.opened() || c.next("hello").isEmpty()) return {};
    c.send({{"type", "join"}, {"code", server->joinCode()}, {"row", row}});
    return c.next("joined").value("token").toString();
  }
  bool online(int timeoutMs = 10000) {
    return QTest::qWaitFor([this] { return link->state() == RelayListener::State::Online; },
                           timeoutMs);
  }
  void startQuestion() {
    rig->engine.OnStart();
    rig->engine.OnRestart();  // "Мультибрейн": the signal at once, presses are answers
    rig->run(20);
  }
  QString consoleLog() const { return QString::fromStdString(out.str()); }
  QString relayLog() const { return QString::fromStdString(relayOut.str()); }

  QTemporaryDir dir;
  QList<QSslCertificate> ca;
  QSslConfiguration serverTls;
  QSslConfiguration clientTls;
  std::unique_ptr<Rig> rig;
  buzznet::LanAttachment lan;
  // Borrowed from lan.server, so it is valid only from init to cleanup.
  buzznet::LanServer* server = nullptr;
  std::ostringstream out;
  std::ostringstream relayOut;
  std::unique_ptr<buzzrelay::RelayServer> relay;
  std::unique_ptr<TcpCutter> cutter;
  std::unique_ptr<RelayListener> link;
};

void TstOnlineGame::initTestCase() {
  QVERIFY(dir.isValid());
  const QString cert = dir.filePath("cert.pem");
  const QString key = dir.filePath("key.pem");
  QProcess openssl;
  // One self-signed certificate serves both as the relay's own and as the CA the clients trust.
  // Clients dial an IP address, so it must be named in subjectAltName for the host check to pass.
  // The key has no passphrase because it is read below without one.
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                            key, "-out", cert});
  // A skip here skips every test of the class, as none can run without the certificate.
  if (!openssl.waitForStarted()) QSKIP("no openssl program");
  QVERIFY(openssl.waitForFinished(30000));
  QCOMPARE(openssl.exitCode(), 0);
  ca = QSslCertificate::fromPath(cert);
  QVERIFY(!ca.isEmpty());
  QFile k(key);
  QVERIFY(k.open(QIODevice::ReadOnly));
  serverTls = QSslConfiguration::defaultConfiguration();
  serverTls.setLocalCertificateChain(ca);
  serverTls.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa));
  clientTls = QSslConfiguration::defaultConfiguration();
  // This replaces the system's CAs, so clients accept nothing but a chain to the test's
  // certificate.
  clientTls.setCaCertificates(ca);
}

void TstOnlineGame::init() {
  rig = std::make_unique<Rig>(GameType::MultiBrain);
  rig->team(0, "Орлы", 1);
  rig->team(1, "Совы", 2);
  rig->ctx.teams.refreshTeamViews();
  // Tests search the logs for words, so lines of the previous test must not be there to match.
  out.str("");
  relayOut.str("");
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  lan = buzznet::attachLan(
      rig->console, std::make_unique<buzznet::testing::ArrivalSource>(rig->clock), out, attach);
  server = lan.server.get();

  // The order follows the ports: the relay must listen before the cutter can forward to it, and
  // the cutter's port goes into the address the console dials.
  relay = std::make_unique<buzzrelay::RelayServer>(relayOut);
  buzzrelay::RelaySettings s;
  s.secure = true;
  s.tls = serverTls;
  s.graceMs = 30'000;
  QString error;
  QVERIFY2(relay->start(s, &error), qPrintable(error));
  cutter = std::make_unique<TcpCutter>(relay->port());

  link = std::make_unique<RelayListener>(out);
  server->serve(*link);
  buzznet::RelayOptions o;
  o.url = QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(cutter->port()));
  o.caCertificates = ca;
  o.firstRetryMs = 100;
  QVERIFY(link->start(o));
  // Tests take the room's code and addresses from the link straight away, so they start only once
  // it is online.
  QVERIFY(online());
}

// The link is detached while both it and the server still exist. The server goes before the rig,
// whose console it is attached to.
void TstOnlineGame::cleanup() {
  server->unserve(*link);
  link.reset();
  cutter.reset();
  relay.reset();
  lan.server.reset();
  rig.reset();
}

void TstOnlineGame::phoneJoinsWithTheRoomsAddressAndScores() {
  const QUrl page = link->phoneUrl();
  QCOMPARE(page.scheme(), QStringLiteral("https"));
  const QString room = QUrlQuery(page).queryItemValue("room");
  QCOMPARE(room.size(), 16);
  QCOMPARE(room, link->roomCode());

  auto p = phone();
  const QString token = join(*p, 1);
  QVERIFY(!token.isEmpty());
  startQuestion();
  // The verdict is put in place before the press, since the press is what calls for it.
  rig->page.verdicts = {Verdict::Yes};
  p->send({{"type", "press"}, {"seq", 1}, {"pt", 1234.5}});
  // The acknowledgement is awaited before the rig runs on, so the press has arrived by then.
  QCOMPARE(p->next("got").value("seq").toInt(), 1);
  rig->run(10);
  QCOMPARE(p->next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(QByteArray::fromStdString(rig->log.lines.back()).startsWith("1|"));
  // The console's log names the relay's label of the phone; no log holds a
  // code, the token or the secret.
  QVERIFY2(consoleLog().contains(QStringLiteral("online:")), qPrintable(consoleLog()));
  for (const QString& log : {consoleLog(), relayLog()}) {
    QVERIFY(!log.contains(room));
    QVERIFY(!log.contains(token));
    QVERIFY(!log.contains(server->joinCode()));
  }
}

void TstOnlineGame::remoteGivesTheVerdictThroughTheRelay() {
  auto p = phone();
  QVERIFY(!join(*p, 1).isEmpty());
  Client remote(socketOf(link->remoteUrl()), clientTls);
  QVERIFY(remote.opened());
  remote.next("hello");
  // The host code, not the join code that phones use, makes this socket a remote; "hosting" is the
  // reply that it was accepted.
  remote.send({{"type", "host"}, {"code", server->hostCode()}});
  QVERIFY(!remote.next("hosting").isEmpty());

  // No verdict is queued on the page here, so the answer can come only from the remote.
  rig->page.holdBoxes = true;
  startQuestion();
  p->send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  p->next("got");
  rig->run(10);
  QJsonObject verdict;
  QVERIFY(QTest::qWaitFor(
      [&] {
        // Desk messages without a verdict are taken and dropped, each try waiting up to 100 ms,
        // until one carries a verdict or 5 s have passed.
        verdict = remote.next("desk", 100).value("verdict").toObject();
        return !verdict.isEmpty();
      },
      5000));
  QVERIFY(verdict.value("text").toString().contains(QStringLiteral("Совы")));
  // The number from the desk message is sent back, which ties the answer to that very verdict.
  remote.send({{"type", "verdict"}, {"n", verdict.value("n")}, {"choice", "yes"}});
  QVERIFY(QTest::qWaitFor([&] { return rig->page.verdictsClosed == 1; }, 5000));
  QCOMPARE(p->next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(consoleLog().contains(QStringLiteral("ответ ведущего принят")));
}

void TstOnlineGame::linkCutAndBackWithinTheGrace() {
  // Kept from before the cut: the same code afterwards shows the console got its old room back, so
  // the address the phone used still holds.
  const QString room = link->roomCode();
  auto p = phone();
  const QString token = join(*p, 1);
  QVERIFY(!token.isEmpty());

  cutter->cut();
  // The relay holds the phone and tells it why the console is silent.
  QCOMPARE(p->next("error", 40'000).value("code").toString(), QStringLiteral("console-away"));
  QVERIFY(online(20'000));
  QCOMPARE(link->roomCode(), room);
  QVERIFY(relayLog().contains(QStringLiteral("console back")));
  // Greeted again by the console; it resumes with its token and plays on.
  QVERIFY(!p->next("hello").isEmpty());
  // The phone's socket was never closed, but it must name itself again. It sends the token instead
  // of the join code, and row 1 in the reply shows it has its old seat.
  p->send({{"type", "resume"}, {"token", token}});
  QCOMPARE(p->next("joined").value("row").toInt(), 1);
  startQuestion();
  rig->page.verdicts = {Verdict::Yes};
  p->send({{"type", "press"}, {"seq", 1}, {"pt", 99.0}});
  p->next("got");
  rig->run(10);
  QCOMPARE(p->next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(consoleLog().contains(QStringLiteral("восстановлена")));
}

void TstOnlineGame::impostorWithoutTheSecretIsRefused() {
  // A phone is seated first, so that the end of the test can show the false claim did not disturb
  // it.
  auto p = phone();
  QVERIFY(!join(*p, 1).isEmpty());
  // Another program that knows the room's code (it is in every phone's
  // address) claims the room with a secret of its guessing.
  QUrl console(QStringLiteral("wss://127.0.0.1:%1/console").arg(relay->port()));
  // It dials the relay directly on the console's path, with the right room and 64 letters "a" as
  // the secret, so the secret is what sets it apart from the real console.
  Client impostor(console, clientTls);
  QVERIFY(impostor.opened());
  impostor.send(
      {{"type", "reclaim"}, {"v", 1}, {"room", link->roomCode()}, {"secret", QString(64, 'a')}});
  QCOMPARE(impostor.next("error").value("code").toString(), QStringLiteral("refused"));
  QVERIFY(impostor.closed());
  QVERIFY(relayLog().contains(QStringLiteral("refused a room")));
  // The console keeps its room and its phone plays on.
  QCOMPARE(link->state(), RelayListener::State::Online);
  startQuestion();
  rig->page.verdicts = {Verdict::Yes};
  p->send({{"type", "press"}, {"seq", 1}, {"pt", 5.0}});
  p->next("got");
  rig->run(10);
  QCOMPARE(p->next("result").value("result").toString(), QStringLiteral("first"));
}

void TstOnlineGame::relayWithAnUntrustedCertificateIsNotDialed() {
  // A second listener beside the fixture's, writing to the same log. It is given no CA list and
  // goes straight to the relay's port.
  RelayListener stranger(out);
  buzznet::RelayOptions o;
  o.url = QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(relay->port()));
  o.firstRetryMs = 100;
  QVERIFY(stranger.start(o));  // the system's CAs only: the test's is not among them
  QVERIFY(QTest::qWaitFor([&] { return consoleLog().contains(QStringLiteral("TLS")); }, 10000));
  // Longer than the first retry delay of 100 ms, so the state is checked after a further attempt
  // has had time to happen.
  QTest::qWait(300);
  QVERIFY(stranger.state() != RelayListener::State::Online);
  QVERIFY(stranger.roomCode().isEmpty());
}

// The tests need an event loop for sockets and timers but no windows, so they run without a
// display.
QTEST_GUILESS_MAIN(TstOnlineGame)
#include "tst_online_game.moc"
