// The console online: its RelayListener in front of the LAN server and the
// real console on a fake clock, with phones and the remote as QWebSockets
// that reach it only through a relay on loopback (tests/support/FakeRelay):
// a game through the relay, the link cut and taken back, hostile frames.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>
#include <memory>
#include <sstream>

#include "LanAttachment.h"
#include "RelayListener.h"
#include "engine/PressOrderText.h"
#include "support/ArrivalSource.h"
#include "support/EngineRig.h"
#include "support/FakeRelay.h"

using buzz::GameType;
using buzz::Verdict;
using buzz::testing::Rig;
using buzznet::RelayListener;
using buzznet::testing::FakeRelay;

namespace {

// A phone, board or remote on the relay: a real QWebSocket into the room.
class Client : public QObject {
 public:
  // The handler is connected before open(), so a greeting sent right after the handshake is not
  // missed. A text that is not a JSON object is stored as an empty object, which next() does not
  // match to a named type.
  Client(const QString& relay, const QString& room) {
    connect(&ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { got.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
    QUrl url(relay + QStringLiteral("/ws"));
    if (!room.isEmpty()) {  // empty: a phone on the LAN
      QUrlQuery q;
      q.addQueryItem("room", room);
      url.setQuery(q);
    }
    ws.open(url);
  }
  bool opened() {
    return QTest::qWaitFor([this] { return ws.state() == QAbstractSocket::ConnectedState; }, 5000);
  }
  void send(const QJsonObject& m) {
    ws.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
  }
  // Takes the oldest stored message of this type out of got and leaves the others in place, so
  // tests may ask for types in a different order from their arrival. With hello and error stored,
  // next("error") leaves hello for a later call. A message already here is returned without
  // waiting; on timeout the object is empty, so reading any field gives an empty value and the
  // caller's check fails.
  QJsonObject next(const QString& type, int timeoutMs = 3000) {
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
          for (qsizetype i = 0; i < got.size(); ++i) {
            if (got[i].value("type").toString() == type) {
              // Returning straight after takeAt() keeps the index from running on over a shortened
              // list.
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
  // Messages not yet claimed by next(). An old one stays until it is asked for, so a test that
  // waits for a second message of some type has to take the first one out before.
  QList<QJsonObject> got;
};

// Makes raw frames for the relay to pass to the console, including ones a well-behaved relay would
// not send.
QString compact(const QJsonObject& m) {
  return QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact));
}

}  // namespace

// Each test starts with the link Online and a room open. Two kinds of time are at work: sockets
// move in real time while qWaitFor() or next() turns the event loop, and the game moves only when
// rig->run() advances the fake clock. A press therefore goes in steps: send it, wait for "got" so
// that it has reached the console, run the rig, then wait for "result". Outcomes are read from the
// client, the rig, the log in out, and the frames kept in relay->fromConsole.
class TstRelayListener : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void dialsOnlyWhatIsSafe_data();
  void dialsOnlyWhatIsSafe();
  void phoneJoinsThroughTheRelayAndScores();
  void remoteGivesTheVerdictThroughTheRelay();
  void linkDropsAndTheRoomIsTakenBack();
  void roomTheRelayForgotIsOpenedAnew();
  void hostileRelayFramesDropTheLink_data();
  void hostileRelayFramesDropTheLink();
  void peerFrameOverTheLimitClosesThatPeer();
  void stopEndsTheRoom();
  void onlinePressesAreMarked();

 private:
  // Waits for the listener's own view of the link. The relay can already count a connection while
  // the listener is still waiting for its room to be confirmed.
  bool online(int timeoutMs = 5000) {
    return QTest::qWaitFor([this] { return relayLink->state() == RelayListener::State::Online; },
                           timeoutMs);
  }
  // Joins c to row; its token, or empty.
  QString join(Client& c, int row) {
    if (!c.opened()) return {};
    // Taking the greeting out here means that a later next("hello") can only find a new one, which
    // the reconnect tests rely on.
    if (c.next("hello").isEmpty()) return {};
    c.send({{"type", "join"}, {"code", server->joinCode()}, {"row", row}});
    // A refused or unanswered join ends as an empty token too, because next() then gives an empty
    // object.
    return c.next("joined").value("token").toString();
  }
  // Brings the game to the point where a press counts as an answer; call it after the phones have
  // joined and before they press.
  void startQuestion() {
    rig->engine.OnStart();
    rig->engine.OnRestart();  // "Мультибрейн": the signal at once, presses are answers
    rig->run(20);
  }
  QString log() const { return QString::fromStdString(out.str()); }

  std::unique_ptr<Rig> rig;
  buzznet::LanAttachment lan;
  buzznet::LanServer* server = nullptr;
  std::unique_ptr<FakeRelay> relay;
  std::unique_ptr<RelayListener> relayLink;
  // The server and the link write here and log() reads it. init() empties it, so a check sees only
  // its own test's lines.
  std::ostringstream out;
};

// The listener is given to the server before it starts dialing, so the server is already behind it
// when the first phone is announced. Return only after the room is open, since the tests read
// roomCode() at once.
void TstRelayListener::init() {
  rig = std::make_unique<Rig>(GameType::MultiBrain);
  rig->team(0, "Орлы", 1);
  rig->team(1, "Совы", 2);
  rig->ctx.teams.refreshTeamViews();
  out.str("");
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  lan = buzznet::attachLan(
      rig->console, std::make_unique<buzznet::testing::ArrivalSource>(rig->clock), out, attach);
  server = lan.server.get();
  relay = std::make_unique<FakeRelay>();
  relayLink = std::make_unique<RelayListener>(out);
  // Online only: the LAN's port stays closed.
  server->serve(*relayLink);
  buzznet::RelayOptions o;
  o.url = QUrl(relay->url());
  // A short first retry keeps the tests that cut the link well inside their 5000 ms waits.
  o.firstRetryMs = 50;
  // start() tells only that the address was accepted; online() then waits for the link itself.
  QVERIFY(relayLink->start(o));
  QVERIFY(online());
  // Serving through the relay does not open the LAN port, so a phone in these tests can get in
  // only through the room, unless the test calls server->start() itself.
  QVERIFY(!server->running());
}

// The link is detached while it and the server both exist, then destroyed before the relay it
// talks to. The server goes before the rig, whose console it was attached to.
void TstRelayListener::cleanup() {
  server->unserve(*relayLink);
  relayLink.reset();
  relay.reset();
  lan.server.reset();
  rig.reset();
}

void TstRelayListener::dialsOnlyWhatIsSafe_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("dialed");
  QTest::newRow("wss") << "wss://relay.example.org" << true;
  QTest::newRow("https names the same") << "https://relay.example.org:8443" << true;
  QTest::newRow("ws to loopback") << "ws://127.0.0.1:9000" << true;
  QTest::newRow("ws to localhost") << "ws://localhost:9000" << true;
  QTest::newRow("ws elsewhere") << "ws://relay.example.org" << false;
  QTest::newRow("http elsewhere") << "http://192.168.1.5:9000" << false;
  QTest::newRow("other scheme") << "ftp://relay.example.org" << false;
  QTest::newRow("no host") << "wss://" << false;
}

// Uses a second listener that is never served and does not wait for a connection, so the rows
// depend on the address check and not on whether the named host answers.
void TstRelayListener::dialsOnlyWhatIsSafe() {
  QFETCH(QString, url);
  QFETCH(bool, dialed);
  RelayListener other(out);
  buzznet::RelayOptions o;
  o.url = QUrl(url);
  QString why;
  QCOMPARE(other.start(o, &why), dialed);
  // A reason is given exactly when the address is refused: an accepted one must leave why empty.
  QCOMPARE(why.isEmpty(), dialed);
  QCOMPARE(other.started(), dialed);
}

void TstRelayListener::phoneJoinsThroughTheRelayAndScores() {
  const QString room = relayLink->roomCode();
  QCOMPARE(room, relay->room());
  // Phones open the relay's page for the room.
  QCOMPARE(relayLink->phoneUrl().host(), QStringLiteral("127.0.0.1"));
  QCOMPARE(QUrlQuery(relayLink->phoneUrl()).queryItemValue("room"), room);

  Client phone(relay->url(), room);
  QVERIFY(phone.opened());
  const QJsonObject hello = phone.next("hello");
  QCOMPARE(hello.value("game").toString(), QStringLiteral("Мультибрейн"));
  QCOMPARE(hello.value("teams").toArray().size(), 2);
  // A wrong code costs the phone an error but not its connection: the next join goes over the same
  // socket.
  phone.send({{"type", "join"}, {"code", "000000"}, {"row", 1}});
  QCOMPARE(phone.next("error").value("code").toString(), QStringLiteral("bad-code"));
  phone.send({{"type", "join"}, {"code", server->joinCode()}, {"row", 1}});
  const QJsonObject joined = phone.next("joined");
  QCOMPARE(joined.value("name").toString(), QStringLiteral("Совы"));
  QCOMPARE(server->phoneCount(), 1);

  startQuestion();
  // Set before the press so that the verdict is ready when the console asks for it; the next test
  // holds the box open instead.
  rig->page.verdicts = {Verdict::Yes};
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 1234.5}});
  // "got" comes before any game time has passed. Running the rig without waiting for it could
  // finish before the press arrived, and no result would follow.
  QCOMPARE(phone.next("got").value("seq").toInt(), 1);
  rig->run(10);
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(QByteArray::fromStdString(rig->log.lines.back()).startsWith("1|"));
  // The log names the connection by the relay's label, never a code or the secret.
  QVERIFY2(log().contains(QStringLiteral("online:")), qPrintable(log()));
  // Checked at the end, after joining, pressing and scoring, so that a code, room, secret or token
  // written at any of these steps would be found.
  QVERIFY(!log().contains(server->joinCode()));
  QVERIFY(!log().contains(room));
  QVERIFY(!log().contains(relay->secret()));
  QVERIFY(!log().contains(joined.value("token").toString()));
}

