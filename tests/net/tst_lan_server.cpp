// The LAN server with real QWebSocket clients and raw TCP on loopback, in
// front of the real console on a fake clock: joins, refusals, bad frames,
// limits, reconnects, the board stream, and a phone's press judged into the
// score log.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LanAttachment.h"
#include "net/NetworkSource.h"
#include "support/ArrivalSource.h"
#include "support/EngineRig.h"
#include "support/HttpExchange.h"

using buzz::GameType;
using buzz::Verdict;
using buzz::testing::Rig;

using buzz::testing::httpExchange;

namespace {

// One phone or board: a real QWebSocket that keeps every message it got.
class Client : public QObject {
 public:
  // The handler is connected before open(), so not even the first message can be missed. open()
  // returns at once and the connection is made while a later wait runs the event loop, which is
  // why tests call opened() or next() before relying on it. An empty origin leaves the Origin
  // header out.
  explicit Client(quint16 port, const QString& origin = {}) {
    // A text that is not a JSON object is kept as an empty object, which no type asked of next()
    // matches.
    connect(&ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { got.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
    QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    if (!origin.isEmpty()) req.setRawHeader("Origin", origin.toUtf8());
    ws.open(req);
  }
  // The wait runs the event loop, which the server's side of the connection needs as much as this
  // one. A refused or failed upgrade shows up as false after 5 s.
  bool opened() {
    return QTest::qWaitFor([this] { return ws.state() == QAbstractSocket::ConnectedState; }, 5000);
  }
  void send(const QJsonObject& m) {
    ws.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
  }
  // The first message of type (and with the member equal to value) not taken yet.
  QJsonObject next(const QString& type, int timeoutMs = 3000) {
    // Takes the oldest message of the wanted type out of the queue and leaves the others where
    // they are. With hello, phase and joined queued, next("joined") returns the third and a later
    // next("phase") still finds the second. After the timeout the result is an empty object, whose
    // members read as "" or 0, so isEmpty() is the test for "nothing came".
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
          // The whole queue is searched on every try, because the message may have come during an
          // earlier wait for another type.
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
  // Messages that came before the close stay in the queue, so a test may wait for the close first
  // and read the error afterwards, or the other way round.
  bool closed(int timeoutMs = 3000) {
    return QTest::qWaitFor([this] { return ws.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
  }
  QWebSocket ws;
  // Messages in order of arrival, removed by next() alone.
  QList<QJsonObject> got;
};

// A WebSocket peer on a bare socket, as a browser is on the wire: it sends
// masked text frames when it likes and reads only when told to, so it can
// flood the server, or stop reading altogether as a page left open on a
// device that went to sleep.
class RawPeer {
 public:
  // receiveBuffer: the socket's receive buffer in bytes; 0 keeps the system's.
  // headers: more lines of the upgrade request, each ending in CR LF.
  explicit RawPeer(quint16 port, int receiveBuffer = 0, const QByteArray& headers = {}) {
    // The socket is a blocking one, and single calls pass MSG_DONTWAIT where they must not wait.
    // The blocking connect below does not hang although the server needs this thread's event loop:
    // the kernel completes a loopback handshake for a listening socket before the server accepts
    // it.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The size has to be set before connect(), since the TCP window is agreed on in the handshake.
    // A later change might not make the window small enough for the server's data to pile up.
    if (receiveBuffer > 0)
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure ok_ stays false, and the tests check ok() right after construction.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    // The adjacent literals are joined first, then the extra header lines follow, and the last CR
    // LF makes the blank line that ends the head. With no extra headers the version line is
    // directly followed by that blank line.
    send(
        "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
        headers + "\r\n");
    // Only the answer's head, while the server runs: the frames after it stay unread.
    QByteArray& head = head_;
    // The head is read one byte at a time so that the read stops exactly after the blank line. A
    // larger read could swallow the start of the first frame, and texts() would then begin parsing
    // in the middle of it.
    ok_ = QTest::qWaitFor(
        [&] {
          char ch = 0;
          // Takes what is there without waiting, then returns to the event loop so the server can
          // write the rest.
          while (::recv(fd_, &ch, 1, MSG_DONTWAIT) == 1) {
            head += ch;
            if (head.endsWith("\r\n\r\n")) return true;
          }
          return false;
        },
        3000);
    // Both a timeout and another status, such as a 403, leave the peer not ok; head() still holds
    // what was received.
    ok_ = ok_ && head.startsWith("HTTP/1.1 101");
  }
  // The connection ends without a close frame from this side, unless read() has already answered
  // the server's.
  ~RawPeer() { ::close(fd_); }
  bool ok() const { return ok_; }
  // The head of the server's answer to the upgrade.
  const QByteArray& head() const { return head_; }

  // One masked frame, as a browser sends it: by default a whole text frame;
  // first is the frame's first byte (FIN and opcode).
  static QByteArray frame(const QByteArray& payload, char first = char(0x81)) {
    // Builds the client side's frame layout: the first byte, the mask bit with the length, the
    // four mask bytes, then the masked payload. The protocol requires a client's frames to be
    // masked, so the mask is part of even the shortest frame.
    QByteArray f;
    f += first;
    const qsizetype n = payload.size();
    // Lengths up to 125 fit into the second byte beside the mask bit: a payload of 5 bytes gives
    // 0x85.
    if (n < 126) {
      f += char(0x80 | n);
    } else if (n < 65536) {
      // 126 says that a 16-bit length follows, high byte first. A payload of 1024 bytes gives 0xFE
      // 0x04 0x00.
      f += char(0x80 | 126);
      f += char(n >> 8);
      f += char(n & 0xff);
    } else {
      // 127 says that a 64-bit length follows, high byte first. For 65537 bytes the eight bytes
      // are 00 00 00 00 00 01 00 01.
      f += char(0x80 | 127);
      for (int shift = 56; shift >= 0; shift -= 8) f += char((quint64(n) >> shift) & 0xff);
    }
    // A fixed mask does as well as a random one here, because the receiver undoes it with the four
    // bytes sent along. The letter 'a' (0x61) at index 0 travels as 0x70.
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (qsizetype i = 0; i < n; ++i) f += char(payload[i] ^ mask[i % 4]);
    return f;
  }
  // Sends all of bytes as fast as the connection takes them, the server
  // running meanwhile; false once the connection refuses them.
  bool send(const QByteArray& bytes) {
    // A send may take just a part, so done counts what the kernel accepted and the next try goes
    // on from there. The 5 s cover the whole call; if they run out with bytes left, the result is
    // false as well.
    qsizetype done = 0;
    QElapsedTimer clock;
    clock.start();
    while (done < bytes.size() && clock.elapsed() < 5000) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return. Without it the
      // signal would end the whole test program.
      const ssize_t n =
          ::send(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                 MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        done += n;
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // Anything but "buffer full" means the connection is gone, and trying again would not
        // help.
        return false;
      } else {
        // The send buffer is full. Waiting through the event loop lets the server read and make
        // room; a plain sleep would stop the server too, and the buffer would stay full.
        QTest::qWait(1);
      }
    }
    return done == bytes.size();
  }
  // Reads what has come, without waiting; false once the connection ended.
  bool read() {
    // Drains the socket into received_ until it is empty or ended. What came before the end is
    // kept, so texts() can still be asked for the error and the close code after this returned
    // false.
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        received_.append(buf, n);
        // The bytes are parsed again from the start after each piece, as the close frame may
        // arrive split over two reads.
        int code = -1;
        (void)texts(&code);
        // The answer goes out once: later pieces would find the same close frame again. A close
        // frame without a code leaves code at -1 and gets no answer.
        if (code > 0 && !closeAnswered_) {  // answered as a browser does
          closeAnswered_ = true;
          // FIN with the close opcode, then the mask bit with length 0, then an all-zero mask for
          // a payload that is not there.
          const char closeFrame[6] = {char(0x88), char(0x80), 0, 0, 0, 0};
          (void)::send(fd_, closeFrame, sizeof closeFrame, MSG_NOSIGNAL);
        }
        continue;
      }
      // 0 is the orderly end of the stream, while an empty but open socket reports EAGAIN.
      if (n == 0) return false;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      // A reset is noted apart from an orderly end, because on a reset the kernel may throw away
      // data the peer had not read yet, such as the server's last error.
      reset_ = errno == ECONNRESET;
      return false;
    }
  }
  bool wasReset() const { return reset_; }
  // The server's frames received so far (unmasked): the payloads of its text
  // frames, and the code of its first close frame (-1: none yet); a browser
  // reads nothing after that one.
  QList<QByteArray> texts(int* closeCode = nullptr) const {
    // Walks the frames from the first byte each time and changes nothing, so it can be called
    // after any read. It stops at the first frame that is not complete yet; a later call finds
    // that one whole.
    QList<QByteArray> out;
    if (closeCode != nullptr) *closeCode = -1;
    qsizetype at = 0;
    while (at + 2 <= received_.size()) {
      // The low four bits are the opcode: 1 is text and 8 is close. Frames with another opcode,
      // such as a protocol ping, are stepped over.
      const int op = received_[at] & 0x0f;
      // The server's frames carry no mask, so the payload begins right behind the length, and head
      // is the size of what precedes it: 2, 4 or 10 bytes.
      qsizetype len = received_[at + 1] & 0x7f, head = 2;
      if (len == 126) {
        if (at + 4 > received_.size()) break;
        // The two length bytes come high byte first: 0x04 0x01 is 1025. The quint8 casts keep
        // bytes above 0x7f from being widened as negative numbers.
        len = (quint8(received_[at + 2]) << 8) | quint8(received_[at + 3]);
        head = 4;
      } else if (len == 127) {
        // The extended length itself may not have arrived in full, so its ten bytes are checked
        // for before they are read.
        if (at + 10 > received_.size()) break;
        len = 0;
        for (int i = 2; i < 10; ++i) len = (len << 8) | quint8(received_[at + i]);
        head = 10;
      }
      // The payload is still on its way. Its bytes stay in received_, and nothing is reported for
      // this frame until they are complete.
      if (at + head + len > received_.size()) break;
      const QByteArray payload = received_.mid(at + head, len);
      if (op == 1) out.append(payload);
      if (op == 8) {
        // The code is the first two bytes of the payload, high byte first: 0x03 0xF1 is 1009. A
        // shorter payload has no code and leaves -1.
        if (closeCode != nullptr && len >= 2)
          *closeCode = (quint8(payload[0]) << 8) | quint8(payload[1]);
        break;
      }
      // With a 16-bit length of 300 the next frame starts 4 + 300 = 304 bytes further on.
      at += head + len;
    }
    return out;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  bool reset_ = false;
  // Keeps read() from answering the same close frame again each time it parses the bytes.
  bool closeAnswered_ = false;
  QByteArray head_;
  // Every byte after the upgrade's head, never trimmed: texts() needs the stream to start at a
  // frame's first byte.
  QByteArray received_;
};

// The payload bytes for RawPeer::frame(), without line breaks or spaces between members, so the
// size is as small as the message allows.
QByteArray compact(const QJsonObject& m) {
  return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

}  // namespace

// Each test, and each row of a data-driven test, gets a fresh rig and server from init() and loses
// them in cleanup(). Two clocks are at work: the console's stands still until a test moves it with
// rig->run(), step() or clock.advance(), while the server's own timers follow real time. A press
// therefore takes two steps: wait for "got", which needs the event loop, then run the rig so the
// console's poll takes it.
class TstLanServer : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function and before each data row, and cleanup() after it.
  // The _data functions run earlier than init(), so they cannot use the server or its codes.
  void init();
  void cleanup();

  void servesOnlyEmbeddedFiles_data();
  void servesOnlyEmbeddedFiles();
  void joinPressIntoScoreLog();
  void laterPhoneToldTheGap();
  void pressWhileTheBoxIsOpenIsLate();
  void pressCountsOnlyForTheJoinedRow();
  void refusalsKeepConnectionOpen_data();
  void refusalsKeepConnectionOpen();
  void badFramesCloseOnlyThatConnection_data();
  void badFramesCloseOnlyThatConnection();
  void reconnectWithToken();
  void teamThatLeftCannotBeResumed();
  void pressesRateLimited();
  void connectionsCapped();
  void joinGuessingBlocked_data();
  void joinGuessingBlocked();
  void remoteWorksTheConsoleButtons();
  void remoteGivesTheVerdict();
  void onlyTheFirstVerdictCounts_data();
  void onlyTheFirstVerdictCounts();
  void remoteEndsTheFalseStart();
  void remoteButtonsFollowTheConsole();
  void framesOverTheLimitGetTheirError_data();
  void framesOverTheLimitGetTheirError();
  void upgradeAnswerAllowsNoOtherOrigin_data();
  void upgradeAnswerAllowsNoOtherOrigin();
  void foreignOriginRefused();
  void pingsMeasureRoundTrip();
  void boardFollowsTheGame();
  void stopClosesEveryone();
  void peersThatStopReadingAreCutOff_data();
  void peersThatStopReadingAreCutOff();
  void silentHttpConnectionsClosed_data();
  void silentHttpConnectionsClosed();
  void floodClosedWithItsError_data();
  void floodClosedWithItsError();

 private:
  // The helpers sit outside the slots section, as Qt Test would run a private slot without
  // arguments as a test of its own. A failed QVERIFY inside a helper leaves that helper and not
  // the test that called it.
  void startQuestion();
  // Returns the token, or an empty string if the connection or the join failed.
  QString join(Client& c, int row);
  bool enterRemote(Client& c);
  // A phone of row 1 pressed after time was called; the verdict box stays open.
  void askVerdict(Client& phone);
  void restart(const buzznet::LanSettings& s);
  void phoneStillScores();
  void addLongNames();
  void renameTeam(int n);

  // The phone of row 1 presses before "Время!": the false-start box stays open.
  void falseStart(Client& phone, std::uint32_t seq);
  // Waits for the remote's desk for which has(desk) holds; {} after the timeout.
  QJsonObject deskWhere(Client& remote, const std::function<bool(const QJsonObject&)>& has);

  std::unique_ptr<Rig> rig;
  // Owns the server; cleanup() lets go of it before the rig.
  buzznet::LanAttachment lan;
  // Borrowed from lan, valid from init() to cleanup(). stop() and start() on it keep the same
  // object.
  buzznet::LanServer* server = nullptr;
  // What the server reports to the operator. Tests search it for expected lines and for codes and
  // tokens that must not appear there.
  std::ostringstream out;
  // Has to be read again after every start(), since the system may pick another port each time.
  quint16 port = 0;
};

void TstLanServer::init() {
  rig = std::make_unique<Rig>(GameType::MultiBrain);
  // Rows count from 0 and buttons from 1, so here row n has button n + 1. Rows from 3 on start
  // without a team, which the refusal tests and addLongNames() rely on.
  rig->team(0, "Орлы", 1);
  rig->team(1, "Совы", 2);
  rig->team(2, "Ежи", 3);
  rig->ctx.teams.refreshTeamViews();  // the Teams fact the server reads
  // The stream outlives a single test. Left as it was, a search in it could find a line of an
  // earlier test.
  out.str("");
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;  // the rig's clock moves only when told
  // The arrival source gets the rig's clock, so the gaps between presses are exact numbers that a
  // test sets itself.
  lan = buzznet::attachLan(
      rig->console, std::make_unique<buzznet::testing::ArrivalSource>(rig->clock), out, attach);
  server = lan.server.get();
  buzznet::LanSettings s;
  // Port 0 lets the system choose a free one, so test runs side by side do not get in each other's
  // way.
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  QVERIFY(server->start(s));
  port = server->port();
  QVERIFY(port != 0);
}

// The server goes first because it is attached to the rig's console.
void TstLanServer::cleanup() {
  lan.server.reset();
  rig.reset();
}

// Starts a question in which a press counts as an answer. The run at the end lets the console take
// this in before a phone presses.
void TstLanServer::startQuestion() {
  rig->engine.OnStart();
  rig->engine.OnRestart();  // "Мультибрейн": the signal at once, presses are answers
  rig->run(20);
}

// Takes the hello, sends the right code and hands back the token from "joined". Other messages
// that came meanwhile, such as the phase, stay queued for the test.
QString TstLanServer::join(Client& c, int row) {
  if (!c.opened()) return {};
  c.next("hello");
  c.send({{"type", "join"}, {"code", server->joinCode()}, {"row", row}});
  return c.next("joined").value("token").toString();
}

// The same path as join() for a remote, with the other code and "hosting" as the answer. The first
// desk message stays queued.
bool TstLanServer::enterRemote(Client& c) {
  if (!c.opened()) return false;
  c.next("hello");
  c.send({{"type", "host"}, {"code", server->hostCode()}});
  return !c.next("hosting").isEmpty();
}

// The order matters: boxes are held before the press is judged, or the box would be answered at
// once. Waiting for "got" makes sure that the server has the press when the rig runs. It uses seq
// 1, so the phone must not have pressed before.
void TstLanServer::askVerdict(Client& phone) {
  rig->page.holdBoxes = true;
  startQuestion();
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  phone.next("got");
  rig->run(10);
}

// An empty third column means that the body is not looked at, which is not the same as an empty
// body.
void TstLanServer::servesOnlyEmbeddedFiles_data() {
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<QByteArray>("status");
  QTest::addColumn<QByteArray>("bodyHas");
  // The shared tail names a numeric address and a port that the server does not have here; the
  // pages are served all the same. The rows that expect 403 differ in having a host name there.
  const QByteArray end = " HTTP/1.1\r\nHost: 192.168.1.10:8080\r\n\r\n";
  QTest::newRow("player page") << "GET /" + end << QByteArray("200") << QByteArray("player.js");
  // The query is cut off before the path is looked up, so the same page comes as for "/".
  QTest::newRow("query ignored") << "GET /?a=1" + end << QByteArray("200")
                                 << QByteArray("player.js");
  QTest::newRow("board page") << "GET /board" + end << QByteArray("200") << QByteArray("board.js");
  QTest::newRow("script") << "GET /player.js" + end << QByteArray("200")
                          << QByteArray("performance.now");
  QTest::newRow("style") << "GET /style.css" + end << QByteArray("200") << QByteArray(".buzz");
  QTest::newRow("remote page") << "GET /host" + end << QByteArray("200") << QByteArray("host.js");
  QTest::newRow("remote script") << "GET /host.js" + end << QByteArray("200")
                                 << QByteArray("'verdict'");
  QTest::newRow("remote page, rebound host name")
      << QByteArray("GET /host HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n") << QByteArray("403")
      << QByteArray();
  // Here the status and headers are what counts; the body is not checked.
  QTest::newRow("head") << "HEAD /" + end << QByteArray("200") << QByteArray();
  QTest::newRow("dot dot") << "GET /../CMakeLists.txt" + end << QByteArray("404") << QByteArray();
  // The encoded dots get the same 404 as the plain ones above.
  QTest::newRow("encoded") << "GET /%2e%2e/etc/passwd" + end << QByteArray("404") << QByteArray();
  QTest::newRow("resource path") << "GET /:/buzznet/player.html" + end << QByteArray("404")
                                 << QByteArray();
  QTest::newRow("absolute file") << "GET /etc/passwd" + end << QByteArray("404") << QByteArray();
  QTest::newRow("post") << "POST /" + end << QByteArray("405") << QByteArray();
  // The path is right but the request asks for no upgrade, hence 400 and not 404.
  QTest::newRow("ws without upgrade") << "GET /ws" + end << QByteArray("400") << QByteArray();
  // The opposite case: a complete upgrade request, but on a path that takes none.
  QTest::newRow("upgrade elsewhere")
      << QByteArray(
             "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
      << QByteArray("404") << QByteArray();
  QTest::newRow("rebound host name")
      << QByteArray("GET / HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n") << QByteArray("403")
      << QByteArray();
  QTest::newRow("localhost") << QByteArray("GET / HTTP/1.1\r\nHost: localhost:8080\r\n\r\n")
                             << QByteArray("200") << QByteArray("player.js");
  QTest::newRow("not http") << QByteArray("HELLO\r\n\r\n") << QByteArray("400") << QByteArray();
  // The 5000 letters make a head longer than the server reads, and the answer is 400 although the
  // first line is in order.
  QTest::newRow("head too long") << "GET / HTTP/1.1\r\nX: " + QByteArray(5000, 'a') + "\r\n\r\n"
                                 << QByteArray("400") << QByteArray();
}

void TstLanServer::servesOnlyEmbeddedFiles() {
  QFETCH(QByteArray, request);
  QFETCH(QByteArray, status);
  QFETCH(QByteArray, bodyHas);
  const QByteArray reply = httpExchange(port, request);
  // On failure the first 80 bytes show the status line that came instead.
  QVERIFY2(reply.startsWith("HTTP/1.1 " + status), reply.left(80).constData());
  // Both headers are asked of every row, the 4xx answers included, so an error path that builds
  // its own answer has to set them too.
  QVERIFY(reply.contains("Cache-Control: no-store"));
  QVERIFY(reply.contains("Content-Security-Policy: default-src 'self'"));
  if (!bodyHas.isEmpty()) QVERIFY(reply.contains(bodyHas));
}

void TstLanServer::joinPressIntoScoreLog() {
  Client phone(port);
  QVERIFY(phone.opened());
  const QJsonObject hello = phone.next("hello");
  QCOMPARE(hello.value("game").toString(), QStringLiteral("Мультибрейн"));
  QCOMPARE(hello.value("teams").toArray().size(), 3);
  QCOMPARE(hello.value("teams").toArray()[1].toObject().value("name").toString(),
           QStringLiteral("Совы"));
  phone.send({{"type", "join"}, {"code", server->joinCode()}, {"row", 1}});
  const QJsonObject joined = phone.next("joined");
  QCOMPARE(joined.value("row").toInt(), 1);
  QCOMPARE(joined.value("name").toString(), QStringLiteral("Совы"));
  QCOMPARE(joined.value("button").toInt(), 2);
  // The token has a fixed shape of 32 lowercase hex digits. It lets a phone come back without the
  // code, so it is kept out of the server's output, as the next two checks show for token and
  // code.
  QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(joined.value("token").toString()).hasMatch());
  QVERIFY(!QString::fromStdString(out.str()).contains(joined.value("token").toString()));
  QVERIFY(!QString::fromStdString(out.str()).contains(server->joinCode()));

  startQuestion();
  // The verdict is put in place before the press, because the box asks for it as soon as the poll
  // takes the press.
  rig->page.verdicts = {Verdict::Yes};
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 1234.5}});
  // "got" just confirms that the server has the press. The result cannot come before the rig runs.
  QCOMPARE(phone.next("got").value("seq").toInt(), 1);
  rig->run(10);  // the poll takes the press, the verdict box says "Да"
  const QJsonObject result = phone.next("result");
  QCOMPARE(result.value("seq").toInt(), 1);
  QCOMPARE(result.value("result").toString(), QStringLiteral("first"));
  // "Совы" won the stake "1": the row's line reached the score log.
  QCOMPARE(rig->row(1).score, 1);
  QVERIFY(!rig->log.lines.empty());
  // The stake comes first in the line, so "1|" shows that this question's point was written.
  QVERIFY(QByteArray::fromStdString(rig->log.lines.back()).startsWith("1|"));
}

