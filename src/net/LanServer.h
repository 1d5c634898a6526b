#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

#include "FrameReader.h"
#include "JoinFailures.h"
#include "LanClient.h"
#include "PressResults.h"
#include "PressSink.h"
#include "RateLimiter.h"
#include "ResultsRoute.h"
#include "engine/FactListener.h"

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocketServer;

namespace buzz {
class GameFacts;
}

namespace buzznet {

struct LanSettings {
  quint16 port = 8080;  // 0: any free port (tests)
  // Where to listen: QHostAddress::Any (every interface) unless the quiz
  // master named one address.
  QHostAddress address = QHostAddress::Any;
  int maxConnections = 128;  // WebSockets at once; one more is told "full"
  int maxPendingHttp = 32;   // connections still sending their request head; more wait
  // A request head must be whole within this many milliseconds.
  int headTimeoutMs = 5000;
  // Unsent bytes past which a WebSocket whose peer does not read is cut off.
  qint64 maxUnsentBytes = qint64{1} << 20;
  // The pages' language, told to each page in "hello": "ru" or "en" (the
  // console's); the server's own words follow the translators installed.
  QString language = QStringLiteral("ru");
};

// The console's LAN server: the embedded player and board pages over HTTP,
// and one WebSocket per phone or board on the same port (doc/lan-protocol.md).
//
// It reads the game only through its facts and hands presses only to the
// sink: nothing a phone sends can change a score, a name or the log. Every
// byte from outside is hostile: request heads are bounded in size and time,
// a path is only compared with the embedded table, frames over 1 KiB, binary,
// malformed or unknown messages close that one connection, joins need the
// game's join code and bind the connection to one row, presses are limited
// per connection, and connections are capped. Each refusal is a status line
// (signal and the console's diagnostic stream); tokens and the join code are
// never in one.
//
// Runs on the UI thread.
class LanServer : public QObject, private buzz::FactListener {
  Q_OBJECT
 public:
  using Clock = std::function<std::int64_t()>;  // microseconds, monotonic

  // facts, sink and out are not owned and must outlive the server. clock
  // defaults to the steady clock the console's own clock reads.
  LanServer(buzz::GameFacts& facts, PressSink& sink, std::ostream& out, Clock clock = {},
            QObject* parent = nullptr);
  ~LanServer() override;

  // Listens; false with a reason in error when the port cannot be had.
  bool start(const LanSettings& settings, QString* error = nullptr);
  // Tells every connection it stopped, closes them and the port.
  void stop();
  bool running() const;
  quint16 port() const;
  const LanSettings& settings() const { return settings_; }

  // Six digits, from the system's cryptographic source, fixed for this game.
  const QString& joinCode() const { return joinCode_; }
  int phoneCount() const;
  int boardCount() const;
  int connectionCount() const { return static_cast<int>(clients_.size()); }
  // The last board frame's lag, from the fact to the board's "seen"; -1 before one.
  double lastBoardLagMs() const { return boardLagMs_; }
  double maxBoardLagMs() const { return boardLagMaxMs_; }
  // Presses taken from phones, and how many of them got their result.
  std::uint64_t pressesTaken() const { return pressesTaken_; }
  std::uint64_t resultsSent() const { return resultsSent_; }
  std::uint64_t resultsQueued() const { return resultsQueued_; }
  // Serves "/results.json" from route (not owned, outlives the server); null: 404.
  void setResultsRoute(const ResultsRoute* route) { resultsRoute_ = route; }

 signals:
  void statusLine(const QString& line);
  void connectionsChanged();

 private:
  struct Player {
    int row = -1;
    std::uint32_t lastSeq = 0;
    PhoneId current = 0;                   // its connection now, 0 when none
    std::vector<QJsonObject> undelivered;  // results that found it gone
  };
  struct PressTag {
    QString token;
    std::uint32_t seq = 0;
  };
  struct HttpPending {
    QPointer<QTcpSocket> socket;
    std::int64_t deadlineUs = 0;
  };

  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

  void onNewTcpConnection();
  void onHttpReadable(QTcpSocket* socket);
  void respond(QTcpSocket* socket, int status, const QByteArray& reason,
               const QByteArray& contentType, const QByteArray& body, bool head);
  void dropHttp(QTcpSocket* socket);
  void closeHttp(QTcpSocket* socket);
  void forgetHttp(QTcpSocket* socket);
  void onNewWebSocket();
  void onText(LanClient& c, const QString& text);
  void onGone(PhoneId id);
  void reap();

  void handleJoin(LanClient& c, const ClientMessage& m);
  void handleResume(LanClient& c, const ClientMessage& m);
  void handlePress(LanClient& c, const ClientMessage& m);
  void handlePong(LanClient& c, const ClientMessage& m);
  void handleSeen(LanClient& c, const ClientMessage& m);
  void bindPhone(LanClient& c, const QString& token, Player& player);
  void reject(LanClient& c, const QString& code, const QString& text, int closeCode);

  void tick();
  void deliverResults();
  void sendPings(std::int64_t now);
  void sendBoards();
  void sendPhases();
  void sendTeams();
  QJsonObject phaseFor(int row) const;
  QJsonObject teamsMessage(const char* type) const;
  void status(const QString& line);
  LanClient* client(PhoneId id);
  std::int64_t now() const { return clock_(); }

  buzz::GameFacts& facts_;
  PressSink& sink_;
  std::ostream& out_;
  Clock clock_;
  PressResults results_;
  LanSettings settings_;
  QString joinCode_;
  QTcpServer* tcp_ = nullptr;
  QWebSocketServer* ws_ = nullptr;
  QTimer* tick_ = nullptr;
  std::vector<HttpPending> http_;
  std::vector<QPointer<QTcpSocket>> upgrading_;  // handed to ws_, handshake not done
  std::map<PhoneId, std::unique_ptr<LanClient>> clients_;
  std::map<QString, Player> players_;  // by token
  std::map<std::uint64_t, PressTag> tags_;
  JoinFailures failures_;
  PhoneId nextId_ = 1;
  std::uint64_t nextTag_ = 1;
  bool boardDirty_ = true;
  bool phasesDirty_ = false;
  bool teamsDirty_ = false;
  bool burstDue_ = false;
  bool reapQueued_ = false;
  qint64 boardFrame_ = 0;
  bool factPending_ = false;  // a fact came since the last board frame
  std::int64_t lastFactUs_ = 0;
  std::map<qint64, std::int64_t> boardFactUs_;  // frame -> when its fact came
  double boardLagMs_ = -1;
  double boardLagMaxMs_ = -1;
  std::uint64_t pressesTaken_ = 0;
  std::uint64_t resultsSent_ = 0;
  std::uint64_t resultsQueued_ = 0;
  const ResultsRoute* resultsRoute_ = nullptr;
  RateLimiter statusLines_{20, 5};
  std::uint64_t statusSkipped_ = 0;
};

}  // namespace buzznet
