/*
 * Keeps one WebSocket link from the console to a relay, holds a room open on it and presents each
 * remote phone or board as an OnlinePeer. start() leads to dial(); onConnected() asks for a new
 * room or the old one, and onFrame() then opens, feeds and ends peers. Failures are funnelled into
 * a closed socket, which brings onDropped() and, unless the state is Refused, another dial after a
 * growing delay. peers_ holds plain pointers to peers owned elsewhere, so entries must go when a
 * peer closes or the link ends. Each dial gets a new serial_, which keeps peers of an earlier link
 * from sending on the current one.
 */
#include "RelayListener.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <ostream>

#include "OnlinePeer.h"

namespace buzznet {

namespace {

constexpr int kClosePolicy = 1008;
// The link's frames at the socket, in bytes: a relay frame is at most
// RelayEnvelope::kMaxFrameChars UTF-16 units, three bytes each at most.
constexpr qint64 kMaxLinkBytes = 3 * RelayEnvelope::kMaxFrameChars;
// A frame the relay takes from the console, in bytes of UTF-8.
constexpr qint64 kMaxSendBytes = 256 * 1024;

bool loopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress a(host);
  return !a.isNull() && a.isLoopback();
}

}  // namespace

// The stream is held by reference and must outlive the listener. retry_ fires once per failed
// link, while alive_ repeats for as long as a link exists.
RelayListener::RelayListener(std::ostream& out, QObject* parent) : QObject(parent), out_(out) {
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  connect(retry_, &QTimer::timeout, this, &RelayListener::dial);
  alive_ = new QTimer(this);
  connect(alive_, &QTimer::timeout, this, &RelayListener::checkAlive);
}

RelayListener::~RelayListener() {
  retry_->stop();
  alive_->stop();
  if (socket_ != nullptr) {
    // Left to the event loop: a socket deleted in the middle of its dial
    // (a name lookup, a TLS handshake) reports into what is gone.
    socket_->disconnect(this);
    socket_->abort();
    // Without a parent the socket is not deleted along with this object's children, so
    // deleteLater() decides when it goes.
    socket_->setParent(nullptr);
    socket_->deleteLater();
    socket_ = nullptr;
  }
  // The peers stay their owner's: they only learn the link is gone.
  for (auto& [id, p] : peers_) p->left();
  peers_.clear();
}

// why is written only on refusal and may be null. Unencrypted schemes pass for loopback hosts
// alone.
bool RelayListener::acceptable(const QUrl& url, QString* why) {
  auto no = [why](const QString& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  if (!url.isValid() || url.host().isEmpty())
    return no(tr("адрес сервера не понят; нужен wss://адрес"));
  const QString scheme = url.scheme().toLower();
  if (scheme == "wss" || scheme == "https") return true;
  if (scheme == "ws" || scheme == "http") {
    if (loopbackHost(url.host())) return true;
    return no(tr("без шифрования (ws://) только к этой машине; нужен wss://"));
  }
  return no(tr("адрес сервера должен начинаться с wss://"));
}

bool RelayListener::start(const RelayOptions& options, QString* error) {
  // Checked before stop(), so a bad address leaves a running game as it was.
  if (!acceptable(options.url, error)) return false;
  stop();
  options_ = options;
  retryMs_ = options_.firstRetryMs;
  state_ = State::Connecting;
  dial();
  return true;
}

void RelayListener::stop() {
  retry_->stop();
  alive_->stop();
  if (socket_ != nullptr) {
    QWebSocket* s = socket_;
    // Cleared first, so that a peer calling back from endPeers() below finds no link: sendFor()
    // and closeFor() send nothing once socket_ is null.
    socket_ = nullptr;
    s->disconnect(this);
    if (inRoom_ && s->state() == QAbstractSocket::ConnectedState) {
      // The room ends with the game: phones are told, nobody can take it back.
      s->sendTextMessage(RelayEnvelope::end());
      s->flush();
    }
    s->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("end"));
    s->deleteLater();
  }
  // Read before the state is reset, so stopping a listener that is already off reports nothing.
  const bool was = state_ != State::Off;
  inRoom_ = false;
  endPeers();
  room_.clear();
  secret_.fill('\0');
  secret_.clear();
  graceMs_ = 0;
  state_ = State::Off;
  if (was) {
    status(tr("Игра по сети выключена"));
    emit changed();
  }
}