// Both presses reach the server before the console polls once, so the order and the gap must come
// from the arrival times and not from the poll.
void TstLanServer::laterPhoneToldTheGap() {
  Client a(port), b(port);
  QVERIFY(!join(a, 0).isEmpty());
  QVERIFY(!join(b, 2).isEmpty());
  startQuestion();
  rig->page.verdicts = {Verdict::No};
  // Both phones send the same pt of 10.0, yet the gap below is 37: it is taken from the server's
  // side, not from what the phones claim.
  a.send({{"type", "press"}, {"seq", 1}, {"pt", 10.0}});
  a.next("got");
  rig->clock.advance(37);
  b.send({{"type", "press"}, {"seq", 1}, {"pt", 10.0}});
  b.next("got");
  // A single poll finds both presses waiting and judges the earlier one first.
  rig->step();
  QCOMPARE(a.next("result").value("result").toString(), QStringLiteral("first"));
  const QJsonObject late = b.next("result");
  QCOMPARE(late.value("result").toString(), QStringLiteral("late"));
  QCOMPARE(late.value("winner").toString(), QStringLiteral("Орлы"));
  QCOMPARE(late.value("gapMs").toDouble(), 37.0);
  // "Орлы" answered wrongly and are greyed now: their next press is refused.
  rig->run(500);
  // A new seq is needed, as a repeated one would be taken for the same press sent again.
  a.send({{"type", "press"}, {"seq", 2}, {"pt", 900.0}});
  a.next("got");
  rig->run(20);
  const QJsonObject greyed = a.next("result");
  QCOMPARE(greyed.value("result").toString(), QStringLiteral("not-allowed"));
  QCOMPARE(greyed.value("reason").toString(), QStringLiteral("greyed"));
}