void TstRelayListener::remoteGivesTheVerdictThroughTheRelay() {
  Client phone(relay->url(), relayLink->roomCode());
  Client remote(relay->url(), relayLink->roomCode());
  QVERIFY(!join(phone, 1).isEmpty());
  QVERIFY(remote.opened());
  // The greeting is not needed here; it is only taken out of the way.
  remote.next("hello");
  remote.send({{"type", "host"}, {"code", server->hostCode()}});
  QVERIFY(!remote.next("hosting").isEmpty());

  // Keeps the verdict box open, so the answer has to come from the remote.
  rig->page.holdBoxes = true;
  startQuestion();
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  phone.next("got");
  rig->run(10);
  QJsonObject verdict;
  // Desk messages also arrive while no verdict is wanted. Each pass takes one out, waiting up to
  // 100 ms, and goes on until one has a filled verdict object.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const QJsonObject d = remote.next("desk", 100);
        verdict = d.value("verdict").toObject();
        return !verdict.isEmpty();
      },
      3000));
  QVERIFY(verdict.value("text").toString().contains(QStringLiteral("Совы")));
  // n is sent back as received, tying the answer to the box the remote was shown.
  remote.send({{"type", "verdict"}, {"n", verdict.value("n")}, {"choice", "yes"}});
  // The remote's answer must also close the box on the console's page, once.
  QVERIFY(QTest::qWaitFor([&] { return rig->page.verdictsClosed == 1; }, 3000));
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(log().contains(QStringLiteral("ответ ведущего принят")));
}

