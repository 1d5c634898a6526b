// The server's protocol over the loopback transport, in front of the real
// console on a fake clock: no socket, no WebSocket, only PeerConnections in
// memory, as a relay's virtual connections will be. What a phone, a board or
// the quiz master's remote is sent, and what the console and its log see.

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <memory>
#include <sstream>

#include "LanAttachment.h"
#include "support/ArrivalSource.h"
#include "support/EngineRig.h"
#include "support/LoopbackListener.h"

using buzz::GameType;
using buzz::Verdict;
using buzz::testing::LoopbackEnd;
using buzz::testing::LoopbackListener;
using buzz::testing::Rig;
using buzznet::PeerConnection;
using buzznet::PeerPurpose;

Q_DECLARE_METATYPE(buzznet::PeerPurpose)
Q_DECLARE_METATYPE(buzznet::PeerConnection::BadFrame)

namespace {

// Waits for a frame of type at end; {} after the timeout.
QJsonObject waitFor(LoopbackEnd& end, const QString& type, int timeoutMs = 3000) {
  QJsonObject found;
  (void)QTest::qWaitFor(
      [&] {
        found = end.take(type);
        return !found.isEmpty();
      },
      timeoutMs);
  return found;
}

}  // namespace

class TstLoopbackServer : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void phoneJoinsPressesAndIsToldItsResult();
  void remoteGivesTheVerdict();
  void purposeBindsTheRole_data();
  void purposeBindsTheRole();
  void transportReportsEndTheConnection_data();
  void transportReportsEndTheConnection();
  void closeNeverAnsweredIsCutOff();
  void stopClosesEveryConnection();

 private:
  QString join(LoopbackEnd& phone, int row);
  QString lines() const { return QString::fromStdString(out.str()); }

  std::unique_ptr<Rig> rig;
  buzznet::LanAttachment lan;
  buzznet::LanServer* server = nullptr;
  std::unique_ptr<LoopbackListener> loop;
  std::ostringstream out;
};

void TstLoopbackServer::init() {
  rig = std::make_unique<Rig>(GameType::MultiBrain);
  rig->team(0, "Орлы", 1);
  rig->team(1, "Совы", 2);
  rig->ctx.teams.refreshTeamViews();  // the Teams fact the server reads
  out.str("");
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;  // the rig's clock moves only when told
  lan = buzznet::attachLan(
      rig->console, std::make_unique<buzznet::testing::ArrivalSource>(rig->clock), out, attach);
  server = lan.server.get();
  loop = std::make_unique<LoopbackListener>();
  server->serve(*loop);
}

void TstLoopbackServer::cleanup() {
  lan.server.reset();
  loop.reset();
  rig.reset();
}

QString TstLoopbackServer::join(LoopbackEnd& phone, int row) {
  phone.send({{"type", "join"}, {"code", server->joinCode()}, {"row", row}});
  return phone.take("joined").value("token").toString();
}

