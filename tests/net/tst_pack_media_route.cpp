// "/pack/media/<question>/<n>" on the LAN server: a Qt client gets the
// picture of the question the hall sees with its own type and no caching;
// another question's, a made-up name, a path climbing out, a foreign page
// and a format the board is not sent get nothing.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest>
#include <memory>
#include <sstream>

#include "LanAttachment.h"
#include "LanServer.h"
#include "PackMediaRoute.h"
#include "support/ArrivalSource.h"
#include "support/EngineRig.h"
#include "support/HttpExchange.h"

using buzz::testing::httpExchange;

namespace {

// Sets the three indexes and leaves the rest as PackQuestion constructs it. The arguments go
// round, theme, question, so cell(0, 1, 2) is the question addressed below as r0t1q2.
buzz::PackQuestion cell(int round, int theme, int question) {
  buzz::PackQuestion q;
  q.round = round;
  q.theme = theme;
  q.question = question;
  return q;
}

// The length 8 takes the signature without the literal's closing NUL. The Cyrillic tail is a
// marker: refusals() searches the whole answer for it to tell whether these bytes were sent.
const QByteArray kPicture = QByteArray("\x89PNG\r\n\x1a\n", 8) + "Снимок реки";

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a row starts
// with a fresh rig, server and port. The fixture object itself lives through the whole run: route
// is refilled by init() rather than rebuilt, and the server holds only its address.
class TstPackMediaRoute : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void qtClientGetsTheShownQuestionsPicture();
  void refusals_data();
  void refusals();
  void clearedOrUnsetServesNothing();

 private:
  std::unique_ptr<buzz::testing::Rig> rig;
  buzznet::LanAttachment lan;
  // Borrowed from lan, which owns the server; it dangles between cleanup() and the next init().
  buzznet::LanServer* server = nullptr;
  buzznet::PackMediaRoute route;
  std::ostringstream out;
  quint16 port = 0;
};

void TstPackMediaRoute::init() {
  rig = std::make_unique<buzz::testing::Rig>(buzz::GameType::OwnGame);
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  lan = buzznet::attachLan(
      rig->console, std::make_unique<buzznet::testing::ArrivalSource>(rig->clock), out, attach);
  server = lan.server.get();
  buzznet::LanSettings s;
  // Port 0 lets the system choose a free port, so the real number can be read only after start()
  // has succeeded.
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  QVERIFY(server->start(s));
  port = server->port();
  // r0t1q2's pictures: a PNG, one of a format the board is not sent, a JPEG.
  route.setPictures(cell(0, 1, 2),
                    {{"png", kPicture}, {"svg", "<svg/>"}, {"jpeg", "\xff\xd8\xff jpeg"}});
  // Hands over the address of a member, which stays valid because cleanup() destroys the server
  // while the fixture still exists.
  server->setPackMediaRoute(&route);
}

// The server goes first because attachLan() tied it to the rig's console and clock.
void TstPackMediaRoute::cleanup() {
  lan.server.reset();
  rig.reset();
}

void TstPackMediaRoute::qtClientGetsTheShownQuestionsPicture() {
  QNetworkAccessManager net;
  // The path comes from pathFor() and its spelling is pinned just below, since the rows of
  // refusals_data() write the same form out by hand.
  const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port) +
                 QString::fromLatin1(buzznet::PackMediaRoute::pathFor(cell(0, 1, 2), 0)));
  QCOMPARE(url.path(), QString("/pack/media/r0t1q2/0"));
  // Declared after net, so the reply is deleted before the manager that is its parent.
  std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(url)));
  // qWaitFor() keeps the event loop turning while it waits; without that the reply could not
  // finish.
  QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
  QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
           QByteArray("image/png"));
  QCOMPARE(reply->rawHeader("Cache-Control"), QByteArray("no-store"));
  QCOMPARE(reply->readAll(), kPicture);
}