// A cut link must cost neither the room nor the phone's seat. The phone's socket to the relay
// stays open throughout; only the console's side is lost and dialed again.
void TstRelayListener::linkDropsAndTheRoomIsTakenBack() {
  const QString room = relayLink->roomCode();
  Client phone(relay->url(), room);
  // The token is kept for resuming after the cut.
  const QString token = join(phone, 1);
  QVERIFY(!token.isEmpty());

  relay->dropConsole();
  // The phone stays on the relay and hears why the console is silent.
  QCOMPARE(phone.next("error").value("code").toString(), QStringLiteral("console-away"));
  QVERIFY(
      QTest::qWaitFor([this] { return relay->consoleLinks() == 2 && relay->consoleHere(); }, 5000));
  // The relay sees the second link before the listener has its room back, so both sides are waited
  // for.
  QVERIFY(online());
  // Taken back with the secret: the same room, no new one.
  QCOMPARE(relayLink->roomCode(), room);
  QCOMPARE(relay->fromConsole.last().value("type").toString(), QStringLiteral("reclaim"));
  QCOMPARE(relay->fromConsole.last().value("room").toString(), room);
  const QString secret = relay->fromConsole.last().value("secret").toString();
  QVERIFY(secret.size() >= 16);
  // Counts over the whole session: the one create is from init(), so the listener did not open a
  // spare room before reclaiming the old one.
  int creates = 0;
  for (const QJsonObject& m : relay->fromConsole) creates += m.value("type") == "create" ? 1 : 0;
  QCOMPARE(creates, 1);

  // The relay announced the phone again: it is greeted and resumes with its token.
  QVERIFY(!phone.next("hello").isEmpty());
  // The token alone is enough to get row 1 back; no join code is sent again.
  phone.send({{"type", "resume"}, {"token", token}});
  QCOMPARE(phone.next("joined").value("row").toInt(), 1);
  startQuestion();
  rig->page.verdicts = {Verdict::Yes};
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 50.0}});
  phone.next("got");
  rig->run(10);
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(log().contains(QStringLiteral("связь с 127.0.0.1")));
  QVERIFY2(!log().contains(secret), "the secret reached the log");
}

