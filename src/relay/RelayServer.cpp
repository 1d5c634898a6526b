/*
 * Relays WebSocket text between a game console and the peers in its room, on one process or on
 * several replicas joined through NATS. A connection passes the HTTP gate, is upgraded and becomes
 * an entry in peers_; from there a console creates or reclaims a room and a peer joins one by its
 * code. A peer whose room lives on another replica talks to that room's owner in JSON messages,
 * and the owner keeps a Remote for it under an id of its own. Entries of peers_ are erased by the
 * queued reap(), so handlers may send and close while looping over the map. tick() drives the time
 * limits and lease renewals, and start() must succeed before connections are handled.
 */
#include "RelayServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <chrono>
#include <ostream>

#include "ConsoleEnvelope.h"
#include "FrameReader.h"
#include "GuardedSocket.h"
#include "HttpGate.h"
#include "RelayTlsServer.h"
#include "RelayWords.h"
#include "RoomKeys.h"

namespace buzzrelay {

namespace {

// Times inside the server are microseconds while the settings are milliseconds, hence the factors
// of 1000 where the two meet.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kCloseGraceUs = 2 * kSecond;  // for the peer to answer a close
// Pings go out at a third of the silence limit, so at least two fall within any silence long
// enough to cut a console, and one lost pong does not cost it the link.
constexpr std::int64_t kConsolePingUs = 10 * kSecond;
constexpr std::int64_t kConsoleSilentUs = 30 * kSecond;

// Close codes of RFC 6455.
constexpr int kCloseNormal = 1000;
constexpr int kCloseGoingAway = 1001;
constexpr int kCloseUnsupported = 1003;
constexpr int kClosePolicy = 1008;
constexpr int kCloseTooLarge = 1009;
constexpr int kCloseTryAgain = 1013;

// A monotonic clock, so a change of the system's wall time neither expires rooms early nor keeps
// dead links alive.
std::int64_t steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whom the per-address bounds count: an IPv4 address, or an IPv6 address's
// /64, which one subscriber usually holds whole.
std::string addressKey(const QHostAddress& address) {
  // toIPv4Address also succeeds for an IPv4-mapped IPv6 address, so a client gets the same key
  // whether it arrived on a v4 or a dual-stack socket.
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  if (v4) return QHostAddress(ip4).toString().toStdString();
  Q_IPV6ADDR ip6 = address.toIPv6Address();
  // Bytes 8 to 15 are the interface half. With them zeroed, two hosts of one /64 give the same
  // string and share their limits.
  for (int i = 8; i < 16; ++i) ip6[i] = 0;
  return QHostAddress(ip6).toString().toStdString() + "/64";
}

// A record's owner that has not renewed it for a lease is taken for dead; the
// record outlives it by the owner's grace period, for a reclaim elsewhere.
bool lapsed(const NatsBridge::Lease& l, std::int64_t leaseMs) {
  // With a lease of 10,000 ms and a grace of 60,000 ms, a record last renewed 15,000 ms ago is
  // lapsed but can still be reclaimed.
  return l.renewedMs > leaseMs;
}
// Continuing that example, the record expires once its age passes 70,000 ms. The grace comes from
// the record itself, so a replica with other settings still honours the owner's.
bool expired(const NatsBridge::Lease& l, std::int64_t leaseMs) {
  return l.renewedMs > leaseMs + l.graceMs;
}

using Refusal = RelayMetrics::Refusal;
using Drop = RelayMetrics::Drop;

}  // namespace

// An empty clock falls back to the steady one; any other clock replaces time for the whole server,
// since the gate reads it through now() too. Nothing listens or ticks until start().
RelayServer::RelayServer(std::ostream& log, Clock clock, QObject* parent)
    : QObject(parent), log_(log), clock_(clock ? std::move(clock) : Clock(steadyMicros)) {
  // The gate's own lines name addresses: the relay counts refusals instead.
  gate_ = new buzznet::HttpGate([this] { return now(); }, [](const QString&) {},
                                [this](QTcpSocket* socket) { upgrade(socket); }, this);
  gate_->setRouter([this](const buzznet::HttpRequest& req, buzznet::HttpRequest::State st) {
    return route(req, st);
  });
  // The 100 ms interval is the resolution of the limits checked in tick(): each may be overrun by
  // about that much.
  tick_ = new QTimer(this);
  tick_->setInterval(100);
  connect(tick_, &QTimer::timeout, this, &RelayServer::tick);
}

RelayServer::~RelayServer() {
  stop();
}

// A second call while listening succeeds and ignores its settings. Listening comes after the
// routes and NATS are ready, so the first request already finds both. error may be null.
bool RelayServer::start(const RelaySettings& settings, QString* error) {
  if (gate_->listening()) return true;
  settings_ = settings;
  QList<QByteArray> hosts = settings.hosts;
  // Without configured names the relay answers to the address it is bound to, and also to
  // localhost when that address is loopback.
  if (hosts.isEmpty()) {
    hosts.append(settings.address.toString().toLower().toLatin1());
    if (settings.address.isLoopback()) hosts.append("localhost");
  }
  // RelayRoutes lowercases the name in a request and then compares exactly, so an upper-case
  // letter left here would make that host unreachable.
  for (QByteArray& h : hosts) h = h.toLower();
  routes_.emplace(hosts, settings.secure);
  if (settings.secure) {
    // Copied into the factory, which the gate keeps after this call and its settings argument are
    // gone.
    const QSslConfiguration tls = settings.tls;
    gate_->setServerFactory([tls](QObject* parent) { return new RelayTlsServer(tls, parent); });
  } else {
    // Clears the TLS factory that an earlier start() may have set, so a restart without TLS does
    // not keep using it.
    gate_->setServerFactory({});
  }
  QString why;
  if (!settings.natsUrl.isEmpty()) {
    // A fresh random id at each start: a restarted process is a new owner to the others and does
    // not take the records of its former run for its own.
    const QByteArray replica = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    nats_ = std::make_unique<NatsBridge>(QString::fromLatin1(replica), settings.leaseMs,
                                         settings.graceMs);
    if (!nats_->open(settings.natsUrl, &why)) {
      nats_.reset();
      if (error != nullptr) *error = why;
      return false;
    }
    connect(nats_.get(), &NatsBridge::message, this, &RelayServer::onReplicaMessage);
    connect(nats_.get(), &NatsBridge::reconnected, this, &RelayServer::onNatsBack);
  }
  if (!gate_->listen(settings.address, settings.port, settings.maxPendingHttp,
                     settings.headTimeoutMs, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  // This server never listens itself. It is handed connected sockets by upgrade(), and TLS, when
  // used, is the business of the gate's server factory, which is why its own mode is NonSecure.
  ws_ = new QWebSocketServer(QStringLiteral("buzzpanel-relay"), QWebSocketServer::NonSecureMode,
                             this);
  ws_->setHandshakeTimeout(5000);
  connect(ws_, &QWebSocketServer::newConnection, this, &RelayServer::onNewWebSocket);
  tick_->start();
  log("listening" + std::string(settings.secure ? " with TLS" : " without TLS"));
  return true;
}

// Does nothing unless listening, so the destructor may call it after an explicit stop or a start
// that failed.
void RelayServer::stop() {
  if (!gate_->listening()) return;
  tick_->stop();
  // The peers are moved out first: a signal raised while closing then finds peers_ empty and
  // touches no room.
  std::map<std::uint64_t, std::unique_ptr<RelayPeer>> closing;
  closing.swap(peers_);
  for (auto& [id, p] : closing) {
    if (QWebSocket* s = p->socket()) {
      // Disconnected before the close, as close() can report the end from inside the call and lead
      // back into onGone().
      s->disconnect(this);
      s->close(static_cast<QWebSocketProtocol::CloseCode>(kCloseGoingAway), "stopped");
      s->deleteLater();
    }
  }
  // The records stay: each room's console may take it over on another replica.
  rooms_.clear();
  // Remote entries go without a message to their replicas. Those peers are held there once the
  // record lapses, until a new owner appears or the record expires.
  remotes_.clear();
  remoteIds_.clear();
  nats_.reset();
  upgrading_.clear();
  gate_->close();
  ws_->close();
  // The accepted sockets were given this server as parent in onNewWebSocket, so deleting ws_ does
  // not delete them ahead of their deleteLater().
  delete ws_;
  ws_ = nullptr;
  log("stopped");
}

quint16 RelayServer::port() const {
  return gate_->port();
}

// Counted afresh for each /metrics request. Peers of other replicas are not included, even when
// their room is here, because they are not in peers_.
RelayMetrics::Now RelayServer::holding() const {
  RelayMetrics::Now n;
  n.rooms = static_cast<int>(rooms_.size());
  for (const auto& [code, r] : rooms_) n.roomsWaiting += r->console == 0 ? 1 : 0;
  for (const auto& [id, p] : peers_) {
    // A Closing connection still counts, since it holds its socket until the other side answers or
    // tick() cuts it. A Gone one just waits to be erased.
    if (p->state() == RelayPeer::State::Gone) continue;
    (p->kind() == RelayPeer::Kind::Console ? n.consoles : n.peers) += 1;
  }
  return n;
}

// Flushed line by line, so the last events are not lost in a buffer if the process dies. Rooms are
// named in these lines by serial number, not by the code that lets people in.
void RelayServer::log(const std::string& line) {
  log_ << "buzzpanel-relay: " << line << '\n';
  log_.flush();
}

// Finds connections that are still Open. Closing and Gone ones look absent, which lets callers go
// through stale ids without a state test; code that must reach those, such as the cut in tick(),
// searches peers_ itself.
RelayPeer* RelayServer::peer(std::uint64_t id) {
  const auto it = peers_.find(id);
  return it == peers_.end() || !it->second->open() ? nullptr : it->second.get();
}

// The pointer is good until the room is erased by forgetRoom(), loseRoom() or stop(), so callers
// that may get there must not use it afterwards.
Room* RelayServer::room(const QString& code) {
  const auto it = rooms_.find(code);
  return it == rooms_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// HTTP

buzznet::HttpRoute RelayServer::route(const buzznet::HttpRequest& req,
                                      buzznet::HttpRequest::State st) {
  using buzznet::HttpRoute;
  // The decision is made by RelayRoutes; what follows counts its refusals and fills in the two
  // pages that need the server's state.
  HttpRoute r = routes_->route(req, st);
  switch (r.refusal) {
    case HttpRoute::Refusal::BadRequest:
      metrics_.refuse(Refusal::BadRequest);
      break;
    case HttpRoute::Refusal::ForeignHost:
      metrics_.refuse(Refusal::ForeignHost);
      break;
    case HttpRoute::Refusal::ForeignOrigin:
      metrics_.refuse(Refusal::ForeignOrigin);
      break;
    case HttpRoute::Refusal::None:
      break;
  }
  // The relay's own pages come after this test, so a health probe or a scraper has to send a Host
  // the relay answers to, like anyone else.
  if (r.action != HttpRoute::Action::Serve) return r;
  if (r.path == "/healthz") return HttpRoute::answer(200, "OK", "ok\n", r.head);
  if (r.path == "/metrics") {
    HttpRoute m = HttpRoute::answer(200, "OK", "", r.head);
    m.contentType = "text/plain; version=0.0.4; charset=utf-8";
    m.body = metrics_.text(holding());
    return m;
  }
  return r;
}

// ---------------------------------------------------------------------------
// WebSockets

void RelayServer::upgrade(QTcpSocket* socket) {
  // The head is peeked, not read: QWebSocketServer has to find the whole request still in the
  // socket to do its handshake.
  buzznet::HttpRequest req;
  req.parse(socket->peek(buzznet::HttpRequest::kMaxHead + 1));
  const bool console = req.path() == RelayRoutes::kConsolePath;
  // Handshakes that failed or timed out leave entries here that onNewWebSocket will not collect,
  // so the dead ones are dropped at each new upgrade.
  std::erase_if(upgrading_, [](const QPointer<QTcpSocket>& t) {
    return t == nullptr || t->state() != QAbstractSocket::ConnectedState;
  });
  // Remembered because a QWebSocket does not give out the connection under it, and RelayPeer needs
  // that connection for its close.
  upgrading_.push_back(socket);
  // The size limit has to be in place before the handshake, since frames can follow the request at
  // once. It depends on the path, as a console's envelope may be larger than a peer's frame.
  if (auto* guarded = dynamic_cast<buzznet::GuardedStream*>(socket)) {
    guarded->upgrading(console ? ConsoleEnvelope::kMaxFrameBytes
                               : buzznet::FrameReader::kMaxFrameBytes);
    // A QPointer, because the callback is stored in the socket's guard and must notice when the
    // socket has been destroyed.
    QPointer<QTcpSocket> tcp(socket);
    guarded->onRefused = [this, tcp](qint64 bytes) {
      if (tcp != nullptr) frameRefused(tcp, bytes);
    };
  }
  ws_->handleConnection(socket);
}

void RelayServer::onNewWebSocket() {
  while (QWebSocket* s = ws_->nextPendingConnection()) {
    // Takes the socket from ws_, which would otherwise delete it along with itself.
    s->setParent(this);
    const bool console = s->requestUrl().path() == QLatin1String(RelayRoutes::kConsolePath);
    // Larger frames never reach Qt (the guard refuses them first, with the
    // relay's error); Qt's own bound stays, should one get past.
    const qint64 bound = console ? 2 * ConsoleEnvelope::kMaxFrameBytes : 64 * 1024;
    s->setMaxAllowedIncomingMessageSize(bound);
    s->setMaxAllowedIncomingFrameSize(bound);
    // Matched on remote address and port, which together identify one live connection to this
    // port. If nothing matches, tcp stays null and closeWith falls back to QWebSocket::close.
    QTcpSocket* tcp = nullptr;
    for (auto it = upgrading_.begin(); it != upgrading_.end(); ++it) {
      if (*it != nullptr && (*it)->peerPort() == s->peerPort() &&
          (*it)->peerAddress() == s->peerAddress()) {
        tcp = *it;
        upgrading_.erase(it);
        break;
      }
    }
    // Local peers and the Remotes of other replicas draw ids from the same counter, so a peer id
    // sent by a console can mean just one of them.
    const std::uint64_t id = nextId_++;
    const auto kind = console ? RelayPeer::Kind::Console : RelayPeer::Kind::Peer;
    auto made = std::make_unique<RelayPeer>(
        id, kind, s, tcp, now(),
        console ? settings_.maxConsoleUnsentBytes : settings_.maxUnsentBytes);
    RelayPeer& p = *made;
    const std::string address = addressKey(s->peerAddress());
    // The new connection is not in peers_ yet. With a limit of 100, the hundredth finds 99 and is
    // accepted, the next finds 100 and is refused. Closing connections count too.
    int fromAddress = 0;
    for (const auto& [other, c] : peers_)
      fromAddress += addressKey(c->address()) == address ? 1 : 0;
    const bool full = static_cast<int>(peers_.size()) >= settings_.maxConnections ||
                      fromAddress >= settings_.maxConnectionsPerAddress;
    // Registered even when it will be refused: the close takes time, and tick() and reap() need
    // the entry to finish it. It also has to be there before the first signal looks it up.
    peers_[id] = std::move(made);
    metrics_.connection();
    // The handlers capture the id instead of a pointer, so a signal arriving after the entry was
    // erased simply finds nothing.
    connect(s, &QWebSocket::textMessageReceived, this,
            [this, id](const QString& text) { onText(id, text); });
    connect(s, &QWebSocket::binaryMessageReceived, this,
            [this, id](const QByteArray&) { onBinary(id); });
    // A pong is proof of life equal to a frame, which keeps an idle console from being cut as
    // silent.
    connect(s, &QWebSocket::pong, this, [this, id] {
      if (RelayPeer* c = peer(id)) c->lastHeardUs = now();
    });
    connect(s, &QWebSocket::disconnected, this, [this, id] { onGone(id); });
    if (full) {
      metrics_.refuse(Refusal::Full);
      p.fail(QStringLiteral("busy"), RelayWords::text("busy", p.lang), kClosePolicy, now());
      continue;
    }
    // A console joins nothing here. It has settings_.consoleHelloMs to send a create or a reclaim
    // before tick() closes it.
    if (!console) {
      joinRoom(p, QUrlQuery(s->requestUrl()).queryItemValue(QStringLiteral("room")));
    }
    // A frame over the limit may have come right behind the request.
    if (const auto* guarded = dynamic_cast<const buzznet::GuardedStream*>(tcp)) {
      // When the guard refused that frame there was no peer to blame yet, so the refusal is
      // replayed now. If the peer has already been failed, frameRefused skips it because it is no
      // longer open.
      if (guarded->refusedBytes() >= 0) frameRefused(tcp, guarded->refusedBytes());
    }
  }
}

// Answers a frame the guard stopped before Qt read it. The failing calls inside the loop change
// states and queue a reap but erase nothing from peers_, so the iteration stays valid.
void RelayServer::frameRefused(QTcpSocket* tcp, qint64 bytes) {
  for (auto& [id, p] : peers_) {
    if (p->tcp() != tcp || !p->open()) continue;
    metrics_.drop(Drop::TooLarge);
    const buzznet::ClientMessage m = buzznet::FrameReader::tooLarge(bytes);
    if (p->kind() == RelayPeer::Kind::Console) {
      dropConsole(*p, m.error, m.text, kCloseTooLarge);
    } else {
      failPeer(*p, m.error, kCloseTooLarge, m.text);
    }
    return;
  }
  // Not a connection yet: onNewWebSocket refuses it.
}

void RelayServer::onGone(std::uint64_t id) {
  // Often called from inside a send or a close, within a loop over peers_.
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  // Marking is enough to stop further sends. The entry itself stays until the event loop runs
  // reap(), so references held by callers up the stack remain good.
  it->second->markGone();
  // One queued reap handles all connections that end before it runs. The flag is lowered before
  // reap() starts, so an end reported during it queues another.
  if (reapQueued_) return;
  reapQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        reapQueued_ = false;
        reap();
      },
      Qt::QueuedConnection);
}

// Works in two passes. The Gone entries are moved out of the map first; their rooms are then
// updated, which may send to other connections and mark more of them Gone for the next reap.
void RelayServer::reap() {
  std::vector<std::unique_ptr<RelayPeer>> gone;
  for (auto it = peers_.begin(); it != peers_.end();) {
    if (it->second->state() == RelayPeer::State::Gone) {
      gone.push_back(std::move(it->second));
      it = peers_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& p : gone) {
    if (p->kind() == RelayPeer::Kind::Console) {
      // The room may meanwhile belong to a newer link that reclaimed it. Without comparing ids,
      // the death of the old link would send the new one away.
      if (Room* r = room(p->room); r != nullptr && r->console == p->id()) consoleAway(*r);
    } else {
      // A peer that already left has an empty room and owner, so this does nothing and the console
      // is not told twice.
      leaveRoom(*p, QStringLiteral("left"));
    }
    if (QWebSocket* s = p->socket()) {
      // Disconnected first, so that abort() does not report the end of an entry that is no longer
      // in the map.
      s->disconnect(this);
      s->abort();  // a peer that stopped reading is still connected
      s->deleteLater();
    }
  }
}

// The protocol is text only, so a binary frame ends the connection. Consoles are told in English,
// peers in their room's language.
void RelayServer::onBinary(std::uint64_t id) {
  RelayPeer* p = peer(id);
  if (p == nullptr) return;
  metrics_.drop(Drop::Binary);
  if (p->kind() == RelayPeer::Kind::Console) {
    dropConsole(*p, QStringLiteral("bad-frame"), RelayWords::text("binary", "en"),
                kCloseUnsupported);
  } else {
    failPeer(*p, QStringLiteral("bad-frame"), kCloseUnsupported,
             RelayWords::text("binary", p->lang));
  }
}

void RelayServer::onText(std::uint64_t id, const QString& text) {
  RelayPeer* p = peer(id);
  if (p == nullptr) return;
  // Set before the rate check, so a console that floods is cut for flooding and not mistaken for a
  // silent one.
  p->lastHeardUs = now();
  // The allowance was chosen by kind in RelayPeer's constructor: 40 for a peer and 8000 for a
  // console, whose single link carries the frames of its whole room.
  if (!p->frames.allow(now())) {
    metrics_.drop(Drop::Flood);
    if (p->kind() == RelayPeer::Kind::Console) {
      dropConsole(*p, QStringLiteral("flood"), RelayWords::text("flood", "en"), kClosePolicy);
    } else {
      failPeer(*p, QStringLiteral("flood"), kClosePolicy);
    }
    return;
  }
  if (p->kind() == RelayPeer::Kind::Console) {
    onConsoleText(*p, text);
  } else {
    onPeerText(*p, text);
  }
}

// ---------------------------------------------------------------------------
// Peers

void RelayServer::joinRoom(RelayPeer& p, const QString& code) {
  // The block is tested before the code is looked at, so a blocked address learns nothing about
  // whether a room exists.
  const std::string address = addressKey(p.address());
  if (failures_.blocked(address, now())) {
    metrics_.refuse(Refusal::TooManyAttempts);
    failPeer(p, QStringLiteral("too-many-attempts"), kClosePolicy);
    return;
  }
  // A malformed code is never looked up, here or in NATS, and ends up as a bad-room failure
  // counted against the address.
  Room* r = RoomKeys::wellFormedCode(code) ? room(code) : nullptr;
  if (r == nullptr && nats_ != nullptr && RoomKeys::wellFormedCode(code)) {
    // Another replica's room: its owner judges the limits and tells the console.
    NatsBridge::Lease l;
    const NatsBridge::Found found = nats_->find(code, &l);
    // Say the lease is 10 s and the grace 60 s. A record renewed 4 s ago leads to routeTo, one
    // renewed 15 s ago to holdPeer, and one renewed 80 s ago to bad-room below. A silent store
    // also holds the peer, as a wrong refusal would count against its address.
    const bool theirs = found == NatsBridge::Found::Yes && l.owner != nats_->replica() &&
                        !expired(l, nats_->leaseMs());
    if (theirs || found == NatsBridge::Found::Unknown) {
      // A code in p.room with no Room of that code here marks a peer of another replica.
      // checkOwners and onNatsBack find such peers by it.
      p.room = code;
      if (!l.lang.isEmpty()) p.lang = l.lang;
      if (theirs && !lapsed(l, nats_->leaseMs())) {
        routeTo(p, l.owner);
      } else {
        // Its owner is dead or NATS does not answer: held until it is known.
        p.owner = l.owner;
        holdPeer(p);
      }
      return;
    }
  }
  if (r == nullptr) {
    failures_.failed(address, now());
    metrics_.refuse(Refusal::BadRoom);
    failPeer(p, QStringLiteral("bad-room"), kClosePolicy);
    return;
  }
  // Set before the checks below so that their refusals are already in the room's language.
  p.lang = r->lang();
  // A limit per room on top of the one per address: it also slows joins with the right code spread
  // over many addresses.
  if (!r->joins.allow(now())) {
    metrics_.refuse(Refusal::TooManyAttempts);
    failPeer(p, QStringLiteral("too-many-attempts"), kClosePolicy);
    return;
  }
  // r->peers holds the ids of local peers and Remotes alike, so the limit covers the room across
  // all replicas.
  if (static_cast<int>(r->peers.size()) >= settings_.maxPeersPerRoom) {
    metrics_.refuse(Refusal::Full);
    failPeer(p, QStringLiteral("full"), kClosePolicy);
    return;
  }
  // Joined before it is announced: if the announcement cuts a console that does not read,
  // consoleAway goes through r->peers and this peer gets the message too.
  p.room = r->code();
  r->peers.insert(p.id());
  if (r->console != 0) {
    announce(*r, p);
  } else {
    // Held until the console is back: the page says why it hears nothing.
    p.sendText(ConsoleEnvelope::error(QStringLiteral("console-away"),
                                      RelayWords::text("console-away", p.lang)));
  }
}

void RelayServer::announce(Room& r, RelayPeer& p) {
  // Announcing twice is harmless; the console hears of a peer once per link.
  if (p.announced || !p.open()) return;
  // Raised before sending, because a failed send runs consoleAway, which lowers it again. Raised
  // afterwards, it would claim that a console which is gone knows this peer.
  p.announced = true;
  sendToConsole(r, ConsoleEnvelope::opened(p.id(), QString::fromLatin1(RelayRoutes::kPeerPath),
                                           labels_.label(addressKey(p.address()))));
}

void RelayServer::onPeerText(RelayPeer& p, const QString& text) {
  // A held peer may still carry its old owner's name, so this test has to come before the
  // forwarding below.
  if (p.held) {
    metrics_.drop(Drop::ConsoleAway);
    return;
  }
  if (!p.owner.isEmpty()) {
    // The owner applies the rest of the checks in onReplicaMessage, as it alone knows whether the
    // console is there.
    toReplica(p.owner, QJsonObject{{"t", "text"},
                                   {"room", p.room},
                                   {"peer", static_cast<qint64>(p.id())},
                                   {"text", text}});
    return;
  }
  Room* r = room(p.room);
  if (r == nullptr) return;
  // An unannounced id would mean nothing to the console, so such text is dropped and counted, not
  // queued.
  if (r->console == 0 || !p.announced) {
    metrics_.drop(Drop::ConsoleAway);
    return;
  }
  sendToConsole(*r, ConsoleEnvelope::text(p.id(), text));
}

// Returns false when there is no console or its link was cut by this very call. In the second case
// r.console is 0 on return, which the loops that announce several peers test for.
bool RelayServer::sendToConsole(Room& r, const QString& text) {
  RelayPeer* link = peer(r.console);
  if (link == nullptr) return false;
  if (link->sendText(text)) {
    metrics_.toConsole();
    return true;
  }
  // A console that does not read loses its link; the room waits for it.
  metrics_.drop(Drop::Unread);
  log("room " + std::to_string(r.serial()) + ": console does not read, link cut");
  // The room is set waiting at once, without leaving it to the reap, so that callers see the
  // change immediately. The reap then finds another console id in the room and does nothing more.
  consoleAway(r);
  onGone(link->id());
  return false;
}

// The error goes out before the peer leaves the room, while its language and owner are still set.
// An empty text means the relay's own words for the code.
void RelayServer::failPeer(RelayPeer& p, const QString& code, int closeCode, const QString& text) {
  p.fail(code, text.isEmpty() ? RelayWords::text(code, p.lang) : text, closeCode, now());
  leaveRoom(p, code);
}

void RelayServer::leaveRoom(RelayPeer& p, const QString& why) {
  // The room is on another replica, so its owner tells the console. Clearing the owner and room
  // makes a second call, for instance from reap(), do nothing.
  if (!p.owner.isEmpty()) {
    toReplica(p.owner, QJsonObject{{"t", "closed"},
                                   {"room", p.room},
                                   {"peer", static_cast<qint64>(p.id())},
                                   {"why", why}});
    p.owner.clear();
    p.room.clear();
    return;
  }
  Room* r = room(p.room);
  p.room.clear();
  if (r == nullptr) return;
  // Removed before the console is told: should that send cut the link, consoleAway no longer
  // counts this peer among the members.
  r->peers.erase(p.id());
  if (p.announced) {
    p.announced = false;
    sendToConsole(*r, ConsoleEnvelope::closed(p.id(), why));
  }
}

// ---------------------------------------------------------------------------
// Consoles

void RelayServer::onConsoleText(RelayPeer& link, const QString& text) {
  // The reader is told whether this link already has a room, since what a console may send depends
  // on it.
  const ConsoleMessage m = ConsoleEnvelope::read(text, !link.room.isEmpty());
  using Kind = ConsoleMessage::Kind;
  switch (m.kind) {
    case Kind::Create:
      return createRoom(link, m.lang);
    case Kind::Reclaim:
      return reclaimRoom(link, m.room, m.secret);
    case Kind::Send: {
      Room* r = room(link.room);
      // The room comparison keeps a console to its own room: an id belonging to another one falls
      // through and is ignored below.
      if (Remote* far = remote(m.peer); far != nullptr && r != nullptr && far->room == r->code()) {
        toRemote(*far, QJsonObject{{"t", "send"}, {"text", m.text}});
        metrics_.toPeer();
        return;
      }
      RelayPeer* target = peer(m.peer);
      // A peer of another room, or one that just left, gets nothing.
      if (r == nullptr || target == nullptr || target->kind() != RelayPeer::Kind::Peer ||
          target->room != r->code())
        return;
      if (target->sendText(m.text)) {
        // A peer that has left too much unread turns Gone inside sendText. The console hears of it
        // as closed with the reason "unread", and the entry is reaped later.
        metrics_.toPeer();
      } else if (target->state() == RelayPeer::State::Gone) {
        metrics_.drop(Drop::Unread);
        leaveRoom(*target, QStringLiteral("unread"));
        onGone(target->id());
      }
      return;
    }
    case Kind::Close: {
      Room* r = room(link.room);
      if (Remote* far = remote(m.peer); far != nullptr && r != nullptr && far->room == r->code()) {
        // Sent before dropRemote, which erases the entry that far points to.
        toRemote(*far, QJsonObject{{"t", "close"}, {"code", m.closeCode}, {"reason", m.reason}});
        dropRemote(m.peer);
        return;
      }
      RelayPeer* target = peer(m.peer);
      if (r == nullptr || target == nullptr || target->kind() != RelayPeer::Kind::Peer ||
          target->room != r->code())
        return;
      target->closeWith(m.closeCode, m.reason, now());
      // The console asked: it is not told the peer closed.
      target->announced = false;
      leaveRoom(*target, m.reason);
      return;
    }
    case Kind::End:
      if (Room* r = room(link.room)) endRoom(*r, link);
      return;
    case Kind::Refused:
      break;
  }
  // Reached by a refused message alone, as the other cases return. The link is cut but its room
  // stays, so the console can come back with a reclaim.
  metrics_.drop(Drop::BadFrame);
  dropConsole(link, QStringLiteral("bad-frame"), m.error, kClosePolicy);
}

// Refusals are checked from the cheapest to the dearest: the total of rooms, the rooms of this
// address, and only then the code, which with NATS needs a claim in the shared store.
void RelayServer::createRoom(RelayPeer& link, const QString& lang) {
  const std::string address = addressKey(link.address());
  if (static_cast<int>(rooms_.size()) >= settings_.maxRooms) {
    metrics_.refuse(Refusal::Full);
    link.fail(QStringLiteral("busy"), RelayWords::text("busy", "en"), kClosePolicy, now());
    return;
  }
  int owned = 0;
  for (const auto& [code, r] : rooms_) owned += r->owner() == address ? 1 : 0;
  if (owned >= settings_.roomsPerAddress) {
    metrics_.refuse(Refusal::TooManyRooms);
    link.fail(QStringLiteral("too-many-rooms"),
              QStringLiteral("this address holds its most rooms already"), kClosePolicy, now());
    return;
  }
  const QByteArray secret = RoomKeys::newSecret();
  NatsBridge::Lease record;
  // The shared record carries a check derived from the secret and not the secret itself; takeOver
  // compares the checks.
  record.check = RoomKeys::check(secret);
  record.lang = lang;
  record.graceMs = settings_.graceMs;
  QString code = RoomKeys::newCode();
  std::uint64_t lease = 0;
  // Tries codes until one is free here and, with NATS, claimed there. claim() gives 0 when the
  // code was not had, so lease stays 0 and another code is drawn.
  for (int tries = 0; tries < 8; ++tries) {
    if (rooms_.count(code) == 0) {
      // With replicas, the code is this replica's once its lease is had.
      if (nats_ == nullptr || (lease = nats_->claim(code, record)) != 0) break;
    }
    code = RoomKeys::newCode();
  }
  // The last code drawn in the loop was never tested. Without NATS it is tested here and used if
  // free; with NATS a lease of 0 shows that no claim succeeded.
  if (rooms_.count(code) != 0 || (nats_ != nullptr && lease == 0)) {
    metrics_.refuse(Refusal::Full);
    link.fail(QStringLiteral("busy"), RelayWords::text("busy", "en"), kClosePolicy, now());
    return;
  }
  auto made = std::make_unique<Room>(code, secret, lang, address, nextRoom_++);
  // The Room lives on the heap, so this reference stays good when its owner is moved into the map.
  Room& r = *made;
  r.lease = lease;
  // The claim counts as a renewal, so the first real one is due a third of a lease from now.
  r.renewedUs = now();
  rooms_[code] = std::move(made);
  r.console = link.id();
  link.room = code;
  link.lang = lang;
  metrics_.roomOpened();
  // The console gets the secret here and must keep it: a reclaim needs it, and the reclaimed
  // answer does not repeat it.
  link.sendText(
      ConsoleEnvelope::room(code, r.secret(), settings_.graceMs, settings_.maxPeersPerRoom));
  log("room " + std::to_string(r.serial()) + " opened (" + std::to_string(rooms_.size()) +
      " rooms)");
}

void RelayServer::reclaimRoom(RelayPeer& link, const QString& code, const QByteArray& secret) {
  const std::string address = link.address().toString().toStdString();
  if (failures_.blocked(address, now())) {
    metrics_.refuse(Refusal::TooManyAttempts);
    link.fail(QStringLiteral("too-many-attempts"), QStringLiteral("too many failed attempts"),
              kClosePolicy, now());
    return;
  }
  Room* r = RoomKeys::wellFormedCode(code) ? room(code) : nullptr;
  if (r == nullptr && nats_ != nullptr && RoomKeys::wellFormedCode(code))
    return takeOver(link, code, secret);
  // The same comparison whether the room exists or not.
  static const QByteArray kNone(2 * RoomKeys::kSecretBytes, '-');
  const bool same = RoomKeys::sameSecret(r != nullptr ? r->secret() : kNone, secret);
  if (r == nullptr || !same) return refuseReclaim(link);
  if (RelayPeer* old = peer(r->console); old != nullptr && old != &link) {
    // A link the relay still believes in, and the console is already back.
    old->room.clear();
    old->fail(QStringLiteral("replaced"), QStringLiteral("the room was taken over"), kClosePolicy,
              now());
  }
  // From here the old link's end is harmless, as reap() compares its id with r->console.
  r->console = link.id();
  r->awaySinceUs = 0;
  link.room = r->code();
  link.lang = r->lang();
  // Sent before the announcements, so the console knows which room it is in when its peers start
  // to appear.
  link.sendText(ConsoleEnvelope::reclaimed(r->code()));
  log("room " + std::to_string(r->serial()) + ": console back");
  // Every peer it held, as new to this link; announce may cut the link.
  const std::set<std::uint64_t> held = r->peers;
  for (const std::uint64_t id : held) {
    if (RelayPeer* p = peer(id)) {
      // announce() skips a peer already announced, so the flag from the previous link is lowered
      // first.
      p->announced = false;
      announce(*r, *p);
    } else if (Remote* far = remote(id)) {
      far->announced = false;
      announceRemote(*r, id);
    }
    // The new link was cut during an announcement. The remaining peers stay unannounced until the
    // next reclaim.
    if (r->console == 0) return;
  }
}

// An unknown room and a wrong secret get the same answer, so it does not reveal which codes exist.
// takeOver uses it for the same reason.
void RelayServer::refuseReclaim(RelayPeer& link) {
  failures_.failed(link.address().toString().toStdString(), now());
  metrics_.refuse(Refusal::BadSecret);
  log("a console was refused a room");
  link.fail(QStringLiteral("refused"), QStringLiteral("no such room, or not its secret"),
            kClosePolicy, now());
}

void RelayServer::endRoom(Room& r, RelayPeer& link) {
  // A copy, because dropRemote erases from r.peers during the loop.
  const std::set<std::uint64_t> members = r.peers;
  for (const std::uint64_t id : members) {
    if (RelayPeer* p = peer(id)) {
      // Cleared before the close, so the later reap finds no room to leave and sends no closed
      // message.
      p->room.clear();
      p->announced = false;
      p->closeWith(kCloseGoingAway, QStringLiteral("stopped"), now());
    } else if (Remote* far = remote(id)) {
      toRemote(*far, QJsonObject{{"t", "close"}, {"code", kCloseGoingAway}, {"reason", "stopped"}});
      dropRemote(id);
    }
  }
  log("room " + std::to_string(r.serial()) + " ended by its console");
  link.room.clear();
  link.closeWith(kCloseNormal, QStringLiteral("end"), now());
  // Comes last, since it destroys r. It also releases the record, so the room cannot be reclaimed
  // on another replica.
  forgetRoom(r.code());
}

void RelayServer::consoleAway(Room& r) {
  // Several paths can report the same loss. Returning here keeps the first time of absence, so the
  // grace period does not start over.
  if (r.console == 0) return;
  r.console = 0;
  r.awaySinceUs = now();
  log("room " + std::to_string(r.serial()) + ": console away");
  const QString away = ConsoleEnvelope::error(QStringLiteral("console-away"),
                                              RelayWords::text("console-away", r.lang()));
  for (const std::uint64_t id : r.peers) {
    if (RelayPeer* p = peer(id)) {
      // Lowered for each member so that its text is dropped meanwhile and the next console link is
      // told of it anew.
      p->announced = false;
      p->sendText(away);
    } else if (Remote* far = remote(id)) {
      far->announced = false;
      toRemote(*far, QJsonObject{{"t", "away"}});
    }
  }
}

void RelayServer::dropConsole(RelayPeer& link, const QString& code, const QString& text,
                              int closeCode) {
  // Ends the link but not the room: the console may reconnect and reclaim it within the grace
  // period.
  link.fail(code, text, closeCode, now());
  if (Room* r = room(link.room); r != nullptr && r->console == link.id()) consoleAway(*r);
}

// ---------------------------------------------------------------------------
// Time

void RelayServer::tick() {
  // One reading of the clock serves the whole pass. Ids are gathered first and looked up again
  // when acted on, because an earlier step may already have closed one of them.
  const std::int64_t t = now();
  gate_->expire(t);
  std::vector<std::uint64_t> cut;
  std::vector<std::uint64_t> silent;
  std::vector<std::uint64_t> late;
  for (auto& [id, p] : peers_) {
    // The other side had two seconds to answer the close; after that the connection is aborted
    // below.
    if (p->state() == RelayPeer::State::Closing && t - p->closingSinceUs() > kCloseGraceUs)
      cut.push_back(id);
    if (!p->open() || p->kind() != RelayPeer::Kind::Console) continue;
    // A console without a room has not created or reclaimed one. With consoleHelloMs at 5000 the
    // limit is 5,000,000 microseconds after it opened.
    if (p->room.isEmpty() && t - p->openedUs() > settings_.consoleHelloMs * 1000) {
      late.push_back(id);
    } else if (!p->room.isEmpty()) {
      if (t - p->lastHeardUs > kConsoleSilentUs) {
        silent.push_back(id);
      } else if (t - p->lastPingUs > kConsolePingUs && p->socket() != nullptr) {
        p->lastPingUs = t;
        p->socket()->ping();
      }
    }
  }
  for (const std::uint64_t id : late) {
    if (RelayPeer* p = peer(id)) {
      metrics_.refuse(Refusal::Timeout);
      p->fail(QStringLiteral("timeout"), QStringLiteral("no create or reclaim"), kCloseGoingAway,
              t);
    }
  }
  for (const std::uint64_t id : silent) {
    if (RelayPeer* p = peer(id)) {
      // Before the abort, which can report the end from inside the call: the room is then already
      // waiting and its peers have been told.
      if (Room* r = room(p->room); r != nullptr && r->console == id) consoleAway(*r);
      p->abort();
      onGone(id);
    }
  }
  for (const std::uint64_t id : cut) {
    // Searched directly, as peer() hides connections that are Closing, which is what these are.
    const auto it = peers_.find(id);
    if (it == peers_.end()) continue;
    it->second->abort();
    onGone(id);
  }
  // Rooms whose console did not come back in time.
  std::vector<QString> expired;
  for (const auto& [code, r] : rooms_) {
    // With graceMs at 120,000, a room goes once its console has been away for more than
    // 120,000,000 microseconds. The codes are collected because forgetRoom erases from rooms_.
    if (r->console == 0 && t - r->awaySinceUs > settings_.graceMs * 1000) expired.push_back(code);
  }
  for (const QString& code : expired) {
    Room* r = room(code);
    if (r == nullptr) continue;
    const std::set<std::uint64_t> members = r->peers;
    for (const std::uint64_t id : members) {
      if (RelayPeer* p = peer(id)) {
        // The room is cleared before failing, so the reap that follows has nothing to leave.
        p->room.clear();
        p->fail(QStringLiteral("room-gone"), RelayWords::text("room-gone", r->lang()),
                kCloseGoingAway, t);
      } else if (Remote* far = remote(id)) {
        toRemote(*far,
                 QJsonObject{{"t", "fail"}, {"code", "room-gone"}, {"close", kCloseGoingAway}});
        dropRemote(id);
      }
    }
    log("room " + std::to_string(r->serial()) + " gone: its console did not return");
    forgetRoom(code);
  }
  // Leases: renewed at a third of their life. One that NATS lost is taken
  // again; one another replica holds went with the console that took it.
  if (nats_ != nullptr) {
    // With a lease of 15,000 ms this is 5,000,000 microseconds. An owner that misses one renewal
    // can still make the next before others see its record as lapsed.
    const std::int64_t every = nats_->leaseMs() * 1000 / 3;
    std::vector<std::pair<QString, QString>> lost;  // room, its new owner
    for (auto& [code, r] : rooms_) {
      if (t - r->renewedUs < every) continue;
      // Set before the outcome is known, so a store that fails is asked again at the next third
      // and not on each tick.
      r->renewedUs = t;
      // Conditional on the revision last written: 0 means the record was not renewed, and the
      // lookup that follows finds out why.
      if (const std::uint64_t rev = nats_->renew(code, leaseOf(*r), r->lease); rev != 0) {
        r->lease = rev;
        continue;
      }
      NatsBridge::Lease l;
      switch (nats_->find(code, &l)) {
        case NatsBridge::Found::Unknown:  // tried again at the next third
          break;
        case NatsBridge::Found::No:
          r->lease = nats_->claim(code, leaseOf(*r));
          break;
        case NatsBridge::Found::Yes:
          if (l.owner == nats_->replica()) {
            // The record is still this replica's, only at another revision than remembered, so it
            // is renewed from the one just read.
            r->lease = nats_->renew(code, leaseOf(*r), l.revision);
          } else {
            // Put off until the loop is over, as loseRoom erases from rooms_.
            lost.emplace_back(code, l.owner);
          }
          break;
      }
    }
    for (const auto& [code, owner] : lost) loseRoom(code, owner);
    if (t - ownersCheckedUs_ >= every) {
      ownersCheckedUs_ = t;
      checkOwners();
    }
  }
}

}  // namespace buzzrelay

namespace buzzrelay {

// ---------------------------------------------------------------------------
// Replicas

void RelayServer::forgetRoom(const QString& code) {
  // Gives the code up everywhere, so it suits a room that has ended or run out. A room that moved
  // goes through loseRoom, which leaves the record alone.
  if (nats_ != nullptr) nats_->release(code);
  const QString key = code;  // code may be the room's own, erased here
  rooms_.erase(key);
}

// The counterpart of peer() for peers connected to another replica. The pointer must not be used
// after dropRemote or stop().
RelayServer::Remote* RelayServer::remote(std::uint64_t id) {
  const auto it = remotes_.find(id);
  return it == remotes_.end() ? nullptr : &it->second;
}

void RelayServer::toReplica(const QString& replica, QJsonObject message) {
  if (nats_ == nullptr) return;
  // The receiver relies on this name: it finds an owner's Remote by sender and id, and lets a peer
  // hear its current owner alone.
  message.insert("from", nats_->replica());
  nats_->publish(replica, QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void RelayServer::toRemote(const Remote& r, QJsonObject message) {
  // Translates this replica's id back into the one the peer has where it is connected. Callers
  // therefore leave "peer" out of their messages.
  message.insert("peer", static_cast<qint64>(r.theirs));
  // The peer's replica says the relay's own words in the room's language.
  if (const Room* room = this->room(r.room)) message.insert("lang", room->lang());
  toReplica(r.replica, std::move(message));
}

void RelayServer::announceRemote(Room& r, std::uint64_t id) {
  Remote* far = remote(id);
  if (far == nullptr || far->announced) return;
  // Raised before sending for the same reason as in announce(): a failed send lowers it again.
  far->announced = true;
  sendToConsole(
      r, ConsoleEnvelope::opened(id, QString::fromLatin1(RelayRoutes::kPeerPath), far->label));
}

// Removes the Remote from its room and both indexes without telling anyone; callers that owe a
// message send it first. remoteIds_ goes before remotes_, since its key is read from that entry.
void RelayServer::dropRemote(std::uint64_t id) {
  const auto it = remotes_.find(id);
  if (it == remotes_.end()) return;
  if (Room* r = room(it->second.room)) r->peers.erase(id);
  remoteIds_.erase({it->second.replica, it->second.theirs});
  remotes_.erase(it);
}

// The owner's side of routeTo: a peer on another replica asks to join. The limits are those of
// joinRoom, except that failed codes are not counted against an address, which is not known here.
void RelayServer::remoteOpened(const QJsonObject& m) {
  const QString from = m.value("from").toString();
  const auto theirs = static_cast<std::uint64_t>(m.value("peer").toInteger());
  // Answers through toReplica directly, because no Remote exists yet for toRemote to address.
  const auto refuse = [&](const char* code, int closeCode) {
    toReplica(from, QJsonObject{{"t", "fail"},
                                {"peer", static_cast<qint64>(theirs)},
                                {"code", code},
                                {"close", closeCode}});
  };
  if (const auto known = remoteIds_.find({from, theirs}); known != remoteIds_.end()) {
    // Its replica lost track of it (a gap in NATS, its owner taken for dead): new again.
    const std::uint64_t old = known->second;
    // Read before dropRemote erases the entry. The console is told the old id closed only if it
    // had heard of it.
    const bool tell = remotes_[old].announced;
    Room* was = room(remotes_[old].room);
    dropRemote(old);
    if (was != nullptr && tell) sendToConsole(*was, ConsoleEnvelope::closed(old, "left"));
  }
  Room* r = room(m.value("room").toString());
  if (r == nullptr) return refuse("bad-room", kClosePolicy);
  if (!r->joins.allow(now())) {
    metrics_.refuse(Refusal::TooManyAttempts);
    return refuse("too-many-attempts", kClosePolicy);
  }
  if (static_cast<int>(r->peers.size()) >= settings_.maxPeersPerRoom) {
    metrics_.refuse(Refusal::Full);
    return refuse("full", kClosePolicy);
  }
  // Ids are unique within one replica. Peer 12 of one and peer 12 of another may become 40 and 41
  // here, and the console sees just those.
  const std::uint64_t id = nextId_++;
  remotes_[id] = Remote{from, theirs, r->code(), m.value("label").toString().left(16), false};
  remoteIds_[{from, theirs}] = id;
  r->peers.insert(id);
  // Confirms the open, so the other replica's checkOwners stops repeating it. It goes out even
  // when the console is away.
  toRemote(remotes_[id], QJsonObject{{"t", "opened"}});
  if (r->console != 0) {
    announceRemote(*r, id);
  } else {
    toRemote(remotes_[id], QJsonObject{{"t", "away"}});
  }
}

void RelayServer::onReplicaMessage(const QByteArray& data) {
  // Data that is not a JSON object gives an empty one, whose type matches none of the branches
  // below.
  const QJsonObject m = QJsonDocument::fromJson(data).object();
  const QString t = m.value("t").toString();
  const QString from = m.value("from").toString();
  const auto id = static_cast<std::uint64_t>(m.value("peer").toInteger());
  // To the owner: a peer on another replica opened, spoke, or left.
  if (t == "open") return remoteOpened(m);
  if (t == "taken") {
    // Its console took the room over elsewhere; the record says where.
    const QString code = m.value("room").toString();
    NatsBridge::Lease l;
    // The message is taken as a hint and checked against the record: the room is given up only if
    // the store names another owner.
    if (room(code) != nullptr && nats_->find(code, &l) == NatsBridge::Found::Yes &&
        l.owner != nats_->replica())
      loseRoom(code, l.owner);
    return;
  }
  if (t == "text" || t == "closed") {
    // Text from a pair that never opened here, or was dropped since, goes nowhere.
    const auto it = remoteIds_.find({from, id});
    if (it == remoteIds_.end()) return;
    const std::uint64_t mine = it->second;
    Remote& far = remotes_[mine];
    Room* r = room(far.room);
    if (t == "closed") {
      // Saved because far refers to the entry that dropRemote erases next.
      const bool tell = far.announced;
      dropRemote(mine);
      if (r != nullptr && tell)
        sendToConsole(*r, ConsoleEnvelope::closed(mine, m.value("why").toString()));
      return;
    }
    if (r == nullptr || r->console == 0 || !far.announced) {
      metrics_.drop(Drop::ConsoleAway);
      return;
    }
    sendToConsole(*r, ConsoleEnvelope::text(mine, m.value("text").toString()));
    return;
  }
  // To a peer's replica: what its room's owner says to it.
  RelayPeer* p = peer(id);
  // After a takeover the peer has a new owner, and late messages from the former one are ignored
  // here.
  if (p == nullptr || p->owner != from) return;
  if (m.value("lang").toString() == "en") p->lang = QStringLiteral("en");
  if (t == "send") {
    if (p->sendText(m.value("text").toString())) {
      metrics_.toPeer();
    } else if (p->state() == RelayPeer::State::Gone) {
      metrics_.drop(Drop::Unread);
      leaveRoom(*p, QStringLiteral("unread"));
      onGone(p->id());
    }
  } else if (t == "opened") {
    // Tells checkOwners that the open arrived and need not be sent again.
    p->opened = true;
  } else if (t == "moved") {
    const QString owner = m.value("owner").toString();
    // If this replica is the new owner, takeOver adopts the peers itself, so no open is sent.
    if (!owner.isEmpty() && owner != nats_->replica()) routeTo(*p, owner);
  } else if (t == "away") {
    p->sendText(ConsoleEnvelope::error(QStringLiteral("console-away"),
                                       RelayWords::text("console-away", p->lang)));
  } else if (t == "close" || t == "fail") {
    // The two messages use "code" differently: in a close it is the number, in a fail it is the
    // error's name and the number is under "close".
    const int code = m.value(t == "close" ? "code" : "close").toInt();
    // The owner has already dropped this peer, so clearing the names keeps leaveRoom from
    // reporting it back when the connection is reaped.
    p->owner.clear();
    p->room.clear();
    // A number that may not appear in a close frame, including the 0 read from a missing field,
    // ends the connection without one.
    if (!ConsoleEnvelope::sendableCloseCode(code)) return p->abort();
    if (t == "close") {
      p->closeWith(code, m.value("reason").toString().left(123), now());
    } else {
      const QString error = m.value("code").toString();
      p->fail(error, RelayWords::text(error, p->lang), code, now());
    }
  }
}

}  // namespace buzzrelay

namespace buzzrelay {

// ---------------------------------------------------------------------------
// Takeover

NatsBridge::Lease RelayServer::leaseOf(const Room& r) const {
  // Built from the room each time it is written, so a record the store lost can be claimed again
  // with the same content.
  NatsBridge::Lease l;
  l.check = RoomKeys::check(r.secret());
  l.lang = r.lang();
  l.graceMs = settings_.graceMs;
  return l;
}

// Moves a room here when its console reconnects to this replica. What the console proves is
// knowledge of the secret; the old owner need not be dead or agree.
void RelayServer::takeOver(RelayPeer& link, const QString& code, const QByteArray& secret) {
  NatsBridge::Lease l;
  const NatsBridge::Found found = nats_->find(code, &l);
  if (found == NatsBridge::Found::Unknown) {
    // Not counted as a failed attempt, since the secret may well be right. The close code invites
    // the console to try again.
    link.fail(QStringLiteral("busy"), QStringLiteral("the rooms' store does not answer"),
              kCloseTryAgain, now());
    return;
  }
  // The same comparison whether the record exists or not.
  static const QByteArray kNone(RoomKeys::check({}).size(), '-');
  const bool same = RoomKeys::sameSecret(found == NatsBridge::Found::Yes ? l.check : kNone,
                                         RoomKeys::check(secret));
  // An expired record is refused even with the right secret, as if the room had run out here.
  if (found == NatsBridge::Found::No || !same || expired(l, nats_->leaseMs()))
    return refuseReclaim(link);
  if (static_cast<int>(rooms_.size()) >= settings_.maxRooms) {
    metrics_.refuse(Refusal::Full);
    link.fail(QStringLiteral("busy"), RelayWords::text("busy", "en"), kClosePolicy, now());
    return;
  }
  const QString lang = l.lang == QLatin1String("en") ? l.lang : QStringLiteral("ru");
  auto made = std::make_unique<Room>(code, secret, lang, addressKey(link.address()), nextRoom_++);
  // Compare and set on the revision read: of two replicas taking one room,
  // one wins. An owner that renewed meanwhile is overtaken on the next try.
  const QString before = l.owner;
  std::uint64_t rev = 0;
  // Say revision 7 was read and the owner renewed to 8 meanwhile. The write on 7 gives 0, the
  // lookup finds 8 with the same owner, and the second try writes on 8. A different owner ends the
  // loop, as another replica has won.
  for (int tries = 0; tries < 3 && rev == 0; ++tries) {
    rev = nats_->renew(code, leaseOf(*made), l.revision);
    NatsBridge::Lease again;
    if (rev != 0 || nats_->find(code, &again) != NatsBridge::Found::Yes || again.owner != before)
      break;
    l.revision = again.revision;
  }
  if (rev == 0) {
    link.fail(QStringLiteral("busy"), QStringLiteral("the room was taken at the same moment"),
              kCloseTryAgain, now());
    return;
  }
  Room& r = *made;
  r.lease = rev;
  r.renewedUs = now();
  rooms_[code] = std::move(made);
  r.console = link.id();
  link.room = code;
  link.lang = lang;
  link.sendText(ConsoleEnvelope::reclaimed(code));
  log("room " + std::to_string(r.serial()) + ": taken over from another replica, console back");
  metrics_.roomMovedIn();
  // Spares the old owner from finding out at its next failed renewal. A record may also name this
  // replica, which then has nothing to tell itself.
  if (!before.isEmpty() && before != nats_->replica())
    toReplica(before, QJsonObject{{"t", "taken"}, {"room", code}});
  // Its peers here, that reached it through the old owner, are now its own.
  std::vector<std::uint64_t> here;
  for (const auto& [id, p] : peers_) {
    // Includes held peers and those routed to the old owner, as both carry the code in room. Ids
    // are collected before any of them is changed.
    if (p->open() && p->kind() == RelayPeer::Kind::Peer && p->room == code) here.push_back(id);
  }
  for (const std::uint64_t id : here) {
    RelayPeer* p = peer(id);
    if (p == nullptr) continue;
    // The peer becomes local: with no owner its text goes straight to this Room, and with held
    // lowered it is no longer dropped.
    p->owner.clear();
    p->held = false;
    p->announced = false;
    r.peers.insert(id);
    announce(r, *p);
    if (r.console == 0) return;  // announce may cut the link
  }
}

// The counterpart of takeOver on the replica that had the room. Its console link is closed, and
// its peers stay connected but are routed to the new owner.
void RelayServer::loseRoom(const QString& room, const QString& newOwner) {
  const QString code = room;  // room may be the Room's own, erased here
  Room* r = this->room(code);
  if (r == nullptr) return;
  log("room " + std::to_string(r->serial()) + ": taken over by another replica");
  metrics_.roomMovedOut();
  if (RelayPeer* link = peer(r->console)) {
    // Cleared first, so the end of this link does not touch a room of the same code that may
    // return here later.
    link->room.clear();
    link->fail(QStringLiteral("replaced"), QStringLiteral("the room was taken over"), kClosePolicy,
               now());
  }
  std::vector<std::uint64_t> here;
  const std::set<std::uint64_t> members = r->peers;
  for (const std::uint64_t id : members) {
    if (peer(id) != nullptr) {
      here.push_back(id);
    } else if (Remote* far = remote(id)) {
      // Peers of other replicas are told where to go and open there themselves.
      toRemote(*far, QJsonObject{{"t", "moved"}, {"owner", newOwner}});
      dropRemote(id);
    }
  }
  rooms_.erase(code);  // not forgetRoom: the record is the new owner's
  for (const std::uint64_t id : here) {
    if (RelayPeer* p = peer(id)) {
      p->announced = false;
      p->room = code;
      // Done after the Room is erased, so the peer is now one of another replica's room, and the
      // new owner announces it to the console.
      routeTo(*p, newOwner);
    }
  }
}

// Sends the open that remoteOpened answers on the owner's side. p.room must be set before. Until
// "opened" comes back, checkOwners repeats the open after a third of a lease.
void RelayServer::routeTo(RelayPeer& p, const QString& owner) {
  p.owner = owner;
  p.held = false;
  p.opened = false;
  p.openSentUs = now();
  toReplica(owner, QJsonObject{{"t", "open"},
                               {"room", p.room},
                               {"peer", static_cast<qint64>(p.id())},
                               {"label", labels_.label(addressKey(p.address()))}});
}

void RelayServer::holdPeer(RelayPeer& p) {
  // checkOwners may come here at each check; returning early means the page gets the console-away
  // message once.
  if (p.held) return;
  p.held = true;
  p.announced = false;
  p.sendText(ConsoleEnvelope::error(QStringLiteral("console-away"),
                                    RelayWords::text("console-away", p.lang)));
}

void RelayServer::checkOwners() {
  // A set, so that the store is asked once per room however many peers wait for it.
  std::set<QString> codes;
  for (const auto& [id, p] : peers_) {
    if (p->open() && p->kind() == RelayPeer::Kind::Peer && !p->room.isEmpty() &&
        room(p->room) == nullptr)
      codes.insert(p->room);
  }
  for (const QString& code : codes) {
    NatsBridge::Lease l;
    const NatsBridge::Found found = nats_->find(code, &l);
    // A store that does not answer proves nothing, so the peers are left as they are until the
    // next check.
    if (found == NatsBridge::Found::Unknown) continue;
    // A server that lost its store: for a lease, owners may not have written theirs yet.
    const bool rewriting = natsBackUs_ != 0 && now() - natsBackUs_ < nats_->leaseMs() * 1000;
    if (found == NatsBridge::Found::No && rewriting) {
      for (const auto& [id, p] : peers_) {
        if (p->open() && p->kind() == RelayPeer::Kind::Peer && p->room == code) holdPeer(*p);
      }
      continue;
    }
    // A record naming this replica also counts as gone: the codes here were chosen because no such
    // room exists in rooms_.
    const bool gone = found == NatsBridge::Found::No || expired(l, nats_->leaseMs()) ||
                      l.owner == nats_->replica();
    if (gone) log("a room of another replica is gone");
    std::vector<std::uint64_t> ids;
    for (const auto& [id, p] : peers_) {
      if (p->open() && p->kind() == RelayPeer::Kind::Peer && p->room == code) ids.push_back(id);
    }
    for (const std::uint64_t id : ids) {
      RelayPeer* p = peer(id);
      if (p == nullptr) continue;
      if (!l.lang.isEmpty()) p->lang = l.lang;
      if (gone) {
        // Cleared before failing, so that the reap does not report the peer to an owner that no
        // longer has the room.
        p->owner.clear();
        p->room.clear();
        p->held = false;
        p->fail(QStringLiteral("room-gone"), RelayWords::text("room-gone", p->lang),
                kCloseGoingAway, now());
      } else if (lapsed(l, nats_->leaseMs())) {
        holdPeer(*p);
      } else if (p->held || p->owner != l.owner ||
                 (!p->opened && now() - p->openSentUs >= nats_->leaseMs() * 1000 / 3)) {
        // Also an open the owner did not answer: NATS drops what finds no
        // subscriber (the owner not back yet after a gap).
        routeTo(*p, l.owner);
      }
    }
  }
}

void RelayServer::onNatsBack() {
  log("NATS is back");
  nats_->rebind();
  // What the gap lost is not known: each peer here opens at its owner again,
  // so the console greets it and the page resumes (and sends again a press
  // it was not told it got).
  std::vector<std::uint64_t> routed;
  for (const auto& [id, p] : peers_) {
    // Held peers are left out: checkOwners routes them once their room's record shows a live
    // owner.
    if (p->open() && !p->held && !p->owner.isEmpty() && room(p->room) == nullptr)
      routed.push_back(id);
  }
  for (const std::uint64_t id : routed) {
    if (RelayPeer* p = peer(id)) routeTo(*p, p->owner);
  }
  // Makes the leases and the owners due for the next tick, since the store may have lost records
  // during the gap.
  for (auto& [code, r] : rooms_) r->renewedUs = 0;
  ownersCheckedUs_ = 0;
  // Opens the period in which checkOwners holds peers whose record is missing.
  natsBackUs_ = now();
}

}  // namespace buzzrelay