// The second press arrives while the first is still being judged. The callback runs inside the
// first step() and steps the rig again, so this covers a poll nested in another one.
void TstLanServer::pressWhileTheBoxIsOpenIsLate() {
  Client a(port), b(port);
  QVERIFY(!join(a, 0).isEmpty());
  QVERIFY(!join(b, 1).isEmpty());
  startQuestion();
  rig->page.verdicts = {Verdict::No};
  // The verdict box is open while the second press comes, and the poll goes on.
  rig->page.onBox = [&] {
    // Moved before the press is sent, so the second arrival lies at least 120 ms behind the first.
    rig->clock.advance(120);
    b.send({{"type", "press"}, {"seq", 1}, {"pt", 10.0}});
    b.next("got");
    rig->step();
    // Real time for the event loop, so that messages can travel while the box is still open.
    QTest::qWait(30);
  };
  a.send({{"type", "press"}, {"seq", 1}, {"pt", 10.0}});
  a.next("got");
  rig->step();
  QCOMPARE(a.next("result").value("result").toString(), QStringLiteral("first"));
  const QJsonObject late = b.next("result");
  QCOMPARE(late.value("result").toString(), QStringLiteral("late"));
  // A lower bound, because the nested step may add to the 120 ms.
  QVERIFY(late.value("gapMs").toDouble() >= 120.0);
}

void TstLanServer::pressCountsOnlyForTheJoinedRow() {
  Client phone(port);
  QVERIFY(!join(phone, 0).isEmpty());
  startQuestion();
  // Cancel ends the question without touching the score; the test is about who is said to have
  // pressed.
  rig->page.verdicts = {Verdict::Cancel};
  // Members naming another row or button are ignored: the connection is bound.
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 5.0}, {"row", 2}, {"button", 3}});
  phone.next("got");
  rig->run(10);
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  const auto& presses = rig->console.facts().snapshot().presses.presses();
  QCOMPARE(presses.size(), std::size_t{1});
  // Row 0 with button 1 is what the phone joined as, although its message named row 2 and button
  // 3.
  QCOMPARE(presses[0].row, 0);
  QCOMPARE(presses[0].button, 1);
  QVERIFY(presses[0].source == buzz::NetworkSource::kDescriptor);
}

void TstLanServer::refusalsKeepConnectionOpen_data() {
  QTest::addColumn<QJsonObject>("message");
  QTest::addColumn<QString>("code");
  // Rows that bring their own code keep it. Where "code" is left out the test fills in the right
  // one, so that the row number is what gets refused.
  QTest::newRow("wrong code") << QJsonObject{{"type", "join"}, {"code", "x"}, {"row", 0}}
                              << QString("bad-code");
  // Row 5 exists but has no team, while 99 and -1 are no rows at all. The answer is the same for
  // the three.
  QTest::newRow("row without team")
      << QJsonObject{{"type", "join"}, {"row", 5}} << QString("bad-team");
  QTest::newRow("row out of range")
      << QJsonObject{{"type", "join"}, {"row", 99}} << QString("bad-team");
  QTest::newRow("negative row") << QJsonObject{{"type", "join"}, {"row", -1}}
                                << QString("bad-team");
  // This token has the right shape but was not given out; the next one does not even have the
  // shape. Both get the same code.
  QTest::newRow("unknown token") << QJsonObject{{"type", "resume"}, {"token", QString(32, 'a')}}
                                 << QString("bad-token");
  QTest::newRow("malformed token")
      << QJsonObject{{"type", "resume"}, {"token", "../x"}} << QString("bad-token");
  // A press before joining is answered and not punished with a close, unlike the malformed frames
  // of the next test.
  QTest::newRow("press first") << QJsonObject{{"type", "press"}, {"seq", 1}, {"pt", 1.0}}
                               << QString("not-joined");
  // "HOST" and "JOIN" stand for the server's two codes.
  QTest::newRow("remote's code on the player page")
      << QJsonObject{{"type", "join"}, {"code", "HOST"}, {"row", 0}} << QString("bad-code");
  QTest::newRow("players' code on the remote")
      << QJsonObject{{"type", "host"}, {"code", "JOIN"}} << QString("bad-code");
  QTest::newRow("wrong remote code")
      << QJsonObject{{"type", "host"}, {"code", "00000000"}} << QString("bad-code");
}

void TstLanServer::refusalsKeepConnectionOpen() {
  QFETCH(QJsonObject, message);
  QFETCH(QString, code);
  Client phone(port);
  QVERIFY(phone.opened());
  phone.next("hello");
  // The codes are filled in here because the data function ran before init() started a server.
  if (message.value("type") == "join" && !message.contains("code"))
    message.insert("code", server->joinCode());
  if (message.value("code") == "HOST") message.insert("code", server->hostCode());
  if (message.value("code") == "JOIN") message.insert("code", server->joinCode());
  phone.send(message);
  QCOMPARE(phone.next("error").value("code").toString(), code);
  // Still open: a right join goes through on the same connection.
  phone.send({{"type", "join"}, {"code", server->joinCode()}, {"row", 0}});
  QCOMPARE(phone.next("joined").value("row").toInt(), 0);
  // One phone and no remote: the refused attempts did not count as either.
  QCOMPARE(server->phoneCount(), 1);
  QCOMPARE(server->remoteCount(), 0);
}

