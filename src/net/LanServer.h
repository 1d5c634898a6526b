#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "BoardFeed.h"
#include "ClientSession.h"
#include "ConnectionBook.h"
#include "FrameReader.h"
#include "LanSettings.h"
#include "PackMediaRoute.h"
#include "PeerListener.h"
#include "PhoneSessions.h"
#include "PingScheduler.h"
#include "PlayerRegistry.h"
#include "PressSink.h"
#include "RemoteDesk.h"
#include "ResultsRoute.h"
#include "engine/FactListener.h"

class QTimer;

namespace buzznet {
class LanListener;
}

namespace buzz {
class FactStream;
}

namespace buzznet {

// The console's LAN server: the embedded player, board and remote pages over
// HTTP, and one connection per phone, board or quiz master's remote
// (doc/lan-protocol.md): on the LAN a WebSocket on the same port
// (LanListener), from any other listener a PeerConnection of its own. Who
// may play is PlayerRegistry's.
//
// It puts the jobs together and hands each message to its own: the
// connections (ConnectionBook), the phones (PhoneSessions), their clocks'
// pings (PingScheduler), the hall's boards (BoardFeed) and the remotes
// (RemoteDesk); the remote's code is checked here. One 10 ms tick drives them.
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

  // Listens on the LAN; false with a reason in error when the port cannot be had.
  bool start(const LanSettings& settings, QString* error = nullptr);
  // Also serves the connections listener hands out, on start's settings (or
  // the defaults), whether the LAN's port is open or not. Not owned: it must
  // outlive the server, or be let go of with unserve() or stop() first.
  void serve(PeerListener& listener);
  // The settings served on before start (the pages' language, the bound on
  // connections); start's own replace them. Ignored while the LAN's port is open.
  void configure(const LanSettings& settings);
  void unserve(PeerListener& listener);
  // Tells every connection it stopped, closes them and the port, and lets go
  // of every listener.
  void stop();
  // The LAN's port is open.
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
  int phoneCount() const { return book_.count(ClientRole::Phone); }
  // The phones' sink's PressSink::farHoldMs: how long presses now wait for
  // phones far away, ms; empty while they are all near.
  std::optional<int> farHoldMs() const { return sink_.farHoldMs(); }
  int boardCount() const { return book_.count(ClientRole::Board); }
  int remoteCount() const { return book_.count(ClientRole::Host); }
  // Every connection held, closing ones too.
  int connectionCount() const { return book_.size(); }
  // The last board frame's lag, from the fact to the board's "seen"; -1 before one.
  double lastBoardLagMs() const { return boards_.lastLagMs(); }
  double maxBoardLagMs() const { return boards_.maxLagMs(); }
  // Presses taken from phones, and how many of them got their result.
  std::uint64_t pressesTaken() const { return sessions_.pressesTaken(); }
  std::uint64_t resultsSent() const { return sessions_.resultsSent(); }
  std::uint64_t resultsQueued() const { return sessions_.resultsQueued(); }
  // Serves "/results.json" from route (not owned, outlives the server); null: 404.
  void setResultsRoute(const ResultsRoute* route);
  // Serves the pictures of the question the hall sees, "/pack/media/..."
  // (PackMediaRoute.h), from route (not owned, outlives the server); null: 404.
  void setPackMediaRoute(const PackMediaRoute* route);

 signals:
  void statusLine(const QString& line);
  void connectionsChanged();

 private:
  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

  // Begins following the game (facts, the tick) if it did not yet.
  void begin();
  // A message read from c, to the job it belongs to.
  void route(ClientSession& c, const ClientMessage& m);
  void admitHost(ClientSession& c, const ClientMessage& m);
  void tick();
  void status(const QString& line) { book_.status(line); }
  std::int64_t now() const { return clock_(); }

  buzz::FactStream& facts_;
  PressSink& sink_;
  Clock clock_;
  LanSettings settings_;
  PlayerRegistry registry_;
  LanListener* lan_ = nullptr;
  std::vector<PeerListener*> listeners_;  // served besides the LAN's
  bool active_ = false;                   // following the game
  QTimer* tick_ = nullptr;
  PingScheduler pings_;
  BoardFeed boards_;
  RemoteDesk desks_;
  ConnectionBook book_;
  PhoneSessions sessions_;
};

}  // namespace buzznet
