#pragma once

#include <QHostAddress>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "BoardFeed.h"
#include "FrameReader.h"
#include "LanClient.h"
#include "PingScheduler.h"
#include "PlayerRegistry.h"
#include "PressResults.h"
#include "PressSink.h"
#include "RateLimiter.h"
#include "RemoteDesk.h"
#include "ResultsRoute.h"
#include "engine/FactListener.h"

class QTcpSocket;
class QTimer;
class QWebSocketServer;

namespace buzznet {
class HttpGate;
}

namespace buzz {
class FactStream;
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

// The console's LAN server: the embedded player, board and remote pages over
// HTTP (HttpGate), and one WebSocket per phone, board or quiz master's remote
// on the same port (doc/lan-protocol.md); who may play is PlayerRegistry's.
//
// It reads the game only through its facts and hands presses only to the
// sink: nothing a phone sends can change a score, a name or the log. Only a
// remote that gave the remote's code works the console, through the desk. Every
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

  // The steady clock in microseconds: for a server beside a console on a fake clock.
  static std::int64_t steadyMicros();

  // facts, sink and out are not owned and must outlive the server. clock
  // defaults to steadyMicros; attachLan gives it the console's.
  LanServer(buzz::FactStream& facts, PressSink& sink, std::ostream& out, Clock clock = {},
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
  const QString& joinCode() const { return registry_.joinCode(); }
  // The quiz master's remote (/host): eight digits of the same source, never
  // the join code; shown only on the console.
  const QString& hostCode() const { return registry_.hostCode(); }
  // What a remote may do to the game; null (the default): no remote gets in.
  // Not owned; must outlive the server or be reset to null first.
  void setDesk(HostDesk* desk);
  int phoneCount() const;
  // The phones' sink's PressSink::farHoldMs: how long presses now wait for
  // phones far away, ms; empty while they are all near.
  std::optional<int> farHoldMs() const { return sink_.farHoldMs(); }
  int boardCount() const;
  int remoteCount() const;
  int connectionCount() const { return static_cast<int>(clients_.size()); }
  // The last board frame's lag, from the fact to the board's "seen"; -1 before one.
  double lastBoardLagMs() const { return boards_.lastLagMs(); }
  double maxBoardLagMs() const { return boards_.maxLagMs(); }
  // Presses taken from phones, and how many of them got their result.
  std::uint64_t pressesTaken() const { return pressesTaken_; }
  std::uint64_t resultsSent() const { return resultsSent_; }
  std::uint64_t resultsQueued() const { return resultsQueued_; }
  // Serves "/results.json" from route (not owned, outlives the server); null: 404.
  void setResultsRoute(const ResultsRoute* route);

 signals:
  void statusLine(const QString& line);
  void connectionsChanged();

 private:
  struct PressTag {
    QString token;
    std::uint32_t seq = 0;
  };
  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

  void upgrade(QTcpSocket* socket);
  void onNewWebSocket();
  void onText(LanClient& c, const QString& text);
  void onGone(PhoneId id);
  void reap();

  void handleJoin(LanClient& c, const ClientMessage& m);
  void handleResume(LanClient& c, const ClientMessage& m);
  void handlePress(LanClient& c, const ClientMessage& m);
  void handleHost(LanClient& c, const ClientMessage& m);
  void bindPhone(LanClient& c, const QString& token, PlayerRegistry::Player& player);
  // Closes c with bad-frame if its socket refused a frame over the limit.
  void refuseLargeFrame(LanClient& c);
  // Tells c why it is refused; false for None.
  bool refused(LanClient& c, PlayerRegistry::Refusal why);
  void reject(LanClient& c, const QString& code, const QString& text, int closeCode);

  void tick();
  void deliverResults();
  void sendPhases();
  void sendTeams();
  QJsonObject phaseFor(int row) const;
  QJsonObject teamsMessage(const char* type) const;
  void status(const QString& line);
  LanClient* client(PhoneId id);
  std::int64_t now() const { return clock_(); }

  buzz::FactStream& facts_;
  PressSink& sink_;
  std::ostream& out_;
  Clock clock_;
  PressResults results_;
  LanSettings settings_;
  PlayerRegistry registry_;
  HttpGate* gate_ = nullptr;
  QWebSocketServer* ws_ = nullptr;
  QTimer* tick_ = nullptr;
  std::vector<QPointer<QTcpSocket>> upgrading_;  // handed to ws_, handshake not done
  std::map<PhoneId, std::unique_ptr<LanClient>> clients_;
  std::map<std::uint64_t, PressTag> tags_;
  PhoneId nextId_ = 1;
  std::uint64_t nextTag_ = 1;
  bool phasesDirty_ = false;
  bool teamsDirty_ = false;
  PingScheduler pings_;
  BoardFeed boards_;
  RemoteDesk desks_;
  bool reapQueued_ = false;
  std::uint64_t pressesTaken_ = 0;
  std::uint64_t resultsSent_ = 0;
  std::uint64_t resultsQueued_ = 0;
  RateLimiter statusLines_{20, 5};
  std::uint64_t statusSkipped_ = 0;
};

}  // namespace buzznet