void TstLanServer::badFramesCloseOnlyThatConnection_data() {
  QTest::addColumn<QByteArray>("frame");
  QTest::addColumn<bool>("binary");
  QTest::addColumn<bool>("joinFirst");
  QTest::addColumn<int>("closeCode");
  // 38 bytes of JSON, 1000 of padding and 2 to close make 1040, just over the 1024 allowed. Apart
  // from its size the message is a valid press, so nothing else can be the reason for the close.
  const QByteArray big =
      R"({"type":"press","seq":1,"pt":1,"pad":")" + QByteArray(1000, 'x') + "\"}";
  // The close codes are the protocol's own: 1009 for a message too big, 1003 for a kind of data
  // not accepted, 1008 for a breach of the rules.
  QTest::newRow("over 1 KiB") << big << false << true << 1009;
  QTest::newRow("binary") << QByteArray("{}") << true << false << 1003;
  QTest::newRow("not json") << QByteArray("{\"type\":") << false << false << 1008;
  QTest::newRow("array") << QByteArray("[1,2]") << false << false << 1008;
  QTest::newRow("no type") << QByteArray("{\"code\":1}") << false << false << 1008;
  QTest::newRow("unknown type") << QByteArray(R"({"type":"score","row":0,"score":99})") << false
                                << true << 1008;
  // A number written as text is not converted; the types of the members have to be right.
  QTest::newRow("seq as text") << QByteArray(R"({"type":"press","seq":"1","pt":1})") << false
                               << true << 1008;
  // A negative pt is enough for the close.
  QTest::newRow("pt not finite") << QByteArray(R"({"type":"press","seq":1,"pt":-5})") << false
                                 << true << 1008;
  QTest::newRow("code as number") << QByteArray(R"({"type":"join","code":123456,"row":0})") << false
                                  << false << 1008;
  // The code is wrong as well, but a wrong code would be answered and the connection kept. The
  // close shows that the second join itself is what counts.
  QTest::newRow("join twice") << QByteArray(R"({"type":"join","code":"1","row":0})") << false
                              << true << 1008;
  QTest::newRow("board after join") << QByteArray(R"({"type":"board"})") << false << true << 1008;
  // Only the remote works the console's buttons.
  QTest::newRow("verdict from a phone")
      << QByteArray(R"({"type":"verdict","n":1,"choice":"yes"})") << false << true << 1008;
  // Sent by a connection that has no role yet, where the row above has a phone's.
  QTest::newRow("start before the remote's code")
      << QByteArray(R"({"type":"start"})") << false << false << 1008;
  QTest::newRow("remote's code as number")
      << QByteArray(R"({"type":"host","code":12345678})") << false << false << 1008;
}

void TstLanServer::badFramesCloseOnlyThatConnection() {
  QFETCH(QByteArray, frame);
  QFETCH(bool, binary);
  QFETCH(bool, joinFirst);
  QFETCH(int, closeCode);
  // Both are connected at the same time, so a close that hit more than one connection would show
  // in the second half of the test.
  Client good(port), bad(port);
  QVERIFY(!join(good, 0).isEmpty());
  QVERIFY(bad.opened());
  bad.next("hello");
  if (joinFirst) QVERIFY(!join(bad, 1).isEmpty());
  // Text and binary are separate opcodes, so the payload alone could not make the frame binary.
  if (binary)
    bad.ws.sendBinaryMessage(frame);
  else
    bad.ws.sendTextMessage(QString::fromUtf8(frame));
  QVERIFY(bad.closed());
  QCOMPARE(int(bad.ws.closeCode()), closeCode);
  QVERIFY(QString::fromStdString(out.str()).contains("соединение закрыто"));
  // The other phone goes on: its press is taken and judged.
  startQuestion();
  rig->page.verdicts = {Verdict::Cancel};
  good.send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  good.next("got");
  rig->run(10);
  QCOMPARE(good.next("result").value("result").toString(), QStringLiteral("first"));
  // Row 1 is the team of the connection that was closed; nothing it sent changed its score.
  QCOMPARE(rig->row(1).score, 0);
}

void TstLanServer::reconnectWithToken() {
  // Held by pointer, as the first connection and its replacement are separate sockets for the same
  // phone.
  auto first = std::make_unique<Client>(port);
  const QString token = join(*first, 1);
  QVERIFY(!token.isEmpty());
  startQuestion();
  rig->page.verdicts = {Verdict::No};
  first->send({{"type", "press"}, {"seq", 1}, {"pt", 3.0}});
  first->next("got");
  // Closed after "got" and before the rig runs: the server already has the press, but there is no
  // result yet to send.
  first->ws.close();
  QVERIFY(first->closed());
  rig->run(10);  // judged while the phone is away
  // Waits until the server has put the result aside. A connection made earlier might get it
  // directly, and the queue would go untested.
  QTRY_COMPARE(server->resultsQueued(), std::uint64_t{1});

  Client again(port);
  QVERIFY(again.opened());
  again.next("hello");
  again.send({{"type", "resume"}, {"token", token}});
  const QJsonObject joined = again.next("joined");
  QCOMPARE(joined.value("row").toInt(), 1);
  // The token stays the same over a reconnect, so the phone can come back with it again.
  QCOMPARE(joined.value("token").toString(), token);
  // The result that found it gone comes now.
  QCOMPARE(again.next("result").value("result").toString(), QStringLiteral("first"));
  // The same press sent again is not pressed twice.
  const auto taken = server->pressesTaken();
  again.send({{"type", "press"}, {"seq", 1}, {"pt", 3.0}});
  QCOMPARE(again.next("got").value("seq").toInt(), 1);
  QCOMPARE(server->pressesTaken(), taken);
}

// Two refusals in a row for the same token, with different codes: the first finds the team gone,
// and by the second the token itself is no longer known.
void TstLanServer::teamThatLeftCannotBeResumed() {
  Client phone(port), waiting(port);
  const QString token = join(phone, 2);
  QVERIFY(!token.isEmpty());
  QVERIFY(waiting.opened());
  waiting.next("hello");
  phone.ws.close();
  QVERIFY(phone.closed());
  // An empty name takes the team out of row 2. Refreshing the views below is what makes the change
  // visible to the server.
  rig->ctx.teams.setTeamName(2, "", false);
  rig->ctx.teams.refreshTeamViews();
  // Whoever has not joined yet gets the shorter list.
  QCOMPARE(waiting.next("teams").value("teams").toArray().size(), 2);
  Client again(port);
  QVERIFY(again.opened());
  again.send({{"type", "resume"}, {"token", token}});
  QCOMPARE(again.next("error").value("code").toString(), QStringLiteral("bad-team"));
  again.send({{"type", "resume"}, {"token", token}});
  QCOMPARE(again.next("error").value("code").toString(), QStringLiteral("bad-token"));
}

void TstLanServer::pressesRateLimited() {
  Client phone(port);
  QVERIFY(!join(phone, 0).isEmpty());
  // Ten presses at once with rising seq numbers, so that none is taken for a repeat.
  for (int i = 1; i <= 10; ++i) phone.send({{"type", "press"}, {"seq", i}, {"pt", 1.0 * i}});
  // Every press is confirmed in order, the ones to be dropped as well. Without "got" a phone could
  // not tell a dropped press from a lost one.
  for (int i = 1; i <= 10; ++i) QCOMPARE(phone.next("got").value("seq").toInt(), i);
  rig->run(10);
  int dropped = 0, others = 0;
  for (int i = 0; i < 10; ++i) {
    const QJsonObject r = phone.next("result");
    QVERIFY(!r.isEmpty());
    if (r.value("result") == "dropped" && r.value("reason") == "rate")
      ++dropped;
    else
      ++others;
  }
  // Three pass and seven are dropped, ten results for ten presses. The loop checks that none is
  // missing, so a press that got no answer would fail there.
  QCOMPARE(others, 3);  // the burst
  QCOMPARE(dropped, 7);
  QCOMPARE(phone.ws.state(), QAbstractSocket::ConnectedState);
}

void TstLanServer::connectionsCapped() {
  server->stop();
  buzznet::LanSettings s;
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  // Small enough to fill with a few clients. The server must be stopped for this, as the settings
  // are given to start().
  s.maxConnections = 3;
  QVERIFY(server->start(s));
  port = server->port();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<Client>(port));
    QVERIFY(clients.back()->opened());
    clients.back()->next("hello");
  }
  // The fourth upgrade still succeeds, since the error needs an open WebSocket to reach the page;
  // the close follows.
  Client over(port);
  QCOMPARE(over.next("error").value("code").toString(), QStringLiteral("full"));
  QVERIFY(over.closed());
  QCOMPARE(int(over.ws.closeCode()), 1008);
  clients.front()->ws.close();
  // The server learns of the close through the event loop. Connecting before it has counted down
  // from 3 could be refused again.
  QTRY_COMPARE(server->connectionCount(), 2);
  Client again(port);
  QVERIFY(!join(again, 0).isEmpty());
}

void TstLanServer::joinGuessingBlocked_data() {
  QTest::addColumn<QString>("guessed");
  QTest::newRow("join code") << QStringLiteral("join");
  QTest::newRow("remote's code") << QStringLiteral("host");
}