// An empty type means that refusals() checks no Content-Type for the row.
void TstPackMediaRoute::refusals_data() {
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<QByteArray>("status");
  QTest::addColumn<QByteArray>("type");
  // Port 8080 is not the port the server was given, yet rows with this header expect 200: the
  // Host's port need not match the listening one.
  const QByteArray host = " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n";
  const auto getOf = [&](const char* path) { return "GET " + QByteArray(path) + host + "\r\n"; };
  // The jpeg answers at 2 although the svg at 1 is not sent: numbers follow the list passed to
  // setPictures(), without closing up over skipped formats.
  QTest::newRow("the jpeg") << getOf("/pack/media/r0t1q2/2") << QByteArray("200")
                            << QByteArray("image/jpeg");
  QTest::newRow("own origin") << "GET /pack/media/r0t1q2/0" + host +
                                     "Origin: http://127.0.0.1:8080\r\n\r\n"
                              << QByteArray("200") << QByteArray("image/png");
  QTest::newRow("another question")
      << getOf("/pack/media/r0t1q1/0") << QByteArray("404") << QByteArray();
  QTest::newRow("another round") << getOf("/pack/media/r1t1q2/0") << QByteArray("404")
                                 << QByteArray();
  QTest::newRow("a list's place") << getOf("/pack/media/l0/0") << QByteArray("404") << QByteArray();
  // Three pictures take the numbers 0 to 2, so 3 is the first one past the end.
  QTest::newRow("past the last") << getOf("/pack/media/r0t1q2/3") << QByteArray("404")
                                 << QByteArray();
  QTest::newRow("format not sent")
      << getOf("/pack/media/r0t1q2/1") << QByteArray("404") << QByteArray();
  QTest::newRow("made-up name") << getOf("/pack/media/r0t1q2/Images%2Fmap.png") << QByteArray("404")
                                << QByteArray();
  QTest::newRow("entry's name") << getOf("/pack/media/Images/map.png") << QByteArray("404")
                                << QByteArray();
  // "00" and the "+0" below would both read as 0 in a lenient number parser; a picture answers to
  // one spelling only.
  QTest::newRow("second spelling")
      << getOf("/pack/media/r0t1q2/00") << QByteArray("404") << QByteArray();
  QTest::newRow("signed") << getOf("/pack/media/r0t1q2/+0") << QByteArray("404") << QByteArray();
  // Resolved, the three steps up from r0t1q2 would reach the root and then /etc/passwd. The
  // request is written out as raw text, so no URL class tidies the dots away first.
  QTest::newRow("climbing out") << getOf("/pack/media/r0t1q2/../../../etc/passwd")
                                << QByteArray("404") << QByteArray();
  QTest::newRow("climbing, encoded") << getOf("/pack/media/r0t1q2/0/%2e%2e/%2e%2e/content.xml")
                                     << QByteArray("404") << QByteArray();
  QTest::newRow("the prefix") << getOf("/pack/media/") << QByteArray("404") << QByteArray();
  QTest::newRow("foreign origin") << "GET /pack/media/r0t1q2/0" + host +
                                         "Origin: http://evil.example\r\n\r\n"
                                  << QByteArray("403") << QByteArray();
  // No Origin header here, so the 403 can come only from the Host.
  QTest::newRow("rebound host name")
      << QByteArray("GET /pack/media/r0t1q2/0 HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n")
      << QByteArray("403") << QByteArray();
  QTest::newRow("post") << QByteArray(
                               "POST /pack/media/r0t1q2/0 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Length: 0\r\n\r\n")
                        << QByteArray("405") << QByteArray();
}

void TstPackMediaRoute::refusals() {
  QFETCH(QByteArray, request);
  QFETCH(QByteArray, status);
  QFETCH(QByteArray, type);
  const QByteArray answer = httpExchange(port, request);
  QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
  if (!type.isEmpty())
    QVERIFY2(answer.contains("\r\nContent-Type: " + type + "\r\n"), answer.constData());
  // Compared in both directions: the png rows must carry the marker, and the jpeg and the refusals
  // must not.
  QCOMPARE(answer.contains("Снимок реки"), status == "200" && type == "image/png");
  // Refusals carry the header too; a stored 404 could otherwise hide a picture once its question
  // is shown.
  QVERIFY(answer.contains("\r\nCache-Control: no-store\r\n"));
}

// The 200 in the middle matters: it shows that the server reads the same route again after
// clear(), and that the last 404 comes from unsetting the route rather than from its being empty.
void TstPackMediaRoute::clearedOrUnsetServesNothing() {
  const QByteArray get = "GET /pack/media/r0t1q2/0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  route.clear();
  QVERIFY(httpExchange(port, get).startsWith("HTTP/1.1 404"));
  route.setPictures(cell(0, 1, 2), {{"png", kPicture}});
  QVERIFY(httpExchange(port, get).startsWith("HTTP/1.1 200"));
  server->setPackMediaRoute(nullptr);
  QVERIFY(httpExchange(port, get).startsWith("HTTP/1.1 404"));
}

QTEST_GUILESS_MAIN(TstPackMediaRoute)
#include "tst_pack_media_route.moc"
