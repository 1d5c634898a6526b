// "/results.json" on the LAN server: a Qt client reads what the console put
// there; the server's Host and Origin rules hold for it, and it is read-only.

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <sstream>

#include "LanAttachment.h"
#include "LanServer.h"
#include "ResultsRoute.h"
#include "support/ArrivalSource.h"
#include "support/EngineRig.h"
#include "support/HttpExchange.h"

using buzz::testing::httpExchange;

// The fixture plays the console's part by writing into route, and the tests read it back over real
// sockets on loopback. The server holds only the route's address, so a later setJson() shows
// without setting the route again. init() and cleanup() run around each test and data row, which
// undoes the null route that the last test leaves behind.
class TstResultsRoute : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void qtClientReadsTheLatestResults();
  void refusals_data();
  void refusals();
  void withoutResultsThePathIsUnknown();

 private:
  std::unique_ptr<buzz::testing::Rig> rig;
  buzznet::LanAttachment lan;
  // Points into lan and is valid only from init() to cleanup().
  buzznet::LanServer* server = nullptr;
  buzznet::ResultsRoute route;
  std::ostringstream out;
  quint16 port = 0;
};

void TstResultsRoute::init() {
  rig = std::make_unique<buzz::testing::Rig>(buzz::GameType::MultiBrain);
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;  // the rig's clock moves only when told
  lan = buzznet::attachLan(
      rig->console, std::make_unique<buzznet::testing::ArrivalSource>(rig->clock), out, attach);
  server = lan.server.get();
  buzznet::LanSettings s;
  // The system picks the port; port below takes the number once the server is listening.
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  QVERIFY(server->start(s));
  port = server->port();
  route.setJson(R"({"teams":[{"name":"Орлы","score":3}]})");
  server->setResultsRoute(&route);
}

// Server before rig, since the server was attached to the rig's console; route outlives both as a
// member.
void TstResultsRoute::cleanup() {
  lan.server.reset();
  rig.reset();
}

void TstResultsRoute::qtClientReadsTheLatestResults() {
  QNetworkAccessManager net;
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/results.json").arg(port));
  // Gives the HTTP status, or -1 when nothing came within 5 s, so the comparison outside fails
  // with a readable number. The checks stay outside because QCOMPARE returns without a value,
  // which a lambda returning int does not allow.
  const auto get = [&](QJsonObject* body, QByteArray* type) {
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) return -1;
    *type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    *body = QJsonDocument::fromJson(reply->readAll()).object();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  };
  QJsonObject body;
  QByteArray type;
  QCOMPARE(get(&body, &type), 200);
  QCOMPARE(type, QByteArray("application/json; charset=utf-8"));
  // A missing key or element reads as an undefined value and then an empty string, so a wrong body
  // fails the comparison.
  QCOMPARE(body.value("teams")[0]["name"].toString(), QString("Орлы"));
  // The console's next results are what the next reader gets.
  route.setJson(R"({"teams":[{"name":"Орлы","score":4}]})");
  QCOMPARE(get(&body, &type), 200);
  QCOMPARE(body.value("teams")[0]["score"].toInt(), 4);
}

void TstResultsRoute::refusals_data() {
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<QByteArray>("status");
  // Holds the path together with the rest of the request line, so a row adds only the method in
  // front and the headers behind.
  const QByteArray path = "/results.json HTTP/1.1\r\n";
  // Own means that the Origin agrees with the Host header; neither names the port the server
  // really listens on.
  QTest::newRow("own origin") << "GET " + path +
                                     "Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\n\r\n"
                              << QByteArray("200");
  // HEAD is let through beside GET, but its answer must stop after the headers.
  QTest::newRow("head") << "HEAD " + path + "Host: 127.0.0.1\r\n\r\n" << QByteArray("200");
  QTest::newRow("foreign origin")
      << "GET " + path + "Host: 127.0.0.1:8080\r\nOrigin: http://evil.example\r\n\r\n"
      << QByteArray("403");
  QTest::newRow("rebound host name") << "GET " + path + "Host: evil.example:8080\r\n\r\n"
                                     << QByteArray("403");
  // The length 2 matches the body {}, so the request is complete and the 405 is due to the method
  // alone.
  QTest::newRow("post") << "POST " + path + "Host: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}"
                        << QByteArray("405");
  QTest::newRow("put") << "PUT " + path + "Host: 127.0.0.1\r\n\r\n" << QByteArray("405");
}

void TstResultsRoute::refusals() {
  QFETCH(QByteArray, request);
  QFETCH(QByteArray, status);
  const QByteArray answer = httpExchange(port, request);
  QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
  const bool served = status == "200";
  const bool head = request.startsWith("HEAD");
  // The team's name stands for the body: it must appear for a served GET, and be absent from the
  // refusals and from the HEAD answer.
  QCOMPARE(answer.contains("Орлы"), served && !head);
}

// With no route set, the path answers 404 like an unknown one. The request is otherwise
// acceptable, so neither the 403 nor the 405 rule can be what stops it.
void TstResultsRoute::withoutResultsThePathIsUnknown() {
  server->setResultsRoute(nullptr);
  const QByteArray answer =
      httpExchange(port, "GET /results.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.constData());
}

QTEST_GUILESS_MAIN(TstResultsRoute)
#include "tst_results_route.moc"