void TstLanServer::joinGuessingBlocked() {
  QFETCH(QString, guessed);
  Client phone(port);
  QVERIFY(phone.opened());
  phone.next("hello");
  // Five wrong codes, 10000000 to 10000004; the join form uses the last six digits, 000000 to
  // 000004. Each is still answered with "bad-code" and the connection stays open.
  for (int i = 0; i < 5; ++i) {
    const QString code = QString::number(10000000 + i);
    if (guessed == "join")
      phone.send({{"type", "join"}, {"code", code.right(6)}, {"row", 0}});
    else
      phone.send({{"type", "host"}, {"code", code}});
    QCOMPARE(phone.next("error").value("code").toString(), QStringLiteral("bad-code"));
  }
  // Even the right code is refused now, and from a new connection of the same address.
  phone.send({{"type", "join"}, {"code", server->joinCode()}, {"row", 0}});
  // The answer changes on the sixth try, and this time the connection is closed as well.
  QCOMPARE(phone.next("error").value("code").toString(), QStringLiteral("too-many-attempts"));
  QVERIFY(phone.closed());
  Client other(port);
  QVERIFY(other.opened());
  // This one tries the remote's code whichever code was guessed before, so wrong guesses at one
  // code block the other too.
  other.send({{"type", "host"}, {"code", server->hostCode()}});
  QCOMPARE(other.next("error").value("code").toString(), QStringLiteral("too-many-attempts"));
  QVERIFY(!QString::fromStdString(out.str()).contains(server->hostCode()));
}

void TstLanServer::remoteWorksTheConsoleButtons() {
  Client phone(port), remote(port);
  QVERIFY(!join(phone, 1).isEmpty());
  QCOMPARE(phone.next("phase").value("phase").toString(), QStringLiteral("idle"));
  QVERIFY(remote.opened());
  remote.next("hello");
  remote.send({{"type", "host"}, {"code", server->hostCode()}});
  QVERIFY(!remote.next("hosting").isEmpty());
  // The desk message describes the whole state of the console, so one message is enough to draw
  // the remote's page.
  QJsonObject desk = remote.next("desk");
  QCOMPARE(desk.value("phase").toString(), QStringLiteral("idle"));
  QCOMPARE(desk.value("start").toString(), QStringLiteral("Вопрос"));
  QVERIFY(desk.value("callTime").toBool());  // and "Время!"
  // The member is absent, not empty, when no verdict is asked for; verdictDesk() and the waits
  // below depend on this.
  QVERIFY(!desk.contains("verdict"));
  QCOMPARE(server->remoteCount(), 1);
  QCOMPARE(server->phoneCount(), 1);

  // One press of the remote's button reaches both screens, each through a message of its own type.
  remote.send({{"type", "start"}});
  QCOMPARE(remote.next("desk").value("phase").toString(), QStringLiteral("question"));
  QCOMPARE(phone.next("phase").value("phase").toString(), QStringLiteral("question"));
  remote.send({{"type", "time"}});
  desk = remote.next("desk");
  QCOMPARE(desk.value("phase").toString(), QStringLiteral("time"));
  QCOMPARE(phone.next("phase").value("phase").toString(), QStringLiteral("time"));
  // The clock runs on the remote as on the console.
  rig->run(3000);
  const QString shown = QString::fromStdString(rig->page.clock());
  QVERIFY(!shown.isEmpty());
  QVERIFY(QTest::qWaitFor(
      [&] {
        // Desk messages with older clock values may still be queued. They are taken one by one
        // until the value equals what the console's page shows.
        const QJsonObject d = remote.next("desk", 100);
        return !d.isEmpty() && QString::number(d.value("clock").toInt()) == shown;
      },
      3000));
  // The phone may answer now: the remote's "Время!" is the console's.
  rig->page.verdicts = {Verdict::Yes};
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  phone.next("got");
  rig->run(10);
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(1).score, 1);

  const QString said = QString::fromStdString(out.str());
  QVERIFY(said.contains(QStringLiteral("(пульт ведущего) подключён")));
  QVERIFY(!said.contains(server->hostCode()));
  // Waits 300 ms for something that must not come: none of the remote's commands was refused.
  QVERIFY(remote.next("error", 300).isEmpty());
}

// The remote's desk message that carries a verdict, or {} after the timeout.
QJsonObject verdictDesk(Client& remote) {
  // Takes desk messages in order and throws away those without a verdict, so later waits see newer
  // ones. It gives up once none has come for the 3 s of a single next().
  for (QJsonObject d = remote.next("desk"); !d.isEmpty(); d = remote.next("desk")) {
    if (d.contains("verdict")) return d;
  }
  return {};
}

void TstLanServer::remoteGivesTheVerdict() {
  Client phone(port), remote(port);
  QVERIFY(!join(phone, 1).isEmpty());
  QVERIFY(enterRemote(remote));
  // Counted beforehand, so the later check can ask for exactly one new line.
  const std::size_t linesBefore = rig->log.lines.size();
  askVerdict(phone);
  QCOMPARE(rig->page.open, std::optional(buzz::testing::Box::Verdict));

  const QJsonObject desk = verdictDesk(remote);
  QCOMPARE(desk.value("phase").toString(), QStringLiteral("answering"));
  QCOMPARE(desk.value("answering").toString(), QStringLiteral("Совы"));
  // The remote's clock is compared with the console's own fact and not with a fixed number.
  QCOMPARE(desk.value("clock").toInt(), rig->console.facts().snapshot().clockValue);
  const QJsonObject verdict = desk.value("verdict").toObject();
  QVERIFY2(verdict.value("text").toString().contains(QStringLiteral("Совы")),
           qPrintable(verdict.value("text").toString()));
  // Text and caption come from the console's box, so the remote asks the same question in the same
  // words.
  QCOMPARE(verdict.value("caption").toString(),
           QString::fromStdString(rig->page.requests.back().caption));
  QCOMPARE(verdict.value("choices").toArray(),
           (QJsonArray{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));

  // The answer carries the number of the box it belongs to, so that one meant for an earlier box
  // cannot count for this one. The choice is the fixed word "yes", not the label "Да" the page
  // shows.
  remote.send({{"type", "verdict"}, {"n", verdict.value("n")}, {"choice", "yes"}});
  // The console's own box closes, the phone hears it answers, the log has the line.
  QVERIFY(QTest::qWaitFor([&] { return rig->page.verdictsClosed == 1; }, 3000));
  QVERIFY(!rig->page.open.has_value());
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->log.lines.size(), linesBefore + 1);
  QVERIFY(QByteArray::fromStdString(rig->log.lines.back()).startsWith("1|"));
  QCOMPARE(rig->row(1).score, 1);
  // The remote sees the box gone.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const QJsonObject d = remote.next("desk", 100);
        return !d.isEmpty() && !d.contains("verdict");
      },
      3000));
  QVERIFY(QString::fromStdString(out.str()).contains(QStringLiteral("ответ ведущего принят")));
  // An answer that counted brings no "late" message, so the remote can take silence together with
  // the vanished box as success.
  QVERIFY(remote.next("late", 200).isEmpty());
}

void TstLanServer::onlyTheFirstVerdictCounts_data() {
  // Which answer comes first; the test branches on this word, and its last branch takes "stale".
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("told");  // what the late remote reads
  QTest::addColumn<QString>("by");    // and its "by": who gave the answer that counted
  QTest::newRow("two remotes at once")
      << QStringLiteral("remote")
      << QStringLiteral("Поздно: ответ уже принят (Да, с другого пульта)")
      << QStringLiteral("other-remote");
  QTest::newRow("the console's box first")
      << QStringLiteral("console") << QStringLiteral("Поздно: ответ уже принят (Да, с консоли)")
      << QStringLiteral("console");
  QTest::newRow("the same remote twice")
      << QStringLiteral("twice") << QStringLiteral("Поздно: ответ уже принят (Да, с этого пульта)")
      << QStringLiteral("this-remote");
  // No verdict of that number was answered: the server cannot say which.
  QTest::newRow("an answer to an earlier verdict")
      << QStringLiteral("stale") << QStringLiteral("Поздно: ответ уже принят") << QString();
}

// Every row ends the same way, with one line and one point, whoever answered and however many
// tried.
void TstLanServer::onlyTheFirstVerdictCounts() {
  QFETCH(QString, first);
  QFETCH(QString, told);
  QFETCH(QString, by);
  Client phone(port), a(port), b(port);
  QVERIFY(!join(phone, 1).isEmpty());
  QVERIFY(enterRemote(a));
  QVERIFY(enterRemote(b));
  const std::size_t linesBefore = rig->log.lines.size();
  askVerdict(phone);
  // A missing member reads as 0, which the next check catches.
  const qint64 n = verdictDesk(a).value("verdict").toObject().value("n").toInteger();
  QVERIFY(n > 0);
  // The second remote must have seen the verdict too, so its answer is a real one that came too
  // late.
  QVERIFY(!verdictDesk(b).isEmpty());
  QJsonObject late;
  if (first == "remote") {
    // Both before either hears of the other: the server takes them in turn.
    a.send({{"type", "verdict"}, {"n", n}, {"choice", "yes"}});
    b.send({{"type", "verdict"}, {"n", n}, {"choice", "yes"}});
    // Which of the two wins is not fixed, so both are asked. One of these waits runs out its 1.5
    // s.
    const QJsonObject aLate = a.next("late", 1500);
    const QJsonObject bLate = b.next("late", 1500);
    QVERIFY2(aLate.isEmpty() != bLate.isEmpty(), "exactly one remote is told it was too late");
    late = aLate.isEmpty() ? bLate : aLate;
  } else if (first == "console") {
    // The console says "yes" and the remote "no". The remote is told "Да", the answer that counted
    // and not its own.
    QVERIFY(rig->console.giveVerdict(Verdict::Yes));
    b.send({{"type", "verdict"}, {"n", n}, {"choice", "no"}});
    late = b.next("late");
  } else if (first == "twice") {
    // The first of the two is accepted and the second is late, so the message names this remote
    // itself.
    b.send({{"type", "verdict"}, {"n", n}, {"choice", "yes"}});
    b.send({{"type", "verdict"}, {"n", n}, {"choice", "yes"}});
    late = b.next("late");
  } else {
    // n - 1 is not the number of the open box. The answer is called late and the box goes on
    // waiting until the other remote sends the right number.
    b.send({{"type", "verdict"}, {"n", n - 1}, {"choice", "no"}});
    late = b.next("late");
    QCOMPARE(rig->page.open, std::optional(buzz::testing::Box::Verdict));  // still waits
    a.send({{"type", "verdict"}, {"n", n}, {"choice", "yes"}});
  }
  QCOMPARE(late.value("text").toString(), told);
  QCOMPARE(late.value("about").toString(), QStringLiteral("verdict"));
  QCOMPARE(late.value("by").toString(), by);
  QVERIFY(QTest::qWaitFor([&] { return !rig->page.open.has_value(); }, 3000));
  // Gives a second verdict, had one slipped through, the time to reach the log before the lines
  // are counted.
  rig->run(50);
  // One verdict: one line, one point.
  QCOMPARE(rig->log.lines.size(), linesBefore + 1);
  QCOMPARE(rig->row(1).score, 1);
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
}