// The room is forgotten before the link is cut. The other way round, the listener could reclaim it
// before the relay had dropped it.
void TstRelayListener::roomTheRelayForgotIsOpenedAnew() {
  const QString room = relayLink->roomCode();
  relay->forgetRoom();
  relay->dropConsole();
  QVERIFY(QTest::qWaitFor(
      [this, &room] {
        // Both parts are needed: just after the cut the state may still read Online with the old
        // room, and the state alone would end the wait too early.
        return relayLink->state() == RelayListener::State::Online && relayLink->roomCode() != room;
      },
      5000));
  QCOMPARE(relayLink->roomCode(), relay->room());
  QVERIFY(log().contains(QStringLiteral("открыта новая")));
  // Phones reach the new room.
  Client phone(relay->url(), relayLink->roomCode());
  QVERIFY(!join(phone, 0).isEmpty());
}

// Each row is one frame that must cost the relay its link. Some are malformed; others are well
// formed but come at the wrong moment or exceed a limit.
void TstRelayListener::hostileRelayFramesDropTheLink_data() {
  QTest::addColumn<QString>("frame");
  // peer is a QJsonValue so that a row can pass a number or a string.
  auto open = [](const QJsonValue& peer, const QString& path, const QString& from) {
    return compact({{"type", "open"}, {"peer", peer}, {"path", path}, {"from", from}});
  };
  QTest::newRow("not json") << "{\"type\":";
  QTest::newRow("not an object") << "[1,2]";
  QTest::newRow("no type") << compact({{"peer", 1}});
  QTest::newRow("unknown type") << compact({{"type", "exec"}, {"peer", 1}});
  QTest::newRow("peer 0") << open(0, "/ws", "abc");
  QTest::newRow("peer fractional") << open(1.5, "/ws", "abc");
  // 1e17 lies above 2^53, about 9.007e15, where a double no longer holds each whole number and two
  // different peers could read as one.
  QTest::newRow("peer past 2^53") << open(1e17, "/ws", "abc");
  QTest::newRow("peer a string") << open("7", "/ws", "abc");
  QTest::newRow("path elsewhere") << open(7, "/admin", "abc");
  QTest::newRow("label with a space") << open(7, "/ws", "a b");
  QTest::newRow("label too long") << open(7, "/ws", QString(65, 'a'));
  QTest::newRow("label not ascii") << open(7, "/ws", QStringLiteral("телефон"));
  QTest::newRow("text without text") << compact({{"type", "text"}, {"peer", 1}});
  // A proper room message, but init() has already been given a room, so a second one is out of
  // turn.
  QTest::newRow("a second room") << compact(
      {{"type", "room"}, {"room", "abcdefgh"}, {"secret", QString(64, 'f')}, {"graceMs", 1000}});
  // This listener opened its room with create and has not asked to take one back.
  QTest::newRow("reclaimed not asked") << compact({{"type", "reclaimed"}, {"room", "abcdefgh"}});
  QTest::newRow("closed, why too long")
      << compact({{"type", "closed"}, {"peer", 1}, {"why", QString(200, 'x')}});
  QTest::newRow("frame too large")
      << compact({{"type", "text"}, {"peer", 1}, {"text", QString(20000, 'x')}});
}

void TstRelayListener::hostileRelayFramesDropTheLink() {
  QFETCH(QString, frame);
  Client phone(relay->url(), relayLink->roomCode());
  QVERIFY(!join(phone, 1).isEmpty());
  // A baseline with the phone connected. The later count may be lower while the phone is still to
  // be announced again, but a peer let in by the frame would push it higher.
  const int before = server->connectionCount();
  relay->toConsole(frame);
  // The link is dropped and dialed again; nothing the frame named was let in.
  QVERIFY(QTest::qWaitFor([this] { return relay->consoleLinks() == 2; }, 5000));
  QVERIFY2(log().contains(QStringLiteral("неверный кадр")), qPrintable(log()));
  QVERIFY(online());
  QVERIFY(server->connectionCount() <= before);
  // The phone is back in the game once it resumes.
  QVERIFY(!phone.next("hello").isEmpty());
}

