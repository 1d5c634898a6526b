#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "HttpRequest.h"
#include "HttpRoute.h"
#include "JoinFailures.h"
#include "NatsBridge.h"
#include "PeerLabels.h"
#include "RelayMetrics.h"
#include "RelayPeer.h"
#include "RelayRoutes.h"
#include "Room.h"

class QJsonObject;
class QTcpSocket;
class QTimer;
class QWebSocketServer;

namespace buzznet {
class HttpGate;
}

namespace buzzrelay {

struct RelaySettings {
  QHostAddress address = QHostAddress::LocalHost;
  quint16 port = 0;  // 0: any free port (tests)
  // The names the relay answers to in Host (lowercase, no port); empty: the
  // address it listens on, and localhost when that is loopback.
  QList<QByteArray> hosts;
  // TLS: the port speaks only TLS with this certificate and key.
  bool secure = false;
  QSslConfiguration tls;
  std::int64_t graceMs = 120'000;  // a room without its console, kept for its return
  int maxRooms = 1000;
  int roomsPerAddress = 4;  // live rooms opened from one address
  int maxPeersPerRoom = 128;
  int maxConnections = 4096;           // WebSockets at once, consoles and peers
  int maxConnectionsPerAddress = 512;  // of them from one address (IPv6: one /64)
  int maxPendingHttp = 64;
  int headTimeoutMs = 5000;
  std::int64_t consoleHelloMs = 10'000;  // for a console's first frame
  qint64 maxUnsentBytes = qint64{1} << 20;
  qint64 maxConsoleUnsentBytes = qint64{16} << 20;
  // Replicas: a NATS server's URL (nats://host:4222), empty for one relay
  // alone; the lease a room's owner renews, in milliseconds: how long a room
  // outlives a replica that died. Every replica must give the same (the
  // first to make the bucket sets it).
  QString natsUrl;
  std::int64_t leaseMs = 15'000;
};

// The relay that carries online play (doc/relay-protocol.md): consoles dial
// out to it over one WebSocket each (/console) and get a room; phones,
// boards and remotes open the relay's pages and its /ws with the room's code
// in the address, and each of their connections reaches the room's console
// as envelopes on its link, and the console's answers come back the same
// way. The relay judges nothing of the game: the console stays the only
// judge; it routes, bounds and forgets.
//
// Rooms live in memory while their console is connected and a grace period
// after; the relay keeps no names, scores or logs of games, and its log
// lines hold no code, secret or address. Every byte from outside is hostile:
// heads bounded (HttpGate), Host and Origin checked (RelayRoutes), frames
// bounded in size (GuardedSocket) and rate, joins to unknown rooms counted
// per address (JoinFailures), new peers per room limited, rooms per address
// and in all bounded, an impostor console (wrong secret) refused.
//
// Runs on the thread of its event loop.
class RelayServer : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<std::int64_t()>;  // microseconds, monotonic

  // log is not owned and must outlive the server. clock defaults to the
  // steady clock.
  explicit RelayServer(std::ostream& log, Clock clock = {}, QObject* parent = nullptr);
  ~RelayServer() override;

  // Listens; false with Qt's reason in error when the port cannot be had.
  bool start(const RelaySettings& settings, QString* error = nullptr);
  // Closes every connection and the port; every room is gone.
  void stop();
  quint16 port() const;
  RelayMetrics::Now holding() const;
  const RelayMetrics& metrics() const { return metrics_; }

 private:
  buzznet::HttpRoute route(const buzznet::HttpRequest& request, buzznet::HttpRequest::State state);
  void upgrade(QTcpSocket* socket);
  void onNewWebSocket();
  void onText(std::uint64_t id, const QString& text);
  void onBinary(std::uint64_t id);
  void onGone(std::uint64_t id);
  void reap();
  void tick();
  void frameRefused(QTcpSocket* tcp, qint64 bytes);

  void joinRoom(RelayPeer& peer, const QString& code);
  void onPeerText(RelayPeer& peer, const QString& text);
  void onConsoleText(RelayPeer& link, const QString& text);
  void createRoom(RelayPeer& link, const QString& lang);
  void reclaimRoom(RelayPeer& link, const QString& code, const QByteArray& secret);
  // A wrong secret or an unknown room, alike.
  void refuseReclaim(RelayPeer& link);
  void endRoom(Room& room, RelayPeer& link);
  void announce(Room& room, RelayPeer& peer);
  // The room's console is gone: its peers are told and held.
  void consoleAway(Room& room);
  void dropConsole(RelayPeer& link, const QString& code, const QString& text, int closeCode);
  void failPeer(RelayPeer& peer, const QString& code, int closeCode, const QString& text = {});
  // Takes peer out of its room, telling the console why if it knew the peer.
  void leaveRoom(RelayPeer& peer, const QString& why);
  bool sendToConsole(Room& room, const QString& text);
  // Erases room, giving its lease up.
  void forgetRoom(const QString& code);

  // Replicas (--nats): a peer here whose room another replica owns, and the
  // owner's side of a peer on another replica.
  struct Remote {
    QString replica;           // where the peer's connection is
    std::uint64_t theirs = 0;  // its id there
    QString room;
    QString label;
    bool announced = false;
  };
  void onReplicaMessage(const QByteArray& data);
  NatsBridge::Lease leaseOf(const Room& room) const;
  // --nats: a reclaim of a room this replica does not hold; takes it over
  // when the record's check matches the secret.
  void takeOver(RelayPeer& link, const QString& code, const QByteArray& secret);
  // The room is another replica's now: its console link is replaced, its
  // peers here go on to the new owner, those elsewhere are told to.
  void loseRoom(const QString& room, const QString& newOwner);
  // Checks the owners of rooms whose peers here another replica serves:
  // held while the owner lapsed, sent on to a new one, gone with the record.
  void checkOwners();
  // A peer here is (again) the owner's: it opens there as new.
  void routeTo(RelayPeer& peer, const QString& owner);
  void holdPeer(RelayPeer& peer);
  void onNatsBack();
  void remoteOpened(const QJsonObject& m);
  void toReplica(const QString& replica, QJsonObject message);
  void toRemote(const Remote& r, QJsonObject message);
  void announceRemote(Room& room, std::uint64_t id);
  void dropRemote(std::uint64_t id);
  Remote* remote(std::uint64_t id);

  RelayPeer* peer(std::uint64_t id);
  Room* room(const QString& code);
  void log(const std::string& line);
  std::int64_t now() const { return clock_(); }

  std::ostream& log_;
  Clock clock_;
  RelaySettings settings_;
  std::optional<RelayRoutes> routes_;
  buzznet::HttpGate* gate_ = nullptr;
  QWebSocketServer* ws_ = nullptr;
  QTimer* tick_ = nullptr;
  std::vector<QPointer<QTcpSocket>> upgrading_;
  std::map<std::uint64_t, std::unique_ptr<RelayPeer>> peers_;
  std::map<QString, std::unique_ptr<Room>> rooms_;
  buzznet::JoinFailures failures_;
  PeerLabels labels_;
  RelayMetrics metrics_;
  std::unique_ptr<NatsBridge> nats_;
  std::map<std::uint64_t, Remote> remotes_;                               // owner: by its own id
  std::map<std::pair<QString, std::uint64_t>, std::uint64_t> remoteIds_;  // (replica, theirs)
  std::uint64_t nextId_ = 1;
  std::uint64_t nextRoom_ = 1;
  bool reapQueued_ = false;
  std::int64_t ownersCheckedUs_ = 0;
  std::int64_t natsBackUs_ = 0;  // when NATS came back: owners write their records anew
};

}  // namespace buzzrelay