// Needs a question that has started without time having been called, and a seq this phone has not
// used. The box is held so that the remote has something to close.
void TstLanServer::falseStart(Client& phone, std::uint32_t seq) {
  rig->page.holdBoxes = true;
  // JSON values are built from int, qint64 or double, so an unsigned number would be ambiguous
  // without the cast.
  phone.send({{"type", "press"}, {"seq", static_cast<qint64>(seq)}, {"pt", 1.0}});
  phone.next("got");
  rig->run(10);
}

// verdictDesk() with a condition of the caller's choice. Desk messages that do not meet it are
// used up, so conditions have to be asked for in the order in which the states come.
QJsonObject TstLanServer::deskWhere(Client& remote,
                                    const std::function<bool(const QJsonObject&)>& has) {
  for (QJsonObject d = remote.next("desk"); !d.isEmpty(); d = remote.next("desk")) {
    if (has(d)) return d;
  }
  return {};
}

void TstLanServer::remoteEndsTheFalseStart() {
  Client phone(port), remote(port);
  QVERIFY(!join(phone, 1).isEmpty());
  QVERIFY(enterRemote(remote));
  const std::size_t linesBefore = rig->log.lines.size();
  // "Вопрос" from the remote, and the phone presses before "Время!".
  remote.send({{"type", "start"}});
  QVERIFY(
      !deskWhere(remote, [](const QJsonObject& d) { return d["phase"] == "question"; }).isEmpty());
  falseStart(phone, 1);
  // A false start opens a warning box and not a verdict box, so there is nothing to choose.
  QCOMPARE(rig->page.open, std::optional(buzz::testing::Box::Warning));
  // The phone hears at once and does not wait for the box to be closed.
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("false-start"));

  // The remote shows the console's own box, and only its OK can act now.
  const QJsonObject desk =
      deskWhere(remote, [](const QJsonObject& d) { return d.contains("falseStart"); });
  QCOMPARE(desk.value("phase").toString(), QStringLiteral("false-start"));
  QCOMPARE(desk.value("answering").toString(), QStringLiteral("Совы"));
  // The list tells the page which buttons to offer. It shrinks to the one command the console
  // would act on.
  QCOMPARE(desk.value("commands").toArray(), QJsonArray{QStringLiteral("dismiss")});
  const QJsonObject box = desk.value("falseStart").toObject();
  QCOMPARE(box.value("text").toString(), QString::fromStdString(rig->page.boxes.back().text));
  QCOMPARE(box.value("caption").toString(), QString::fromStdString(rig->page.boxes.back().caption));
  QCOMPARE(box.value("button").toString(), QStringLiteral("OK"));
  // Its other buttons would do nothing on the console: each is told why.
  for (const char* command : {"start", "time", "reset"}) {
    // A command that cannot act now gets an answer, and the connection stays open, as the page may
    // have sent it before the new desk arrived.
    remote.send({{"type", command}});
    const QJsonObject e = remote.next("error");
    QCOMPARE(e.value("code").toString(), QStringLiteral("not-now"));
    QCOMPARE(e.value("text").toString(), QStringLiteral("сначала закройте фальстарт"));
  }
  QVERIFY(remote.ws.state() == QAbstractSocket::ConnectedState);
  QCOMPARE(rig->page.open, std::optional(buzz::testing::Box::Warning));

  remote.send({{"type", "dismiss"}, {"n", box.value("n")}});
  // The console's box closes, the log is as it was, and the remote's buttons are back.
  QVERIFY(QTest::qWaitFor([&] { return rig->page.falseStartsClosed == 1; }, 3000));
  QVERIFY(!rig->page.open.has_value());
  // A false start costs nothing in the score log.
  QCOMPARE(rig->log.lines.size(), linesBefore);
  QVERIFY(QString::fromStdString(out.str()).contains(QStringLiteral("фальстарт закрыт")));
  const QJsonObject after =
      deskWhere(remote, [](const QJsonObject& d) { return !d.contains("falseStart"); });
  // Closing the box leads back into the same question, which goes on waiting for time to be
  // called.
  QCOMPARE(after.value("phase").toString(), QStringLiteral("question"));
  QCOMPARE(after.value("commands").toArray(),
           (QJsonArray{QStringLiteral("start"), QStringLiteral("time"), QStringLiteral("reset")}));
  // The same OK again: it was this remote's.
  remote.send({{"type", "dismiss"}, {"n", box.value("n")}});
  QJsonObject late = remote.next("late");
  QCOMPARE(late.value("about").toString(), QStringLiteral("false-start"));
  QCOMPARE(late.value("text").toString(),
           QStringLiteral("Поздно: фальстарт уже закрыт (с этого пульта)"));

  // The next question, from the remote: "Сбросить", then "Вопрос".
  remote.send({{"type", "reset"}});
  QVERIFY(!deskWhere(remote, [](const QJsonObject& d) { return d["phase"] == "idle"; }).isEmpty());
  remote.send({{"type", "start"}});
  QVERIFY(
      !deskWhere(remote, [](const QJsonObject& d) { return d["phase"] == "question"; }).isEmpty());
  // The desk has shown the question already. The console's own phase is checked as well, because
  // the next press is a false start in that phase alone.
  QVERIFY(QTest::qWaitFor(
      [&] { return rig->console.facts().snapshot().phase == buzz::Phase::Question; }, 3000));
  // Another false start, closed at the console this time: the remote's OK is late.
  falseStart(phone, 2);
  // The condition skips the desks still queued from before the second box, so the number belongs
  // to the new one.
  const qint64 second =
      deskWhere(remote, [](const QJsonObject& d) { return d.contains("falseStart"); })
          .value("falseStart")
          .toObject()
          .value("n")
          .toInteger();
  // A box of its own: its id is the console's, later than the first's.
  QVERIFY(second > box.value("n").toInteger());
  // Closed directly on the console, before the remote's OK is sent; true means that there was a
  // box to close.
  QVERIFY(rig->console.dismissFalseStart());
  remote.send({{"type", "dismiss"}, {"n", second}});
  late = remote.next("late");
  QCOMPARE(late.value("text").toString(),
           QStringLiteral("Поздно: фальстарт уже закрыт (с консоли)"));
  QCOMPARE(late.value("by").toString(), QStringLiteral("console"));
  QCOMPARE(rig->log.lines.size(), linesBefore);
  QVERIFY(remote.next("error", 200).isEmpty());
}

void TstLanServer::remoteButtonsFollowTheConsole() {
  Client phone(port), remote(port);
  QVERIFY(!join(phone, 1).isEmpty());
  QVERIFY(enterRemote(remote));
  // The three ordinary commands, expected both before the verdict is asked for and after it is
  // given.
  const QJsonArray buttons{QStringLiteral("start"), QStringLiteral("time"),
                           QStringLiteral("reset")};
  QCOMPARE(remote.next("desk").value("commands").toArray(), buttons);
  askVerdict(phone);
  const QJsonObject desk = verdictDesk(remote);
  // While the verdict is open the list holds that one command and nothing else.
  QCOMPARE(desk.value("commands").toArray(), QJsonArray{QStringLiteral("verdict")});
  // While the console asks for the verdict its other buttons do nothing: each is told why.
  for (const char* command : {"start", "time", "reset"}) {
    remote.send({{"type", command}});
    const QJsonObject e = remote.next("error");
    QCOMPARE(e.value("code").toString(), QStringLiteral("not-now"));
    QCOMPARE(e.value("text").toString(), QStringLiteral("сначала дайте вердикт"));
  }
  // An OK for a false start that is not there is late, never silence.
  remote.send({{"type", "dismiss"}, {"n", 1}});
  QCOMPARE(remote.next("late").value("text").toString(),
           QStringLiteral("Поздно: фальстарт уже закрыт"));
  // Neither the refused commands nor the OK without a box had an effect on the open verdict.
  QCOMPARE(rig->page.open, std::optional(buzz::testing::Box::Verdict));
  QCOMPARE(rig->console.facts().snapshot().phase, buzz::Phase::Answering);
  // Answering with the number from the desk frees the other buttons again.
  remote.send({{"type", "verdict"}, {"n", desk["verdict"].toObject()["n"]}, {"choice", "no"}});
  QCOMPARE(deskWhere(remote, [](const QJsonObject& d) { return !d.contains("verdict"); })
               .value("commands")
               .toArray(),
           buttons);
}

void TstLanServer::framesOverTheLimitGetTheirError_data() {
  QTest::addColumn<QString>("role");
  QTest::addColumn<int>("bytes");   // the message's payload
  QTest::addColumn<int>("pieces");  // sent as this many frames of a fragmented message
  QTest::addColumn<bool>("refused");
  // Qt's own bound is 64 KiB: past it Qt would close without the error.
  for (const char* role : {"new", "phone", "board", "remote"}) {
    // The sizes are 1 byte over the server's 1024, 1 byte over Qt's 65536, and 1048576. With four
    // roles this makes twelve rows, because the limit holds before a role is taken as well as
    // after.
    for (const auto& [name, bytes] :
         {std::pair{"1025 bytes", 1025}, {"64 KiB + 1", 65537}, {"1 MiB", 1 << 20}})
      QTest::addRow("%s, %s", role, name) << QString::fromLatin1(role) << bytes << 1 << true;
  }
  // Each fragment of 400 bytes is within the limit, but the message adds up to 1200: the limit is
  // on the whole message.
  QTest::newRow("phone, 3 fragments of 400 bytes") << QStringLiteral("phone") << 1200 << 3 << true;
  // Exactly 1024 bytes still pass, whole or as two fragments of 512.
  QTest::newRow("phone, 1024 bytes") << QStringLiteral("phone") << 1024 << 1 << false;
  QTest::newRow("phone, 1024 bytes in 2 fragments")
      << QStringLiteral("phone") << 1024 << 2 << false;
}