// The port is shown only when it differs from the scheme's standard one: wss with 443 or no port
// gives the bare host, wss with 8443 gives host:8443.
QString RelayListener::relayAddress() const {
  const QUrl& u = options_.url;
  const QString scheme = u.scheme().toLower();
  const int standard = scheme == "wss" || scheme == "https" ? 443 : 80;
  const int port = u.port(standard);
  return port == standard ? u.host() : QStringLiteral("%1:%2").arg(u.host()).arg(port);
}

// Empty until a room is known. The page lives on the relay's own host and port: a wss address with
// port 8443 and room ab12 gives an https URL with port 8443, the path and room=ab12. With no port
// given, port() is -1, which setPort() takes as unset.
QUrl RelayListener::pageUrl(const QString& path) const {
  if (room_.isEmpty()) return {};
  const QString scheme = options_.url.scheme().toLower();
  QUrl u;
  u.setScheme(scheme == "wss" || scheme == "https" ? QStringLiteral("https")
                                                   : QStringLiteral("http"));
  u.setHost(options_.url.host());
  u.setPort(options_.url.port());
  u.setPath(path);
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("room"), room_);
  u.setQuery(q);
  return u;
}

QUrl RelayListener::phoneUrl() const {
  return pageUrl(QStringLiteral("/"));
}
QUrl RelayListener::boardUrl() const {
  return pageUrl(QStringLiteral("/board"));
}
QUrl RelayListener::remoteUrl() const {
  return pageUrl(QStringLiteral("/host"));
}

void RelayListener::dial() {
  // Refused lasts until start() is called again; no timer may bring the link back before that.
  if (state_ == State::Off || state_ == State::Refused) return;
  state_ = State::Connecting;
  ++serial_;
  inRoom_ = false;
  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  socket_->setMaxAllowedIncomingMessageSize(kMaxLinkBytes);
  socket_->setMaxAllowedIncomingFrameSize(kMaxLinkBytes);
  QUrl url = options_.url;
  const QString scheme = url.scheme().toLower();
  // QWebSocket dials ws and wss only, so the http forms that acceptable() lets through are
  // translated here. The path, query and fragment of the given address are replaced below.
  url.setScheme(scheme == "https"  ? QStringLiteral("wss")
                : scheme == "http" ? QStringLiteral("ws")
                                   : scheme);
  url.setPath(QStringLiteral("/console"));
  url.setQuery(QString());
  url.setFragment(QString());
  if (url.scheme() == "wss") {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!options_.caCertificates.isEmpty()) tls.addCaCertificates(options_.caCertificates);
    // The sslErrors handler below only reports. As it never asks Qt to ignore the errors, a
    // certificate that fails verification ends the dial, and onDropped() schedules the next one.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket_->setSslConfiguration(tls);
  }
  QWebSocket* s = socket_;
  connect(s, &QWebSocket::connected, this, &RelayListener::onConnected);
  connect(s, &QWebSocket::textMessageReceived, this, &RelayListener::onFrame);
  connect(s, &QWebSocket::binaryMessageReceived, this,
          [this] { broken(QStringLiteral("a binary frame")); });
  connect(s, &QWebSocket::pong, this, [this] { heard_.start(); });
  // A dial that fails never connects, so "disconnected" alone would miss it.
  connect(s, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState st) {
    if (st == QAbstractSocket::UnconnectedState) onDropped();
  });
  connect(s, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
    if (!errors.isEmpty())
      status(tr("Сервер игры по сети: TLS: %1").arg(errors.first().errorString()));
  });
  // Started at the dial and not at the connection, so a dial that hangs also counts as silence and
  // is cut by checkAlive().
  heard_.start();
  // Checking three times per silent period gives the relay several pings to answer: with silentMs
  // 9000 a check runs every 3000 ms. The floor of 100 ms keeps a tiny setting from spinning the
  // timer.
  alive_->start(std::max(100, options_.silentMs / 3));
  s->open(url);
  emit changed();
}

void RelayListener::onConnected() {
  if (socket_ == nullptr) return;
  heard_.start();
  // away_ runs from the loss of an open room and goes on through failed dials. With graceMs 60000
  // a link back after 59 s reclaims the room, one back after 60 s asks for a new one, and graceMs
  // 0 never reclaims.
  const bool back = !room_.isEmpty() && away_.isValid() && away_.elapsed() < graceMs_;
  if (back) {
    socket_->sendTextMessage(RelayEnvelope::reclaim(room_, secret_));
  } else {
    socket_->sendTextMessage(RelayEnvelope::create(options_.language));
  }
}

