#include "LanServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ostream>

#include "HallFrame.h"
#include "LanListener.h"
#include "PhoneSource.h"
#include "engine/FactStream.h"

namespace buzznet {

namespace {

constexpr int kPhoneNameChars = 32;
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kUnboundTimeoutUs = 60 * kSecond;
constexpr std::int64_t kSilentPhoneUs = 10 * kSecond;
constexpr std::int64_t kCloseGraceUs = 2 * kSecond;  // for the peer to answer a close

// Close codes of RFC 6455.
constexpr int kCloseGoingAway = 1001;
constexpr int kCloseUnsupported = 1003;
constexpr int kClosePolicy = 1008;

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

std::int64_t LanServer::steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

LanServer::LanServer(buzz::FactStream& facts, PressSink& sink, std::ostream& out, Clock clock,
                     QObject* parent)
    : QObject(parent),
      facts_(facts),
      sink_(sink),
      out_(out),
      clock_(clock ? std::move(clock) : Clock(steadyMicros)),
      results_(sink),
      pings_(sink, [this] { return now(); }),
      boards_(facts, [this] { return now(); }),
      desks_(
          facts, [this](const QString& line) { status(line); }, [this] { return now(); }) {
  lan_ = new LanListener([this] { return now(); }, [this](const QString& line) { status(line); },
                         this);
  lan_->setIncoming([this](std::unique_ptr<PeerConnection> peer) { accept(std::move(peer)); });
  tick_ = new QTimer(this);
  tick_->setInterval(10);
  connect(tick_, &QTimer::timeout, this, &LanServer::tick);
}

void LanServer::setResultsRoute(const ResultsRoute* route) {
  lan_->setResultsRoute(route);
}

LanServer::~LanServer() {
  stop();
}

bool LanServer::start(const LanSettings& settings, QString* error) {
  if (running()) return true;
  settings_ = settings;
  QString why;
  if (!lan_->listen(settings, &why)) {
    if (error != nullptr) *error = why;
    status(tr("не удалось открыть порт %1: %2").arg(settings.port).arg(why));
    return false;
  }
  begin();
  status(tr("сервер слушает порт %1").arg(lan_->port()));
  return true;
}

void LanServer::serve(PeerListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
  listener.setIncoming([this](std::unique_ptr<PeerConnection> peer) { accept(std::move(peer)); });
  begin();
}

void LanServer::configure(const LanSettings& settings) {
  if (!running()) settings_ = settings;
}

void LanServer::unserve(PeerListener& listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
  if (it == listeners_.end()) return;
  listener.setIncoming({});
  listeners_.erase(it);
}

void LanServer::begin() {
  if (active_) return;
  active_ = true;
  facts_.subscribe(*this);
  facts_.subscribe(results_);
  boards_.refresh();
  tick_->start();
}

void LanServer::stop() {
  if (!active_) return;
  active_ = false;
  tick_->stop();
  facts_.unsubscribe(*this);
  facts_.unsubscribe(results_);
  for (PeerListener* l : listeners_) l->setIncoming({});
  listeners_.clear();
  // Detached first: a close must not call back into the map being walked.
  std::map<PhoneId, std::unique_ptr<LanClient>> closing;
  closing.swap(clients_);
  for (auto& [id, c] : closing) {
    if (c->role == LanClient::Role::Phone) sink_.phoneLeft(id);
    c->send(QJsonObject{
        {"type", "error"}, {"code", "stopped"}, {"text", tr("Ведущий выключил сервер")}});
    // Destroyed right after: the transport finishes the close.
    c->connection().close(kCloseGoingAway, QStringLiteral("stopped"));
  }
  closing.clear();
  lan_->close();
  registry_.allLeft();
  status(tr("сервер остановлен"));
  emit connectionsChanged();
}

bool LanServer::running() const {
  return lan_->listening();
}

quint16 LanServer::port() const {
  return lan_->port();
}

int LanServer::phoneCount() const {
  int n = 0;
  for (const auto& [id, c] : clients_) n += c->open() && c->role == LanClient::Role::Phone ? 1 : 0;
  return n;
}

int LanServer::remoteCount() const {
  int n = 0;
  for (const auto& [id, c] : clients_) n += c->open() && c->role == LanClient::Role::Host ? 1 : 0;
  return n;
}

void LanServer::setDesk(HostDesk* desk) {
  desks_.setDesk(desk);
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
    text = tr("(ещё %n сообщений пропущено) ", nullptr,
              static_cast<int>(std::min<std::uint64_t>(statusSkipped_, INT_MAX))) +
           line;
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
// Connections

void LanServer::accept(std::unique_ptr<PeerConnection> peer) {
  if (static_cast<int>(clients_.size()) >= settings_.maxConnections) {
    status(tr("%1: соединений уже %2, новое закрыто")
               .arg(peer->origin().address)
               .arg(settings_.maxConnections));
    const QJsonObject full{
        {"type", "error"}, {"code", "full"}, {"text", tr("Сервер переполнен, попробуйте позже")}};
    peer->send(QString::fromUtf8(QJsonDocument(full).toJson(QJsonDocument::Compact)));
    peer->close(kClosePolicy, QStringLiteral("full"));
    return;  // destroyed: the transport finishes the close
  }
  const PhoneId id = nextId_++;
  PeerConnection& connection = *peer;
  auto c = std::make_unique<LanClient>(id, std::move(peer), now());
  LanClient& ref = *c;
  clients_[id] = std::move(c);
  QJsonObject hello = teamsMessage("hello");
  hello.insert("v", 1);
  hello.insert("lang", settings_.language);
  const buzz::GameFormat& format = facts_.snapshot().game();
  hello.insert("game", HallFrame::gameName(format));
  hello.insert("who", format.participants ? QStringLiteral("participant") : QStringLiteral("team"));
  ref.lastTeams = teamsMessage("teams");
  ref.send(hello);
  // Then what came before (a frame over the limit right behind the request).
  connection.setHandlers(
      PeerConnection::Handlers{[this, id](const QString& text) {
                                 if (LanClient* c = client(id)) onText(*c, text);
                               },
                               [this, id](PeerConnection::BadFrame kind, qint64 bytes) {
                                 if (LanClient* c = client(id)) badFrame(*c, kind, bytes);
                               },
                               [this, id] { onGone(id); }});
  emit connectionsChanged();
}

void LanServer::badFrame(LanClient& c, PeerConnection::BadFrame kind, qint64 bytes) {
  if (kind == PeerConnection::BadFrame::Binary) {
    reject(c, QStringLiteral("bad-frame"), tr("двоичный кадр"), kCloseUnsupported);
    return;
  }
  const ClientMessage m = FrameReader::tooLarge(bytes);
  reject(c, m.error, m.text, m.closeCode);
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
      registry_.left(c->token, c->id());
      status(tr("%1 отключился").arg(c->describe()));
    }
    c->abort();  // a peer that stopped reading is still connected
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
      boards_.refresh();
      status(tr("%1 подключено").arg(c.describe()));
      emit connectionsChanged();
      return;
    case Kind::Seen:
      return boards_.seen(m);
    case Kind::Press:
      return handlePress(c, m);
    case Kind::Pong:
      return pings_.pong(c, m);
    case Kind::Host:
      return handleHost(c, m);
    case Kind::Verdict:
      return desks_.verdict(c, m);
    case Kind::Dismiss:
      return desks_.dismiss(c, m);
    case Kind::StartQuestion:
    case Kind::CallTime:
    case Kind::ResetQuestion:
      return desks_.button(c, m);
    case Kind::Refused:
      break;
  }
  if (m.closeCode == 0) {
    c.fail(m.error, m.text, 0, now());
  } else {
    reject(c, m.error, m.text, m.closeCode);
  }
}

bool LanServer::refused(LanClient& c, PlayerRegistry::Refusal why) {
  using Refusal = PlayerRegistry::Refusal;
  switch (why) {
    case Refusal::None:
      return false;
    case Refusal::TooManyAttempts:
      reject(c, QStringLiteral("too-many-attempts"), tr("слишком много неверных попыток входа"),
             kClosePolicy);
      break;
    case Refusal::BadCode:
      reject(c, QStringLiteral("bad-code"), tr("неверный код игры"), 0);
      break;
    case Refusal::BadTeam:
      reject(c, QStringLiteral("bad-team"), tr("нет такой команды"), 0);
      break;
    case Refusal::BadToken:
      reject(c, QStringLiteral("bad-token"), tr("неизвестный токен, войдите заново"), 0);
      break;
  }
  return true;
}

void LanServer::handleJoin(LanClient& c, const ClientMessage& m) {
  QString token;
  if (refused(c, registry_.join(c.address().toStdString(), m.code, m.row, facts_.snapshot(), now(),
                                token)))
    return;
  bindPhone(c, token, *registry_.find(token));
}

void LanServer::handleResume(LanClient& c, const ClientMessage& m) {
  if (refused(c, registry_.resume(c.address().toStdString(), m.token, now()))) return;
  PlayerRegistry::Player& p = *registry_.find(m.token);
  // The player's older connection, if still open, gives way to this one.
  if (LanClient* old = client(p.current)) {
    if (old != &c)
      old->fail(QStringLiteral("replaced"), tr("Вход с другого соединения"), kCloseGoingAway,
                now());
  }
  bindPhone(c, m.token, p);
}

void LanServer::bindPhone(LanClient& c, const QString& token, PlayerRegistry::Player& p) {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  if (!PlayerRegistry::joinable(p.row, snap)) {
    // The team left the registration since: the player joins afresh.
    registry_.forget(token);
    reject(c, QStringLiteral("bad-team"), tr("команды больше нет"), 0);
    return;
  }
  const buzz::TeamLine& team = snap.teams[static_cast<std::size_t>(p.row)];
  c.role = LanClient::Role::Phone;
  c.row = p.row;
  c.token = token;
  c.teamName = QString::fromStdString(team.name);
  c.lastPongUs = now();
  pings_.joined(c);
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
  PlayerRegistry::Player& p = *registry_.find(c.token);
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
    sink_.press(PhonePress{c.id(), tag, team.button, m.phoneMs, t,
                           phoneSource(c.connection().origin().transport)});
    // Whether the others pressed earlier is known sooner: the window closes sooner.
    pings_.pressed(c, clients_, t);
  }
  deliverResults();
}