void TstLanServer::framesOverTheLimitGetTheirError() {
  QFETCH(QString, role);
  QFETCH(int, bytes);
  QFETCH(int, pieces);
  QFETCH(bool, refused);
  RawPeer peer(port);
  QVERIFY(peer.ok());
  // Looks through everything received so far, so an answer that came before the call is found too.
  // A closed connection makes read() false, and the wait then runs out.
  const auto told = [&](const char* what) {
    return QTest::qWaitFor([&] { return peer.read() && peer.texts().join().contains(what); });
  };
  // The role "new" matches none of the branches, so its message comes from a connection without a
  // role.
  if (role == "phone") {
    QVERIFY(peer.send(
        RawPeer::frame(compact({{"type", "join"}, {"code", server->joinCode()}, {"row", 0}}))));
    QVERIFY(told("joined"));
  } else if (role == "board") {
    QVERIFY(peer.send(RawPeer::frame(compact({{"type", "board"}}))));
    QVERIFY(told("hall"));
  } else if (role == "remote") {
    QVERIFY(peer.send(RawPeer::frame(compact({{"type", "host"}, {"code", server->hostCode()}}))));
    QVERIFY(told("hosting"));
  }
  // A pong the server ignores, padded to the size: JSON the phone may send.
  QByteArray message = R"({"type":"pong","id":99999,"pt":1,"pad":")";
  // The opening part is 40 bytes and the closing quote and brace are 2, so 1025 bytes need 983
  // letters of padding.
  message += QByteArray(bytes - message.size() - 2, 'x') + "\"}";
  QCOMPARE(message.size(), bytes);
  // Rounded up, so that the pieces cover the message: 1200 in 3 gives 400, 1024 in 2 gives 512.
  const qsizetype piece = (message.size() + pieces - 1) / pieces;
  for (int i = 0; i < pieces; ++i) {
    const bool last = i == pieces - 1;
    // The first frame names the text opcode, later ones are continuations with opcode 0, and the
    // last has the FIN bit. Three pieces give 0x01, 0x00, 0x80; a single piece gives 0x81.
    const char first = char((last ? 0x80 : 0) | (i == 0 ? 0x01 : 0x00));
    // Even the frame of 1 MiB has to be sent in full. This needs the server to go on reading, as
    // the send would fail if it closed in the middle.
    QVERIFY(peer.send(RawPeer::frame(message.mid(i * piece, piece), first)));
  }
  if (!refused) {
    // Taken and ignored: the phone goes on.
    QVERIFY(peer.send(RawPeer::frame(compact({{"type", "press"}, {"seq", 1}, {"pt", 1.0}}))));
    QVERIFY(told(R"("type":"got")"));
    QVERIFY(!peer.texts().join().contains("error"));
    return;
  }
  // Reads until the server has ended the connection; only then is the list of frames complete.
  QVERIFY(QTest::qWaitFor([&] { return !peer.read(); }, 5000));
  int closeCode = -1;
  const QByteArray said = peer.texts(&closeCode).join('\n');
  // The error first, then the close, whatever size the frame claimed.
  QVERIFY2(said.contains(R"("code":"bad-frame")"), said.right(200).constData());
  // A reset could wipe out the error before a page had read it, so the end has to be an orderly
  // one.
  QVERIFY(!peer.wasReset());
  QCOMPARE(closeCode, 1009);
  QVERIFY(QString::fromStdString(out.str()).contains(QStringLiteral("кадр больше 1 КиБ")));
  QTRY_COMPARE(server->connectionCount(), 0);
}

void TstLanServer::upgradeAnswerAllowsNoOtherOrigin_data() {
  QTest::addColumn<QByteArray>("headers");
  QTest::newRow("no Origin") << QByteArray();
  QTest::newRow("its own Origin") << QByteArray("Origin: http://127.0.0.1\r\n");
}

void TstLanServer::upgradeAnswerAllowsNoOtherOrigin() {
  QFETCH(QByteArray, headers);
  RawPeer peer(port, 0, headers);
  QVERIFY(peer.ok());
  // Header names may come in any case, so both searches below are made in lower case.
  const QByteArray head = peer.head().toLower();
  QVERIFY(head.contains("sec-websocket-accept: "));
  // Qt's answer allows "*" (or the origin); the server allows only its own page.
  QVERIFY2(!head.contains("access-control-"), peer.head().constData());
  // The WebSocket works all the same.
  QVERIFY(peer.send(RawPeer::frame(compact({{"type", "board"}}))));
  QVERIFY(QTest::qWaitFor([&] { return peer.read() && peer.texts().join().contains("hall"); }));
}

// Neither a message nor a count is left behind by the foreign page, and a page from the server's
// own address and port joins as usual.
void TstLanServer::foreignOriginRefused() {
  Client foreign(port, QStringLiteral("http://evil.example"));
  QVERIFY(foreign.closed());
  QCOMPARE(server->connectionCount(), 0);
  Client own(port, QStringLiteral("http://127.0.0.1:%1").arg(port));
  QVERIFY(!join(own, 0).isEmpty());
}

void TstLanServer::pingsMeasureRoundTrip() {
  Client phone(port);
  QVERIFY(!join(phone, 0).isEmpty());
  const QJsonObject ping = phone.next("ping");
  // Nothing has been measured before the first pong, so the first ping has no rtt to tell.
  QVERIFY(!ping.contains("rtt"));
  // The id ties the pong to its ping; the round trip is the time between the two.
  phone.send({{"type", "pong"}, {"id", ping.value("id")}, {"pt", 12.5}});
  // A pong for a ping never sent is ignored, not an error.
  phone.send({{"type", "pong"}, {"id", 999999}, {"pt", 13.0}});
  QJsonObject later;
  QVERIFY(QTest::qWaitFor(
      [&] {
        // Pings sent before the pong arrived still lack the member, so they are skipped until one
        // has it.
        later = phone.next("ping", 50);
        return later.contains("rtt");
      },
      3000));
  // Over loopback the time is small but not predictable, so just a wide range is checked.
  QVERIFY(later.value("rtt").toDouble() >= 0);
  QVERIFY(later.value("rtt").toDouble() < 1000);
  QCOMPARE(phone.ws.state(), QAbstractSocket::ConnectedState);
}

void TstLanServer::boardFollowsTheGame() {
  Client board(port);
  QVERIFY(board.opened());
  board.send({{"type", "board"}});
  // A board needs no code: naming its type brings the whole picture.
  QJsonObject hall = board.next("hall");
  QCOMPARE(hall.value("teams").toArray().size(), 3);
  QCOMPARE(hall.value("status").toString(), QString());
  // Tells the server which frame the board has drawn. The lag checked further down is measured
  // from such answers.
  board.send({{"type", "seen"}, {"n", hall.value("n")}});
  Client phone(port);
  QVERIFY(!join(phone, 1).isEmpty());
  rig->engine.OnStart();
  QVERIFY(QTest::qWaitFor(
      [&] {
        hall = board.next("hall", 50);
        return hall.value("status").toString() == QStringLiteral("Вопрос");
      },
      3000));
  board.send({{"type", "seen"}, {"n", hall.value("n")}});
  // The value is negative as long as nothing has been measured, so the test waits for 0 or more
  // before it judges the size.
  QTRY_VERIFY(server->lastBoardLagMs() >= 0);
  QVERIFY2(server->lastBoardLagMs() < 100, qPrintable(QString::number(server->lastBoardLagMs())));
  rig->engine.OnRestart();
  rig->page.verdicts = {};  // the box stays "open" as Cancel: enough to see it
  // The status is looked at from inside the box's callback, as "Отвечает" is shown just while the
  // box is open. hall is captured by reference and keeps the matching frame for the checks after
  // the run.
  rig->page.onBox = [&] {
    QVERIFY(QTest::qWaitFor(
        [&] {
          hall = board.next("hall", 50);
          return hall.value("status").toString() == QStringLiteral("Отвечает: Совы");
        },
        3000));
  };
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 1.0}});
  phone.next("got");
  rig->run(10);
  const QJsonArray presses = hall.value("presses").toArray();
  QCOMPARE(presses.size(), 1);
  QCOMPARE(presses[0].toObject().value("name").toString(), QStringLiteral("Совы"));
  // The gap is counted from the first press, so the only press has 0.0.
  QCOMPARE(presses[0].toObject().value("gap").toString(), QStringLiteral("+0.0 мс"));
}

void TstLanServer::stopClosesEveryone() {
  Client phone(port), board(port);
  QVERIFY(!join(phone, 0).isEmpty());
  QVERIFY(board.opened());
  server->stop();
  // Each connection is told why before it is closed, so a page can show the reason.
  QCOMPARE(phone.next("error").value("code").toString(), QStringLiteral("stopped"));
  QVERIFY(phone.closed());
  QVERIFY(board.closed());
  QVERIFY(!server->running());
  // A plain socket shows that the port itself is closed, not just the WebSocket part.
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  QVERIFY(!s.waitForConnected(1000));
}

// Starts the same server with other limits. Port and address of the given settings are
// overwritten; connections made before the call are closed by stop().
void TstLanServer::restart(const buzznet::LanSettings& changed) {
  server->stop();
  buzznet::LanSettings s = changed;
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  QVERIFY(server->start(s));
  port = server->port();
}

// Long names make big frames: the board carries them whole, phones cut to 32.
const std::string kLongName = [] {
  std::string name;
  // One round is 58 bytes in UTF-8, 27 Cyrillic letters of two bytes and 4 spaces, so the twelve
  // make 696.
  for (int i = 0; i < 12; ++i) name += "Очень длинное название команды ";
  return name;
}();