void TstLoopbackServer::phoneJoinsPressesAndIsToldItsResult() {
  const auto phone = loop->connect(QStringLiteral("relay-7"));
  const QJsonObject hello = phone->take("hello");
  QCOMPARE(hello.value("game").toString(), QStringLiteral("Мультибрейн"));
  QCOMPARE(hello.value("teams").toArray().size(), 2);
  QVERIFY(!server->running());  // no LAN port: the listener alone

  phone->send({{"type", "join"}, {"code", server->joinCode()}, {"row", 1}});
  const QJsonObject joined = phone->take("joined");
  QCOMPARE(joined.value("name").toString(), QStringLiteral("Совы"));
  QCOMPARE(joined.value("button").toInt(), 2);
  QCOMPARE(phone->take("phase").value("phase").toString(), QStringLiteral("idle"));
  QCOMPARE(server->phoneCount(), 1);
  // The status line names the connection by its transport's label.
  QVERIFY2(lines().contains(QStringLiteral("relay-7#1 (Совы) вошёл в игру")), qPrintable(lines()));

  rig->engine.OnStart();
  rig->engine.OnRestart();  // "Мультибрейн": the signal at once, presses are answers
  rig->run(20);
  rig->page.verdicts = {Verdict::Yes};
  phone->send({{"type", "press"}, {"seq", 1}, {"pt", 1234.5}});
  QCOMPARE(phone->take("got").value("seq").toInt(), 1);
  rig->run(10);  // the poll takes the press, the verdict box says "Да"
  const QJsonObject result = waitFor(*phone, "result");
  QCOMPARE(result.value("seq").toInt(), 1);
  QCOMPARE(result.value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(QByteArray::fromStdString(rig->log.lines.back()).startsWith("1|"));
  // The press again, as after a reconnect: taken already, no second line.
  const std::size_t linesBefore = rig->log.lines.size();
  phone->send({{"type", "press"}, {"seq", 1}, {"pt", 1234.5}});
  QCOMPARE(phone->take("got").value("seq").toInt(), 1);
  rig->run(10);
  QCOMPARE(rig->log.lines.size(), linesBefore);
  QCOMPARE(server->pressesTaken(), 1u);
  QVERIFY(!phone->closed);
}

void TstLoopbackServer::remoteGivesTheVerdict() {
  const auto phone = loop->connect(QStringLiteral("relay-7"));
  const auto remote = loop->connect(QStringLiteral("relay-9"), PeerPurpose::Remote);
  QVERIFY(!join(*phone, 1).isEmpty());
  remote->send({{"type", "host"}, {"code", server->hostCode()}});
  QVERIFY(!remote->take("hosting").isEmpty());
  QCOMPARE(server->remoteCount(), 1);

  rig->page.holdBoxes = true;
  rig->engine.OnStart();
  rig->engine.OnRestart();
  rig->run(20);
  phone->send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  rig->run(10);
  QCOMPARE(rig->page.open, std::optional(buzz::testing::Box::Verdict));
  QJsonObject desk;
  QVERIFY(QTest::qWaitFor(
      [&] {
        const QJsonObject d = remote->take("desk");
        if (d.contains("verdict")) desk = d;
        return !desk.isEmpty();
      },
      3000));
  QCOMPARE(desk.value("answering").toString(), QStringLiteral("Совы"));
  const QJsonObject verdict = desk.value("verdict").toObject();
  QCOMPARE(verdict.value("choices").toArray(),
           (QJsonArray{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));

  remote->send({{"type", "verdict"}, {"n", verdict.value("n")}, {"choice", "yes"}});
  // The console's own box closes, the phone hears it answers, the log has the line.
  QCOMPARE(rig->page.verdictsClosed, 1);
  QVERIFY(!rig->page.open.has_value());
  QCOMPARE(waitFor(*phone, "result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(QByteArray::fromStdString(rig->log.lines.back()).startsWith("1|"));
  QVERIFY2(lines().contains(QStringLiteral("relay-9#2 (пульт ведущего): ответ ведущего принят")),
           qPrintable(lines()));
  // The same answer again is late, and says it was this remote's.
  remote->send({{"type", "verdict"}, {"n", verdict.value("n")}, {"choice", "no"}});
  const QJsonObject late = remote->take("late");
  QCOMPARE(late.value("by").toString(), QStringLiteral("this-remote"));
  QCOMPARE(rig->row(1).score, 1);
}

void TstLoopbackServer::purposeBindsTheRole_data() {
  QTest::addColumn<PeerPurpose>("purpose");
  QTest::addColumn<QString>("first");  // the first message's type
  QTest::addColumn<bool>("taken");
  QTest::newRow("any, board") << PeerPurpose::Any << "board" << true;
  QTest::newRow("any, join") << PeerPurpose::Any << "join" << true;
  QTest::newRow("phone, join") << PeerPurpose::Phone << "join" << true;
  QTest::newRow("phone, resume") << PeerPurpose::Phone << "resume" << true;
  QTest::newRow("phone, board") << PeerPurpose::Phone << "board" << false;
  QTest::newRow("phone, host") << PeerPurpose::Phone << "host" << false;
  QTest::newRow("board, board") << PeerPurpose::Board << "board" << true;
  QTest::newRow("board, join") << PeerPurpose::Board << "join" << false;
  QTest::newRow("remote, host") << PeerPurpose::Remote << "host" << true;
  QTest::newRow("remote, join") << PeerPurpose::Remote << "join" << false;
}

void TstLoopbackServer::purposeBindsTheRole() {
  QFETCH(PeerPurpose, purpose);
  QFETCH(QString, first);
  QFETCH(bool, taken);
  // A token to resume with, from a phone of its own.
  const auto other = loop->connect(QStringLiteral("relay-1"));
  const QString token = join(*other, 0);
  QVERIFY(!token.isEmpty());

  const auto end = loop->connect(QStringLiteral("relay-2"), purpose);
  QJsonObject m{{"type", first}};
  if (first == "join") m = {{"type", first}, {"code", server->joinCode()}, {"row", 1}};
  if (first == "resume") m = {{"type", first}, {"token", token}};
  if (first == "host") m = {{"type", first}, {"code", server->hostCode()}};
  end->send(m);
  QCOMPARE(end->closed, !taken);
  if (!taken) {
    QCOMPARE(end->take("error").value("code").toString(), QStringLiteral("bad-frame"));
    QCOMPARE(end->closeCode, 1008);
    QCOMPARE(server->phoneCount() + server->boardCount() + server->remoteCount(), 1);
    return;
  }
  QVERIFY(end->take("error").isEmpty());
  if (first == "join" || first == "resume") QVERIFY(!end->take("joined").isEmpty());
  if (first == "host") QVERIFY(!end->take("hosting").isEmpty());
  if (first == "board") QVERIFY(!waitFor(*end, "hall").isEmpty());
}

void TstLoopbackServer::transportReportsEndTheConnection_data() {
  QTest::addColumn<QString>("what");
  QTest::addColumn<int>("closeCode");  // 0: no close, the peer is gone
  QTest::newRow("binary frame") << "binary" << 1003;
  QTest::newRow("frame over the limit") << "large" << 1009;
  QTest::newRow("peer gone") << "gone" << 0;
}

void TstLoopbackServer::transportReportsEndTheConnection() {
  QFETCH(QString, what);
  QFETCH(int, closeCode);
  const auto phone = loop->connect(QStringLiteral("relay-3"));
  const auto bystander = loop->connect(QStringLiteral("relay-4"));
  QVERIFY(!join(*phone, 0).isEmpty());
  QVERIFY(!join(*bystander, 1).isEmpty());
  if (what == "binary") phone->sendBadFrame(PeerConnection::BadFrame::Binary, 10);
  if (what == "large") phone->sendBadFrame(PeerConnection::BadFrame::TooLarge, 70000);
  if (what == "gone") phone->hangUp();
  if (closeCode != 0) {
    QCOMPARE(phone->take("error").value("code").toString(), QStringLiteral("bad-frame"));
    QCOMPARE(phone->closeCode, closeCode);
    QCOMPARE(phone->closeReason, QStringLiteral("bad-frame"));
  }
  // Dropped between events; the other phone plays on.
  QTRY_COMPARE(server->phoneCount(), 1);
  QTRY_VERIFY(!phone->connected());
  QVERIFY2(lines().contains(QStringLiteral("relay-3#1 (Орлы) отключился")), qPrintable(lines()));
  QVERIFY(!bystander->closed);
  bystander->send({{"type", "press"}, {"seq", 1}, {"pt", 5.0}});
  QCOMPARE(bystander->take("got").value("seq").toInt(), 1);
}

void TstLoopbackServer::closeNeverAnsweredIsCutOff() {
  const auto end = loop->connect(QStringLiteral("relay-5"));
  end->answersClose = false;
  end->send({{"type", "nonsense"}});
  QCOMPARE(end->take("error").value("code").toString(), QStringLiteral("bad-frame"));
  QVERIFY(end->closed);
  // Its frames after the close are not acted on.
  end->send({{"type", "join"}, {"code", server->joinCode()}, {"row", 0}});
  QVERIFY(end->take("joined").isEmpty());
  QVERIFY(end->connected());
  // Two seconds for the answer, then the server lets go of it.
  QTRY_VERIFY_WITH_TIMEOUT(!end->connected(), 4000);
  QCOMPARE(server->connectionCount(), 0);
}

void TstLoopbackServer::stopClosesEveryConnection() {
  const auto phone = loop->connect(QStringLiteral("relay-6"));
  QVERIFY(!join(*phone, 0).isEmpty());
  server->stop();
  QCOMPARE(phone->take("error").value("code").toString(), QStringLiteral("stopped"));
  QCOMPARE(phone->closeCode, 1001);
  QVERIFY(!phone->connected());
  // The listener is let go of: a new connection reaches no server.
  const auto late = loop->connect(QStringLiteral("relay-6"));
  QVERIFY(late->received.isEmpty());
  QVERIFY(late->aborted);
}

QTEST_GUILESS_MAIN(TstLoopbackServer)
#include "tst_loopback_server.moc"
