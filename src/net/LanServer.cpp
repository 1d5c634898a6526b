#include "LanServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "EmbeddedFiles.h"
#include "HallFrame.h"
#include "HttpRequest.h"
#include "HttpRoute.h"
#include "engine/GameFacts.h"

namespace buzznet {

namespace {

constexpr int kPhoneNameChars = 32;
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kUnboundTimeoutUs = 60 * kSecond;
constexpr std::int64_t kSilentPhoneUs = 10 * kSecond;
constexpr std::int64_t kPongTooLateUs = 5 * kSecond;
constexpr std::int64_t kCloseGraceUs = 2 * kSecond;  // for the peer to answer a close
constexpr std::int64_t kPingEveryUs = 250'000;
constexpr std::int64_t kPingInQuestionUs = 100'000;
constexpr std::int64_t kPingGapUs = 50'000;
constexpr std::int64_t kBurstGapUs = 40'000;
constexpr int kJoinBurst = 8;
constexpr int kQuestionBurst = 5;
constexpr int kTokenBytes = 16;
constexpr int kBoardPresses = 24;
constexpr std::size_t kMaxPlayers = 1024;

// Close codes of RFC 6455.
constexpr int kCloseGoingAway = 1001;
constexpr int kCloseUnsupported = 1003;
constexpr int kClosePolicy = 1008;

std::int64_t steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QString randomDigits(int n) {
  QString s;
  for (int i = 0; i < n; ++i)
    s += QChar(u'0' + static_cast<char16_t>(QRandomGenerator::system()->bounded(10)));
  return s;
}

QString randomToken() {
  QByteArray bytes(kTokenBytes, '\0');
  for (char& b : bytes) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(bytes.toHex());
}

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a guess was right.
bool sameSecret(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  char16_t diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= a[i].unicode() ^ b[i].unicode();
  return diff == 0;
}

bool isHex(const QString& s, int n) {
  if (s.size() != n) return false;
  for (QChar ch : s) {
    if (!((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'))) return false;
  }
  return true;
}

QJsonObject resultMessage(const PressOutcome& o, std::uint32_t seq) {
  QJsonObject m{{"type", "result"},
                {"seq", static_cast<qint64>(seq)},
                {"result", QString::fromLatin1(outcomeWord(o.kind))}};
  using Kind = PressOutcome::Kind;
  if (o.kind == Kind::Tie) m.insert("won", o.won);
  if (o.kind == Kind::Tie || o.kind == Kind::Late)
    m.insert("winner", QString::fromStdString(o.winner).left(kPhoneNameChars));
  if (o.kind == Kind::Late) m.insert("gapMs", std::round(o.gapTicks) / 10.0);
  if (!o.reason.empty()) m.insert("reason", QString::fromStdString(o.reason));
  return m;
}

}  // namespace

LanServer::LanServer(buzz::GameFacts& facts, PressSink& sink, std::ostream& out, Clock clock,
                     QObject* parent)
    : QObject(parent),
      facts_(facts),
      sink_(sink),
      out_(out),
      clock_(clock ? std::move(clock) : Clock(steadyMicros)),
      results_(sink),
      joinCode_(randomDigits(6)) {
  tick_ = new QTimer(this);
  tick_->setInterval(10);
  connect(tick_, &QTimer::timeout, this, &LanServer::tick);
}

LanServer::~LanServer() {
  stop();
}

bool LanServer::start(const LanSettings& settings, QString* error) {
  if (running()) return true;
  settings_ = settings;
  tcp_ = new QTcpServer(this);
  if (!tcp_->listen(settings.address, settings.port)) {
    if (error != nullptr) *error = tcp_->errorString();
    status(tr("не удалось открыть порт %1: %2").arg(settings.port).arg(tcp_->errorString()));
    delete tcp_;
    tcp_ = nullptr;
    return false;
  }
  ws_ = new QWebSocketServer(QStringLiteral("buzzpanel"), QWebSocketServer::NonSecureMode, this);
  ws_->setHandshakeTimeout(5000);
  connect(tcp_, &QTcpServer::newConnection, this, &LanServer::onNewTcpConnection);
  connect(ws_, &QWebSocketServer::newConnection, this, &LanServer::onNewWebSocket);
  facts_.subscribe(*this);
  facts_.subscribe(results_);
  boardDirty_ = true;
  tick_->start();
  status(tr("сервер слушает порт %1").arg(tcp_->serverPort()));
  return true;
}

void LanServer::stop() {
  if (!running()) return;
  tick_->stop();
  facts_.unsubscribe(*this);
  facts_.unsubscribe(results_);
  // Detached first: a close must not call back into the map being walked.
  std::map<PhoneId, std::unique_ptr<LanClient>> closing;
  closing.swap(clients_);
  for (auto& [id, c] : closing) {
    if (c->role == LanClient::Role::Phone) sink_.phoneLeft(id);
    QWebSocket* s = c->socket();
    if (s == nullptr) continue;
    s->disconnect(this);
    c->send(QJsonObject{
        {"type", "error"}, {"code", "stopped"}, {"text", tr("Ведущий выключил сервер")}});
    s->close(static_cast<QWebSocketProtocol::CloseCode>(kCloseGoingAway), "stopped");
    s->deleteLater();
  }
  upgrading_.clear();
  for (HttpPending& h : http_) {
    if (h.socket) {
      h.socket->disconnect(this);
      h.socket->abort();
      h.socket->deleteLater();
    }
  }
  http_.clear();
  for (auto& [token, p] : players_) p.current = 0;
  tcp_->close();
  delete tcp_;
  tcp_ = nullptr;
  ws_->close();
  delete ws_;
  ws_ = nullptr;
  status(tr("сервер остановлен"));
  emit connectionsChanged();
}

bool LanServer::running() const {
  return tcp_ != nullptr && tcp_->isListening();
}

quint16 LanServer::port() const {
  return running() ? tcp_->serverPort() : 0;
}

int LanServer::phoneCount() const {
  int n = 0;
  for (const auto& [id, c] : clients_) n += c->open() && c->role == LanClient::Role::Phone ? 1 : 0;
  return n;
}

int LanServer::boardCount() const {
  int n = 0;
  for (const auto& [id, c] : clients_) n += c->open() && c->role == LanClient::Role::Board ? 1 : 0;
  return n;
}

void LanServer::status(const QString& line) {
  // A flood of bad connections must not flood the quiz master's screen too.
  if (!statusLines_.allow(now())) {
    ++statusSkipped_;
    return;
  }
  QString text = line;
  if (statusSkipped_ > 0) {
    text = tr("(ещё %1 сообщений пропущено) ").arg(statusSkipped_) + line;
    statusSkipped_ = 0;
  }
  out_ << "LAN: " << text.toStdString() << '\n';
  out_.flush();
  emit statusLine(text);
}

LanClient* LanServer::client(PhoneId id) {
  const auto it = clients_.find(id);
  return it == clients_.end() || !it->second->open() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// HTTP

void LanServer::onNewTcpConnection() {
  // Past the bound, connections wait in the listening queue (which stops
  // accepting when full) until a request head is done with.
  while (tcp_ != nullptr && static_cast<int>(http_.size()) < settings_.maxPendingHttp) {
    QTcpSocket* s = tcp_->nextPendingConnection();
    if (s == nullptr) break;
    http_.push_back({s, now() + std::int64_t{settings_.headTimeoutMs} * 1000});
    connect(s, &QTcpSocket::readyRead, this, [this, s] { onHttpReadable(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] { dropHttp(s); });
    // A connection that waited in the queue may hold its whole request already.
    if (s->bytesAvailable() > 0) {
      QTimer::singleShot(0, s, [this, s] {
        if (running()) onHttpReadable(s);
      });
    }
  }
}

void LanServer::dropHttp(QTcpSocket* socket) {
  forgetHttp(socket);
  socket->disconnect(this);
  socket->deleteLater();
}

void LanServer::closeHttp(QTcpSocket* socket) {
  // Forgotten and disconnected first: the abort reports the end from inside.
  forgetHttp(socket);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void LanServer::forgetHttp(QTcpSocket* socket) {
  for (auto it = http_.begin(); it != http_.end(); ++it) {
    if (it->socket == socket) {
      http_.erase(it);
      // A slot is free: take the next connection that waits.
      QTimer::singleShot(0, this, [this] {
        if (running()) onNewTcpConnection();
      });
      return;
    }
  }
}

void LanServer::onHttpReadable(QTcpSocket* socket) {
  // Peek: an upgrade hands the untouched bytes to the WebSocket server.
  const QByteArray received = socket->peek(HttpRequest::kMaxHead + 1);
  HttpRequest req;
  const HttpRequest::State st = req.parse(received);
  if (st == HttpRequest::State::Incomplete) return;
  const HttpRoute route = HttpRoute::of(req, st);
  const QString peer = socket->peerAddress().toString();
  switch (route.refusal) {
    case HttpRoute::Refusal::BadRequest:
      status(tr("%1: неверный HTTP-запрос, соединение закрыто").arg(peer));
      break;
    case HttpRoute::Refusal::ForeignHost:
      status(tr("%1: запрос к чужому имени хоста отклонён").arg(peer));
      break;
    case HttpRoute::Refusal::ForeignOrigin:
      status(tr("%1: WebSocket с чужой страницы отклонён").arg(peer));
      break;
    case HttpRoute::Refusal::None:
      break;
  }
  if (route.action == HttpRoute::Action::Upgrade) {
    forgetHttp(socket);
    socket->disconnect(this);
    // Kept to find the WebSocket's connection when the handshake is done.
    std::erase_if(upgrading_, [](const QPointer<QTcpSocket>& t) {
      return t == nullptr || t->state() != QAbstractSocket::ConnectedState;
    });
    upgrading_.push_back(socket);
    ws_->handleConnection(socket);
    return;
  }
  if (route.action == HttpRoute::Action::Answer) {
    respond(socket, route.status, route.reason, "text/plain", route.body, route.head);
    return;
  }
  EmbeddedFiles::File file;
  if (!EmbeddedFiles::find(route.path, file)) {
    respond(socket, 404, "Not Found", "text/plain", "not found\n", route.head);
    return;
  }
  respond(socket, 200, "OK", file.contentType, file.body, route.head);
}

void LanServer::respond(QTcpSocket* socket, int code, const QByteArray& reason,
                        const QByteArray& contentType, const QByteArray& body, bool head) {
  QByteArray r = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
  r += "Content-Type: " + contentType + "\r\n";
  r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  r += "Cache-Control: no-store\r\n";
  r += "X-Content-Type-Options: nosniff\r\n";
  r += "Referrer-Policy: no-referrer\r\n";
  r += "Content-Security-Policy: default-src 'self'; connect-src 'self'; "
       "frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n";
  r += "Connection: close\r\n\r\n";
  if (!head) r += body;
  socket->readAll();  // the request is answered; nothing more is read
  socket->disconnect(this, nullptr);
  forgetHttp(socket);
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A client that never reads its answer does not keep the socket.
  QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
  socket->write(r);
  socket->disconnectFromHost();
}

// ---------------------------------------------------------------------------
// WebSockets

void LanServer::onNewWebSocket() {
  while (QWebSocket* s = ws_->nextPendingConnection()) {
    s->setParent(this);
    // Qt's own bound, so a huge message is never buffered; ours is 1 KiB.
    s->setMaxAllowedIncomingMessageSize(64 * 1024);
    s->setMaxAllowedIncomingFrameSize(64 * 1024);
    if (static_cast<int>(clients_.size()) >= settings_.maxConnections) {
      status(tr("%1: соединений уже %2, новое закрыто")
                 .arg(s->peerAddress().toString())
                 .arg(settings_.maxConnections));
      connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
      const QJsonObject full{
          {"type", "error"}, {"code", "full"}, {"text", tr("Сервер переполнен, попробуйте позже")}};
      s->sendTextMessage(QString::fromUtf8(QJsonDocument(full).toJson(QJsonDocument::Compact)));
      s->close(static_cast<QWebSocketProtocol::CloseCode>(kClosePolicy), "full");
      continue;
    }
    QTcpSocket* tcp = nullptr;
    for (auto it = upgrading_.begin(); it != upgrading_.end(); ++it) {
      if (*it != nullptr && (*it)->peerPort() == s->peerPort() &&
          (*it)->peerAddress() == s->peerAddress()) {
        tcp = *it;
        upgrading_.erase(it);
        break;
      }
    }
    const PhoneId id = nextId_++;
    auto c = std::make_unique<LanClient>(id, s, tcp, now(), settings_.maxUnsentBytes);
    LanClient& ref = *c;
    clients_[id] = std::move(c);
    connect(s, &QWebSocket::textMessageReceived, this, [this, id](const QString& text) {
      if (LanClient* c = client(id)) onText(*c, text);
    });
    connect(s, &QWebSocket::binaryMessageReceived, this, [this, id](const QByteArray&) {
      if (LanClient* c = client(id))
        reject(*c, QStringLiteral("bad-frame"), tr("двоичный кадр"), kCloseUnsupported);
    });
    connect(s, &QWebSocket::disconnected, this, [this, id] { onGone(id); });
    QJsonObject hello = teamsMessage("hello");
    hello.insert("v", 1);
    hello.insert("lang", settings_.language);
    const buzz::GameFormat& format = facts_.snapshot().game();
    hello.insert("game", HallFrame::gameName(format));
    hello.insert("who",
                 format.participants ? QStringLiteral("participant") : QStringLiteral("team"));
    ref.lastTeams = teamsMessage("teams");
    ref.send(hello);
    emit connectionsChanged();
  }
}

void LanServer::onGone(PhoneId id) {
  // Often called from inside a send or a close, within a loop over clients_.
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  it->second->markGone();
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

void LanServer::reap() {
  std::vector<std::unique_ptr<LanClient>> gone;
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (it->second->state() == LanClient::State::Gone) {
      gone.push_back(std::move(it->second));
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& c : gone) {
    if (c->role == LanClient::Role::Phone) {
      sink_.phoneLeft(c->id());
      const auto p = players_.find(c->token);
      if (p != players_.end() && p->second.current == c->id()) p->second.current = 0;
      status(tr("%1 отключился").arg(c->describe()));
    }
    if (QWebSocket* s = c->socket()) {
      s->disconnect(this);
      s->abort();  // a peer that stopped reading is still connected
      s->deleteLater();
    }
  }
  if (!gone.empty()) emit connectionsChanged();
}

void LanServer::reject(LanClient& c, const QString& code, const QString& text, int closeCode) {
  status(QStringLiteral("%1: %2%3")
             .arg(c.describe(), text, closeCode != 0 ? tr(", соединение закрыто") : QString()));
  c.fail(code, text, closeCode, now());
}

void LanServer::onText(LanClient& c, const QString& text) {
  if (!c.frames.allow(now())) {
    reject(c, QStringLiteral("flood"), tr("слишком много кадров"), kClosePolicy);
    return;
  }
  const ClientMessage m = FrameReader::read(text, c.role);
  using Kind = ClientMessage::Kind;
  switch (m.kind) {
    case Kind::Join:
      return handleJoin(c, m);
    case Kind::Resume:
      return handleResume(c, m);
    case Kind::Board:
      c.role = LanClient::Role::Board;
      // Its first frame answers the request, not a fact: no lag is taken from it.
      boardDirty_ = true;
      status(tr("%1 подключено").arg(c.describe()));
      emit connectionsChanged();
      return;
    case Kind::Seen:
      return handleSeen(c, m);
    case Kind::Press:
      return handlePress(c, m);
    case Kind::Pong:
      return handlePong(c, m);
    case Kind::Refused:
      break;
  }
  if (m.closeCode == 0) {
    c.fail(m.error, m.text, 0, now());
  } else {
    reject(c, m.error, m.text, m.closeCode);
  }
}

void LanServer::handleJoin(LanClient& c, const ClientMessage& m) {
  const std::int64_t t = now();
  if (failures_.blocked(c.peer().toString().toStdString(), t)) {
    reject(c, QStringLiteral("too-many-attempts"), tr("слишком много неверных попыток входа"),
           kClosePolicy);
    return;
  }
  if (!sameSecret(m.code, joinCode_)) {
    failures_.failed(c.peer().toString().toStdString(), t);
    reject(c, QStringLiteral("bad-code"), tr("неверный код игры"), 0);
    return;
  }
  const int r = m.row;
  const buzz::GameSnapshot& snap = facts_.snapshot();
  const bool joinable = r >= 0 && r < snap.teamCount && r < static_cast<int>(snap.teams.size()) &&
                        !snap.teams[static_cast<std::size_t>(r)].name.empty() &&
                        snap.teams[static_cast<std::size_t>(r)].button > 0;
  if (!joinable) {
    reject(c, QStringLiteral("bad-team"), tr("нет такой команды"), 0);
    return;
  }
  // Players are kept for the game, but not without bound: one that is not
  // connected gives way to a new one.
  if (players_.size() >= kMaxPlayers) {
    for (auto it = players_.begin(); it != players_.end(); ++it) {
      if (it->second.current == 0) {
        players_.erase(it);
        break;
      }
    }
  }
  QString token = randomToken();
  while (players_.count(token) != 0) token = randomToken();
  Player& p = players_[token];
  p.row = r;
  bindPhone(c, token, p);
}

void LanServer::handleResume(LanClient& c, const ClientMessage& m) {
  const std::int64_t t = now();
  if (failures_.blocked(c.peer().toString().toStdString(), t)) {
    reject(c, QStringLiteral("too-many-attempts"), tr("слишком много неверных попыток входа"),
           kClosePolicy);
    return;
  }
  const QString& tok = m.token;
  auto it = isHex(tok, 2 * kTokenBytes) ? players_.find(tok) : players_.end();
  if (it == players_.end()) {
    failures_.failed(c.peer().toString().toStdString(), t);
    reject(c, QStringLiteral("bad-token"), tr("неизвестный токен, войдите заново"), 0);
    return;
  }
  // The player's older connection, if still open, gives way to this one.
  if (LanClient* old = client(it->second.current)) {
    if (old != &c)
      old->fail(QStringLiteral("replaced"), tr("Вход с другого соединения"), kCloseGoingAway,
                now());
  }
  bindPhone(c, tok, it->second);
}

void LanServer::bindPhone(LanClient& c, const QString& token, Player& p) {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  const buzz::TeamLine& team = snap.teams[static_cast<std::size_t>(p.row)];
  if (p.row >= snap.teamCount || team.name.empty() || team.button <= 0) {
    // The team left the registration since: the player joins afresh.
    players_.erase(token);
    reject(c, QStringLiteral("bad-team"), tr("команды больше нет"), 0);
    return;
  }
  c.role = LanClient::Role::Phone;
  c.row = p.row;
  c.token = token;
  c.teamName = QString::fromStdString(team.name);
  c.lastPongUs = now();
  c.burstLeft = kJoinBurst;
  c.nextPingUs = now();
  p.current = c.id();
  sink_.phoneJoined(c.id(), team.button);
  c.send(QJsonObject{{"type", "joined"},
                     {"row", p.row},
                     {"name", c.teamName.left(kPhoneNameChars)},
                     {"button", team.button},
                     {"token", token}});
  c.lastPhase = phaseFor(p.row);
  c.send(c.lastPhase);
  for (const QJsonObject& r : p.undelivered) {
    c.send(r);
    ++resultsSent_;
  }
  p.undelivered.clear();
  status(tr("%1 вошёл в игру").arg(c.describe()));
  emit connectionsChanged();
}

void LanServer::handlePress(LanClient& c, const ClientMessage& m) {
  const std::uint32_t s = m.number;
  Player& p = players_[c.token];
  // A press sent again after a reconnect was taken already.
  if (s <= p.lastSeq) {
    c.send(QJsonObject{{"type", "got"}, {"seq", static_cast<qint64>(s)}});
    return;
  }
  p.lastSeq = s;
  const std::int64_t t = now();
  c.send(QJsonObject{{"type", "got"}, {"seq", static_cast<qint64>(s)}});
  ++pressesTaken_;
  const std::uint64_t tag = nextTag_++;
  tags_[tag] = PressTag{c.token, s};
  const buzz::TeamLine& team = facts_.snapshot().teams[static_cast<std::size_t>(c.row)];
  if (!c.presses.allow(t)) {
    results_.drop(tag, "rate");
  } else if (team.name.empty() || team.button <= 0) {
    // The row lost its team or its button since the phone joined.
    results_.track(tag, c.row);
    results_.drop(tag, "greyed");
  } else {
    results_.track(tag, c.row);
    sink_.press(PhonePress{c.id(), tag, team.button, m.phoneMs, t});
    // The others' next answers tell soonest whether they pressed earlier, so
    // the collection window closes sooner.
    for (auto& [id, other] : clients_) {
      if (other.get() == &c || !other->open() || other->role != LanClient::Role::Phone) continue;
      other->nextPingUs = std::min(other->nextPingUs, std::max(t, other->lastPingUs + kPingGapUs));
    }
  }
  deliverResults();
}

void LanServer::handlePong(LanClient& c, const ClientMessage& m) {
  const auto it = c.pingsOut.find(m.number);
  if (it == c.pingsOut.end()) return;  // not ours, or answered already
  const std::int64_t t = now();
  const std::int64_t sent = it->second;
  c.pingsOut.erase(it);
  if (t - sent > kPongTooLateUs) return;
  c.lastPongUs = t;
  c.lastRttMs = static_cast<double>(t - sent) / 1000.0;
  sink_.clockSample(c.id(), sent, m.phoneMs, t);
}

void LanServer::handleSeen(LanClient&, const ClientMessage& m) {
  const auto it = boardFactUs_.find(m.frame);
  if (it != boardFactUs_.end()) {
    boardLagMs_ = static_cast<double>(now() - it->second) / 1000.0;
    boardLagMaxMs_ = std::max(boardLagMaxMs_, boardLagMs_);
    boardFactUs_.erase(it);  // a frame's lag counts once
  }
}

// ---------------------------------------------------------------------------
// Facts and the 10 ms tick

void LanServer::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  if (!factPending_) lastFactUs_ = this->now();
  factPending_ = true;
  boardDirty_ = true;
  if (std::holds_alternative<buzz::fact::PhaseChanged>(fact) ||
      std::holds_alternative<buzz::fact::MayAnswer>(fact))
    phasesDirty_ = true;
  if (std::holds_alternative<buzz::fact::Teams>(fact)) {
    teamsDirty_ = true;
    phasesDirty_ = true;
  }
  // A new question: fresh clock samples for the presses to come.
  if (std::holds_alternative<buzz::fact::QuestionStarted>(fact) ||
      (std::holds_alternative<buzz::fact::PhaseChanged>(fact) &&
       now.phase == buzz::Phase::Question))
    burstDue_ = true;
}

void LanServer::tick() {
  const std::int64_t t = now();
  if (results_.waiting()) results_.settle(facts_.snapshot());
  deliverResults();
  sendPings(t);
  if (teamsDirty_) sendTeams();
  if (phasesDirty_) sendPhases();
  if (boardDirty_) sendBoards();

  // Deadlines: request heads, connections that never said who they are, phones
  // gone silent, closes the peer never answered. Closed after the walk: a close
  // changes the list walked.
  std::vector<QPointer<QTcpSocket>> overdue;
  for (HttpPending& h : http_) {
    if (h.socket && t > h.deadlineUs) overdue.push_back(h.socket);
  }
  for (const QPointer<QTcpSocket>& s : overdue) {
    if (s == nullptr) continue;
    status(tr("%1: запрос не пришёл за 5 с, соединение закрыто").arg(s->peerAddress().toString()));
    closeHttp(s);
  }
  for (auto& [id, c] : clients_) {
    if (c->open() && ((c->role == LanClient::Role::New && t - c->connectedUs > kUnboundTimeoutUs) ||
                      (c->role == LanClient::Role::Phone && t - c->lastPongUs > kSilentPhoneUs)))
      reject(*c, QStringLiteral("timeout"), tr("нет ответа"), kCloseGoingAway);
    else if (c->state() == LanClient::State::Closing && t - c->closingSinceUs() > kCloseGraceUs)
      c->markGone();
  }
  reap();
}

void LanServer::deliverResults() {
  for (const PressOutcome& o : results_.take()) {
    const auto tag = tags_.find(o.tag);
    if (tag == tags_.end()) continue;
    const QJsonObject msg = resultMessage(o, tag->second.seq);
    auto p = players_.find(tag->second.token);
    tags_.erase(tag);
    if (p == players_.end()) continue;
    if (LanClient* c = client(p->second.current)) {
      c->send(msg);
      ++resultsSent_;
    } else {
      // Told when the player comes back.
      p->second.undelivered.push_back(msg);
      ++resultsQueued_;
    }
  }
}

void LanServer::sendPings(std::int64_t t) {
  const bool burst = burstDue_;
  burstDue_ = false;
  // Faster while a question runs: presses are compared on fresh samples.
  const std::int64_t every =
      facts_.snapshot().phase == buzz::Phase::Idle ? kPingEveryUs : kPingInQuestionUs;
  for (auto& [id, c] : clients_) {
    if (!c->open() || c->role != LanClient::Role::Phone) continue;
    if (burst) {
      c->burstLeft = std::max(c->burstLeft, kQuestionBurst);
      c->nextPingUs = t;
    }
    if (t < c->nextPingUs) continue;
    // Forget pings that will never be answered in time.
    while (!c->pingsOut.empty() && t - c->pingsOut.begin()->second > kPongTooLateUs)
      c->pingsOut.erase(c->pingsOut.begin());
    const std::uint32_t pid = c->nextPingId++;
    QJsonObject ping{{"type", "ping"}, {"id", static_cast<qint64>(pid)}};
    if (c->lastRttMs >= 0) ping.insert("rtt", std::round(c->lastRttMs * 10) / 10);
    c->lastPingUs = now();
    c->pingsOut[pid] = c->lastPingUs;
    c->send(ping);
    if (c->burstLeft > 0) {
      --c->burstLeft;
      c->nextPingUs = t + kBurstGapUs;
    } else {
      c->nextPingUs = t + every;
    }
  }
}

void LanServer::sendBoards() {
  boardDirty_ = false;
  if (boardCount() == 0) {
    factPending_ = false;  // no board saw those facts
    return;
  }
  buzz::GameSnapshot snap = facts_.snapshot();
  QJsonObject frame = HallFrame::board(snap, ++boardFrame_);
  // The hall reads the first presses; a long tail would only grow the frame.
  QJsonArray presses = frame.value("presses").toArray();
  while (presses.size() > kBoardPresses) presses.removeLast();
  frame.insert("presses", presses);
  // The lag is measured from the first fact the frame carries.
  if (factPending_) boardFactUs_[boardFrame_] = lastFactUs_;
  factPending_ = false;
  while (boardFactUs_.size() > 64) boardFactUs_.erase(boardFactUs_.begin());
  for (auto& [id, c] : clients_) {
    if (c->open() && c->role == LanClient::Role::Board) c->send(frame);
  }
}

QJsonObject LanServer::phaseFor(int row) const {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  return QJsonObject{{"type", "phase"},
                     {"phase", HallFrame::phaseWord(snap.phase)},
                     {"text", HallFrame::statusText(snap).left(48)},
                     {"mayAnswer", row >= 0 && row < 8 && ((snap.mayAnswer >> row) & 1u) != 0}};
}

void LanServer::sendPhases() {
  phasesDirty_ = false;
  for (auto& [id, c] : clients_) {
    if (!c->open() || c->role != LanClient::Role::Phone) continue;
    QJsonObject m = phaseFor(c->row);
    if (m == c->lastPhase) continue;
    c->lastPhase = m;
    c->send(m);
  }
}

QJsonObject LanServer::teamsMessage(const char* type) const {
  return QJsonObject{{"type", QString::fromLatin1(type)},
                     {"teams", HallFrame::joinableTeams(facts_.snapshot(), kPhoneNameChars)}};
}

void LanServer::sendTeams() {
  teamsDirty_ = false;
  const QJsonObject m = teamsMessage("teams");
  for (auto& [id, c] : clients_) {
    if (!c->open() || c->role == LanClient::Role::Board || m == c->lastTeams) continue;
    c->lastTeams = m;
    c->send(m);
  }
}

}  // namespace buzznet