void TstLanServer::addLongNames() {
  // Rows 3 to 7 get buttons 4 to 8. Five names of 696 bytes put about 3.5 KB into each full list
  // of teams, while rows 0 to 2 stay as the tests expect them.
  for (int row = 3; row < 8; ++row) rig->team(row, kLongName, row + 1);
  rig->ctx.teams.refreshTeamViews();
}

// A fact for every screen: a name that changes, as while the quiz master types it.
void TstLanServer::renameTeam(int n) {
  // The number at the end makes each name differ from the one before, so there is a change to
  // send. Row 3 has its team from addLongNames(), which must have run.
  rig->ctx.teams.setTeamName(3, kLongName + std::to_string(n), false);
  rig->ctx.teams.refreshTeamViews();
}

// A fresh phone joins "Ежи", presses first, and the "Да" reaches the score log.
void TstLanServer::phoneStillScores() {
  // The closing check of the load tests. It needs a team in row 2 without points and no question
  // running, so it can be called once in a test.
  Client phone(port);
  QVERIFY(!join(phone, 2).isEmpty());
  startQuestion();
  rig->page.verdicts = {Verdict::Yes};
  const auto lines = rig->log.lines.size();
  phone.send({{"type", "press"}, {"seq", 1}, {"pt", 50.0}});
  QCOMPARE(phone.next("got").value("seq").toInt(), 1);
  rig->run(10);
  QCOMPARE(phone.next("result").value("result").toString(), QStringLiteral("first"));
  QCOMPARE(rig->row(2).score, 1);
  QCOMPARE(rig->log.lines.size(), lines + 1);
}

void TstLanServer::peersThatStopReadingAreCutOff_data() {
  QTest::addColumn<qint64>("maxUnsent");
  QTest::addColumn<int>("stalledBoards");
  QTest::addColumn<int>("stalledPhones");
  // The server's own limit, and a small one that is passed many times sooner.
  QTest::newRow("1 MiB, one board") << (qint64{1} << 20) << 1 << 0;
  // Frames of about 3.5 KB pass 16384 bytes with the fifth one, once the sockets' own buffers are
  // full. The limit of 1 MiB takes about 300 of them.
  QTest::newRow("16 KiB, boards and phones") << qint64{16384} << 3 << 3;
}

void TstLanServer::peersThatStopReadingAreCutOff() {
  QFETCH(qint64, maxUnsent);
  QFETCH(int, stalledBoards);
  QFETCH(int, stalledPhones);
  buzznet::LanSettings s;
  s.maxUnsentBytes = maxUnsent;
  // Restarted before anyone connects, as stop() would close them.
  restart(s);
  addLongNames();

  // These two read normally and must come through; the checks below count on exactly one board and
  // one phone being left.
  Client board(port), phone(port);
  QVERIFY(board.opened());
  board.send({{"type", "board"}});
  QVERIFY(!join(phone, 0).isEmpty());
  // Their receive buffers are small: what the server sends piles up on its side.
  std::vector<std::unique_ptr<RawPeer>> stalled;
  for (int i = 0; i < stalledBoards + stalledPhones; ++i) {
    // Nothing calls read() on these peers after this, so the kernel's small buffer fills and the
    // rest stays with the server.
    stalled.push_back(std::make_unique<RawPeer>(port, 4096));
    QVERIFY(stalled.back()->ok());
    QVERIFY(stalled.back()->send(RawPeer::frame(
        i < stalledBoards
            ? compact({{"type", "board"}})
            : compact({{"type", "join"}, {"code", server->joinCode()}, {"row", 1}}))));
  }
  // Three connections in the first row and eight in the second. Waiting for them makes sure that
  // no later drop in the count is missed.
  QTRY_COMPARE(server->connectionCount(), 2 + stalledBoards + stalledPhones);

  // Facts stream until every peer that does not read has been cut off.
  QElapsedTimer clock;
  clock.start();
  int n = 0;
  while (server->connectionCount() > 2 && clock.elapsed() < 60000) {
    renameTeam(++n);
    // Runs the event loop, so the server can send and the two readers can keep up. Without it they
    // would fall behind as well and be cut off.
    QTest::qWait(2);
    if (n % 50 == 0) {  // the reading phone answers its pings, as a page does
      // A timeout of 0 takes what is queued without waiting, until no ping is left.
      for (QJsonObject ping = phone.next("ping", 0); !ping.isEmpty(); ping = phone.next("ping", 0))
        phone.send({{"type", "pong"}, {"id", ping.value("id")}, {"pt", 1.0 * n}});
    }
  }
  QCOMPARE(server->connectionCount(), 2);
  QCOMPARE(server->boardCount(), 1);
  QCOMPARE(server->phoneCount(), 1);
  // The board that reads still follows the game; the console still scores.
  const QString last = QString::fromStdString(kLongName + std::to_string(n)).left(20);
  QVERIFY(QTest::qWaitFor(
      [&] {
        // Frames queued during the stream are taken one after the other, until one has the long
        // name in row 3.
        const QJsonObject hall = board.next("hall", 50);
        return hall.value("teams").toArray()[3].toObject().value("name").toString().startsWith(
            last.left(20));
      },
      5000));
  phoneStillScores();
}

void TstLanServer::silentHttpConnectionsClosed_data() {
  QTest::addColumn<int>("timeoutMs");
  QTest::addColumn<QByteArray>("sent");
  QTest::newRow("nothing sent, 5 s") << 5000 << QByteArray();
  // The head has begun but lacks its end, so a first byte alone does not stop the timeout.
  QTest::newRow("half a head, 300 ms") << 300 << QByteArray("GET / HTTP/1.1\r\nHost: 1");
}

void TstLanServer::silentHttpConnectionsClosed() {
  QFETCH(int, timeoutMs);
  QFETCH(QByteArray, sent);
  buzznet::LanSettings s;
  s.headTimeoutMs = timeoutMs;
  restart(s);
  // Several at once: they time out in the same tick.
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(idle.back()->waitForConnected(3000));
    // In the first row this writes nothing, and the connection stays silent.
    idle.back()->write(sent);
  }
  // Started after the four have connected, so the server's timers may have begun a little earlier.
  // The check below allows 100 ms for this.
  QElapsedTimer clock;
  clock.start();
  // The later sockets have mostly closed while the first was waited for, so their waits return at
  // once.
  for (auto& s : idle) {
    QVERIFY(QTest::qWaitFor([&] { return s->state() == QAbstractSocket::UnconnectedState; },
                            timeoutMs + 3000));
  }
  QVERIFY(clock.elapsed() >= timeoutMs - 100);
  QVERIFY(QString::fromStdString(out.str()).contains("запрос не пришёл"));
  // A complete request is still answered after the four were dropped.
  const QByteArray page = httpExchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QVERIFY2(page.startsWith("HTTP/1.1 200"), page.left(80).constData());
  phoneStillScores();
}

void TstLanServer::floodClosedWithItsError_data() {
  QTest::addColumn<bool>("board");  // a board whose reading fell behind; else a phone
  QTest::addColumn<int>("frames");  // sent at once; 0: one every gapMs until closed
  QTest::addColumn<int>("gapMs");
  // Sent in one go, so the server finds many frames in a single read.
  QTest::newRow("phone, 100 back to back") << false << 100 << 0;
  QTest::newRow("phone, 50000 back to back") << false << 50000 << 0;
  // Slow enough that each frame may be read alone: here the rate over time has to trip the limit,
  // not one large read.
  QTest::newRow("phone, one every 5 ms") << false << 0 << 5;
  QTest::newRow("board behind, 50000 back to back") << true << 50000 << 0;
}

void TstLanServer::floodClosedWithItsError() {
  QFETCH(bool, board);
  QFETCH(int, frames);
  QFETCH(int, gapMs);
  addLongNames();
  // Valid frames, ignored one by one: only their number is too much. Several
  // connections, as where the server's reading falls in the stream varies.
  const QByteArray valid =
      RawPeer::frame(board ? R"({"type":"seen","n":0})" : R"({"type":"pong","id":0,"pt":1})");
  for (int trial = 0; trial < 5; ++trial) {
    // The board's small buffer makes the server's frames wait. The error has to get past them, or
    // the board would see a close without a reason.
    RawPeer peer(port, board ? 4096 : 0);
    QVERIFY(peer.ok());
    if (board) {
      QVERIFY(peer.send(RawPeer::frame(compact({{"type", "board"}}))));
      // Frames for it pile up unread: its window is full when it floods.
      for (int n = 0; n < 30; ++n) {
        renameTeam(n);
        QTest::qWait(11);
      }
    } else {
      QVERIFY(peer.send(
          RawPeer::frame(compact({{"type", "join"}, {"code", server->joinCode()}, {"row", 0}}))));
      QVERIFY(
          QTest::qWaitFor([&] { return peer.read() && peer.texts().join().contains("joined"); }));
    }
    // The result of the burst is not checked, because the server may close before it has taken the
    // last frame.
    if (frames > 0) {
      (void)peer.send(valid.repeated(frames));
    } else {
      QElapsedTimer clock;
      clock.start();
      while (peer.read() && peer.send(valid) && clock.elapsed() < 5000) QTest::qWait(gapMs);
    }
    QVERIFY(QTest::qWaitFor([&] { return !peer.read(); }, 5000));
    int closeCode = -1;
    const QByteArray said = peer.texts(&closeCode).join('\n');
    // On failure the message tells whether the connection was reset, which can lose the error on
    // its way, or closed in order without one.
    QVERIFY2(said.contains(R"("code":"flood")"), peer.wasReset() ? "reset" : "closed");
    QCOMPARE(closeCode, 1008);
  }
  // None of the five connections may linger, and the phone that follows must find the server
  // working.
  QTRY_COMPARE(server->connectionCount(), 0);
  phoneStillScores();
}

// Runs on a QCoreApplication, so the tests need no display but still have the event loop that the
// sockets and waits depend on. The moc file is included because the class with Q_OBJECT is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(TstLanServer)
#include "tst_lan_server.moc"