void RelayListener::onFrame(const QString& frame) {
  if (socket_ == nullptr) return;
  heard_.start();
  const RelayMessage m = RelayEnvelope::read(frame);
  using Kind = RelayMessage::Kind;
  switch (m.kind) {
    case Kind::Refused:
      return broken(m.why);
    case Kind::Error:
      return onError(m);
    case Kind::Room: {
      if (inRoom_) return broken(QStringLiteral("a second room"));
      // room_ still holds the old code when the grace ran out before the link came back, and
      // phones holding that code need the new one. After a "refused" error room_ is already empty,
      // so the loss is not reported twice.
      const bool fresh = m.room != room_;
      if (!room_.isEmpty() && fresh)
        status(tr("Сервер игры по сети не сохранил комнату: открыта новая, с новым кодом"));
      room_ = m.room;
      secret_ = m.secret;
      graceMs_ = m.graceMs;
      inRoom_ = true;
      away_.invalidate();
      // The delay starts over only once a room is open. A relay that accepts connections but never
      // gives a room therefore keeps being dialled more and more slowly.
      retryMs_ = options_.firstRetryMs;
      state_ = State::Online;
      status(tr("Игра по сети: комната открыта на %1").arg(relayAddress()));
      emit changed();
      return;
    }
    case Kind::Reclaimed:
      // With no room to reclaim room_ is empty, and it cannot match, since read() demands at least
      // four characters.
      if (inRoom_ || m.room != room_) return broken(QStringLiteral("a room not asked for"));
      inRoom_ = true;
      away_.invalidate();
      retryMs_ = options_.firstRetryMs;
      state_ = State::Online;
      status(tr("Игра по сети: связь с %1 восстановлена").arg(relayAddress()));
      emit changed();
      return;
    case Kind::Open:
      if (!inRoom_) return broken(QStringLiteral("a peer before the room"));
      return opened(m);
    case Kind::Text: {
      if (!inRoom_) return broken(QStringLiteral("a frame before the room"));
      // A peer closed by the console may still have frames on the way.
      const auto it = peers_.find(m.peer);
      if (it != peers_.end()) it->second->deliver(m.text);
      return;
    }
    case Kind::Closed: {
      if (!inRoom_) return broken(QStringLiteral("a peer before the room"));
      const auto it = peers_.find(m.peer);
      if (it == peers_.end()) return;
      OnlinePeer* p = it->second;
      // Erased before left(), so a call back into forget() or closeFor() finds no entry and cannot
      // invalidate an iterator in use.
      peers_.erase(it);
      p->left();
      emit changed();
      return;
    }
  }
}

void RelayListener::opened(const RelayMessage& m) {
  if (peers_.count(m.peer) != 0) return broken(QStringLiteral("a peer opened twice"));
  // A peer turned away here never enters peers_, so its later text and closed frames are ignored
  // by onFrame().
  if (static_cast<int>(peers_.size()) >= options_.maxPeers) {
    socket_->sendTextMessage(RelayEnvelope::close(m.peer, kClosePolicy, QStringLiteral("full")));
    return;
  }
  PeerOrigin origin;
  // The relay's label stands for one device, as an IP address does on the
  // LAN: failed joins are counted by it.
  origin.address = QStringLiteral("online:") + m.from;
  origin.label = QStringLiteral("online:%1#%2").arg(m.from).arg(m.peer);
  origin.purpose = m.purpose;
  origin.transport = QString::fromLatin1(OnlinePeer::kTransport);
  auto peer = std::make_unique<OnlinePeer>(*this, serial_, m.peer, origin);
  // Registered before handOut(), so that a closeFor() or forget() made during it finds the entry
  // and removes it. The map does not own the peer.
  peers_[m.peer] = peer.get();
  handOut(std::move(peer));  // destroyed when nobody takes it: the relay is told
  emit changed();
}

void RelayListener::onError(const RelayMessage& m) {
  // The relay's close follows its error; what to do next is decided here.
  if (m.code == "replaced") {
    status(tr("Комнату игры по сети занял другой пульт; игра по сети остановлена"));
    // Set before the socket closes: onDropped() reads it and then schedules no further dial.
    state_ = State::Refused;
  } else if (m.code == "refused" && !inRoom_) {
    // The relay forgot the room (its grace ran out, or it restarted): a new one.
    status(tr("Сервер игры по сети не вернул комнату: будет открыта новая"));
    room_.clear();
    secret_.fill('\0');
    secret_.clear();
    away_.invalidate();
    // Makes retryLater() dial again at once; its clamp then lifts the delay from 0 back to
    // firstRetryMs. With room_ empty, onConnected() sends create instead of reclaim.
    retryMs_ = 0;
  } else {
    status(tr("Сервер игры по сети отказал: %1").arg(m.code));
  }
  if (socket_ != nullptr) socket_->close(QWebSocketProtocol::CloseCodeNormal);
}