void TstRelayListener::peerFrameOverTheLimitClosesThatPeer() {
  Client phone(relay->url(), relayLink->roomCode());
  Client other(relay->url(), relayLink->roomCode());
  QVERIFY(!join(phone, 1).isEmpty());
  QVERIFY(!join(other, 0).isEmpty());
  // 1100 digits put this message over the limit for one phone, while the relay's frame around it
  // does not trip the larger limit of the link, as the link count below shows.
  phone.send({{"type", "join"}, {"code", QString(1100, '1')}, {"row", 1}});
  const QJsonObject error = phone.next("error");
  QCOMPARE(error.value("code").toString(), QStringLiteral("bad-frame"));
  // The error is read first, then the close: the phone is told the reason before it loses the
  // socket.
  QVERIFY(
      QTest::qWaitFor([&] { return phone.ws.state() == QAbstractSocket::UnconnectedState; }, 3000));
  QCOMPARE(phone.ws.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
  // The link and the other phone go on.
  QCOMPARE(relay->consoleLinks(), 1);
  // The server learns of the departure through the relay a little later than the phone does, so
  // the count is retried until it falls from 2 to 1.
  QTRY_COMPARE(server->phoneCount(), 1);
  QVERIFY(other.ws.state() == QAbstractSocket::ConnectedState);
}

void TstRelayListener::stopEndsTheRoom() {
  Client phone(relay->url(), relayLink->roomCode());
  QVERIFY(!join(phone, 1).isEmpty());
  relayLink->stop();
  // The phone being cut off shows that the relay has acted on the end of the room, so its last
  // frame can be read right after.
  QVERIFY(
      QTest::qWaitFor([&] { return phone.ws.state() == QAbstractSocket::UnconnectedState; }, 3000));
  QCOMPARE(relay->fromConsole.last().value("type").toString(), QStringLiteral("end"));
  QVERIFY(relayLink->roomCode().isEmpty());
  QCOMPARE(relayLink->state(), RelayListener::State::Off);
  QTRY_COMPARE(server->phoneCount(), 0);
}

void TstRelayListener::onlinePressesAreMarked() {
  // The LAN's port too: one phone on each transport, and a board online.
  buzznet::LanSettings s;
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  QVERIFY(server->start(s));
  // An empty room makes this client connect straight to the LAN port.
  Client near(QStringLiteral("ws://127.0.0.1:%1").arg(server->port()), QString());
  Client far(relay->url(), relayLink->roomCode());
  Client board(relay->url(), relayLink->roomCode());
  QVERIFY(!join(near, 0).isEmpty());
  QVERIFY(!join(far, 1).isEmpty());
  QVERIFY(board.opened());
  board.send({{"type", "board"}});

  // Two refusals, one for each press: near's No leaves the question open for far, whose later
  // press is then judged as "first" in its turn.
  rig->page.verdicts = {Verdict::No, Verdict::No};
  startQuestion();
  near.send({{"type", "press"}, {"seq", 1}, {"pt", 10.0}});
  near.next("got");
  // The first press is settled before the second is sent, which fixes near at place 0 and far at
  // place 1 in both lists below.
  rig->run(10);
  far.send({{"type", "press"}, {"seq", 1}, {"pt", 20.0}});
  far.next("got");
  rig->run(10);
  QCOMPARE(far.next("result").value("result").toString(), QStringLiteral("first"));

  // The console's press order: the online press marked, the LAN's not.
  const buzz::GameSnapshot& now = rig->console.facts().snapshot();
  const std::vector<std::string> lines = describePressOrder(now.presses, now.teams);
  QCOMPARE(lines.size(), std::size_t{2});
  QVERIFY2(!QString::fromStdString(lines[0]).contains(QStringLiteral("(онлайн)")),
           lines[0].c_str());
  QVERIFY2(QString::fromStdString(lines[1]).startsWith(QStringLiteral("Совы (онлайн)")),
           lines[1].c_str());
  // The board, itself online, shows the mark beside the name.
  QJsonArray presses;
  // The board gets a hall message for several stages of the game, so the latest press list is kept
  // until it holds both presses.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const QJsonObject hall = board.next("hall", 100);
        if (!hall.isEmpty()) presses = hall.value("presses").toArray();
        return presses.size() == 2;
      },
      3000));
  QCOMPARE(presses[0].toObject().value("name").toString(), QStringLiteral("Орлы"));
  // For a LAN press the key is absent, not present and empty. The board gets the mark in its own
  // field, while the console's text joins it to the name.
  QVERIFY(!presses[0].toObject().contains("mark"));
  QCOMPARE(presses[1].toObject().value("name").toString(), QStringLiteral("Совы"));
  QCOMPARE(presses[1].toObject().value("mark").toString(), QStringLiteral("(онлайн)"));
}

QTEST_GUILESS_MAIN(TstRelayListener)
#include "tst_relay_listener.moc"