// ---------------------------------------------------------------------------
// The quiz master's remote

void LanServer::handleHost(LanClient& c, const ClientMessage& m) {
  const PlayerRegistry::Refusal why = registry_.admitHost(c.address().toStdString(), m.code, now());
  if (why == PlayerRegistry::Refusal::BadCode || !desks_.open()) {
    reject(c, QStringLiteral("bad-code"), tr("неверный код пульта ведущего"), 0);
    return;
  }
  if (refused(c, why)) return;
  c.role = LanClient::Role::Host;
  c.send(QJsonObject{{"type", "hosting"}});
  desks_.admit(c);
  status(tr("%1 подключён").arg(c.describe()));
  emit connectionsChanged();
}

// ---------------------------------------------------------------------------
// Facts and the 10 ms tick

void LanServer::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  boards_.onFact();
  desks_.onFact(fact);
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
    pings_.questionStarts();
}

void LanServer::tick() {
  const std::int64_t t = now();
  if (results_.waiting()) results_.settle(facts_.snapshot());
  deliverResults();
  pings_.send(clients_, t, facts_.snapshot().phase == buzz::Phase::Idle);
  if (teamsDirty_) sendTeams();
  if (phasesDirty_) sendPhases();
  boards_.sendIfChanged(clients_);
  desks_.sendIfChanged(clients_);

  // Deadlines: request heads, connections that never said who they are, phones
  // gone silent, closes the peer never answered. Closed after the walk: a close
  // changes the list walked.
  lan_->expire(t);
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
    PlayerRegistry::Player* p = registry_.find(tag->second.token);
    tags_.erase(tag);
    if (p == nullptr) continue;
    if (LanClient* c = client(p->current)) {
      c->send(msg);
      ++resultsSent_;
    } else {
      // Told when the player comes back.
      p->undelivered.push_back(msg);
      ++resultsQueued_;
    }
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
    if (!c->open() || c->role == LanClient::Role::Board || c->role == LanClient::Role::Host ||
        m == c->lastTeams)
      continue;
    c->lastTeams = m;
    c->send(m);
  }
}

}  // namespace buzznet