bool RelayListener::sendFor(const OnlinePeer& peer, const QString& text) {
  // A peer from an earlier link has an older serial, and its number may mean someone else on this
  // one.
  if (socket_ == nullptr || !inRoom_ || peer.linkSerial() != serial_) return false;
  if (text.size() > RelayEnvelope::kMaxPeerText) return false;
  const QString frame = RelayEnvelope::send(peer.peer(), text);
  // A UTF-16 unit takes at most three bytes in UTF-8, so a frame of up to 87381 units fits without
  // being converted. The frame is measured as well as the text because escapes make it grow: 65536
  // control characters at six characters each come to 393216 bytes and are refused.
  if (frame.size() > kMaxSendBytes / 3 && frame.toUtf8().size() > kMaxSendBytes) return false;
  socket_->sendTextMessage(frame);
  return true;
}

void RelayListener::closeFor(const OnlinePeer& peer, int code, const QString& reason) {
  const auto it = peers_.find(peer.peer());
  // The pointer is compared because the same number may by now belong to another peer. The entry
  // goes even when the link has changed; only the close frame needs the peer's own link.
  if (it != peers_.end() && it->second == &peer) peers_.erase(it);
  if (socket_ == nullptr || !inRoom_ || peer.linkSerial() != serial_) return;
  socket_->sendTextMessage(RelayEnvelope::close(peer.peer(), code, reason.left(60)));
  emit changed();
}

// Drops the entry without telling the relay, unlike closeFor().
void RelayListener::forget(const OnlinePeer& peer) {
  const auto it = peers_.find(peer.peer());
  if (it != peers_.end() && it->second == &peer) {
    peers_.erase(it);
    emit changed();
  }
}

void RelayListener::broken(const QString& why) {
  status(tr("Сервер игры по сети прислал неверный кадр (%1); связь будет установлена заново")
             .arg(why));
  // The abort leaves the socket unconnected, which runs onDropped(), possibly before this call
  // returns. Callers must not touch socket_ afterwards, so they return at once.
  if (socket_ != nullptr) socket_->abort();
}

void RelayListener::onDropped() {
  QWebSocket* s = socket_;
  if (s == nullptr) return;
  // Cleared and disconnected first, so a further signal from this socket cannot start a second
  // retry. Deletion is deferred because this runs inside the socket's own signal.
  socket_ = nullptr;
  s->disconnect(this);
  s->deleteLater();
  alive_->stop();
  if (inRoom_) {
    // Only the loss of an open room starts the clock; a failed redial leaves it running, so the
    // grace counts from the first loss.
    away_.start();
    status(tr("Связь с сервером игры по сети прервалась"));
  } else if (state_ == State::Connecting && s->error() != QAbstractSocket::UnknownSocketError) {
    status(tr("Сервер игры по сети %1 недоступен: %2").arg(relayAddress(), s->errorString()));
  }
  inRoom_ = false;
  endPeers();
  if (state_ == State::Refused) {
    emit changed();
    return;
  }
  retryLater();
}

void RelayListener::endPeers() {
  // Each peer's gone may reach the server, which only marks it for later.
  const auto peers = std::exchange(peers_, {});
  // peers_ is already empty here, so a peer that calls forget() or closeFor() from left() cannot
  // disturb this loop.
  for (const auto& [id, p] : peers) p->left();
}

void RelayListener::retryLater() {
  state_ = State::Waiting;
  retry_->start(retryMs_);
  // Doubles the delay for the next failure within the two limits: from 1000 with a maximum of
  // 30000 the waits are 1000, 2000, 4000, 8000, 16000, then 30000 ms.
  retryMs_ = std::clamp(retryMs_ * 2, options_.firstRetryMs, options_.maxRetryMs);
  emit changed();
}

void RelayListener::checkAlive() {
  if (socket_ == nullptr) return;
  // Frames and pongs restart heard_, so a quiet but living relay stays under the limit by
  // answering the pings sent below.
  if (heard_.elapsed() > options_.silentMs) {
    status(tr("Сервер игры по сети молчит; связь будет установлена заново"));
    socket_->abort();
    return;
  }
  if (socket_->state() == QAbstractSocket::ConnectedState) socket_->ping();
}

// Each line goes to the stream as UTF-8, flushed at once, and to whoever is connected to
// statusLine.
void RelayListener::status(const QString& line) {
  out_ << "relay: " << line.toStdString() << '\n';
  out_.flush();
  emit statusLine(line);
}

}  // namespace buzznet
