/*
 * Joins the server's parts and carries data between them, with little logic of its own. Listeners
 * hand new peers to book_, which reads their messages and calls back into route(); from there
 * sessions_, boards_, desks_ or pings_ take over. Facts about the game arrive through onFact(),
 * while tick() sends out changes and applies the deadlines. Both start() and serve() lead to
 * begin(), which begins following the game once; stop() undoes that and lets go of the listeners.
 */
#include "LanServer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <variant>

#include "LanListener.h"
#include "engine/FactStream.h"

namespace buzznet {

std::int64_t LanServer::steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Members are built in the header's order, with book_ and sessions_ last: earlier members may
// store the lambdas that reach those two but must not call them during construction. sessions_ is
// given registry_, book_ and pings_, so these must stay declared before it.
LanServer::LanServer(buzz::FactStream& facts, PressSink& sink, std::ostream& out, Clock clock,
                     QObject* parent)
    : QObject(parent),
      facts_(facts),
      sink_(sink),
      clock_(clock ? std::move(clock) : Clock(steadyMicros)),
      pings_(sink, [this] { return now(); }),
      boards_(facts, [this] { return now(); }),
      desks_(
          facts, [this](const QString& line) { status(line); }, [this] { return now(); }),
      book_(
          out, [this] { return now(); },
          ConnectionBook::Jobs{[this](ClientSession& c) { sessions_.greet(c, settings_.language); },
                               [this](ClientSession& c, const ClientMessage& m) { route(c, m); },
                               [this](ClientSession& c) { sessions_.left(c); },
                               [this](const QString& line) { emit statusLine(line); },
                               [this] { emit connectionsChanged(); }},
          *this),
      sessions_(
          facts, sink, registry_, book_, pings_, [this] { return now(); },
          [this] { emit connectionsChanged(); }) {
  lan_ = new LanListener([this] { return now(); }, [this](const QString& line) { status(line); },
                         this);
  lan_->setIncoming(
      [this](std::unique_ptr<PeerConnection> peer) { book_.accept(std::move(peer)); });
  tick_ = new QTimer(this);
  tick_->setInterval(10);
  connect(tick_, &QTimer::timeout, this, &LanServer::tick);
}

void LanServer::setPackMediaRoute(const PackMediaRoute* route) {
  lan_->setPackMediaRoute(route);
}

void LanServer::setResultsRoute(const ResultsRoute* route) {
  lan_->setResultsRoute(route);
}

// lan_ and tick_ are child objects, deleted by ~QObject after the members are gone, so the closing
// has to happen here, while book_ and sessions_ still exist.
LanServer::~LanServer() {
  stop();
}

// While the port is open, another call returns true and ignores its settings. A failed listen
// leaves the new settings_ in place, so a later serve() runs on them.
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
  listener.setIncoming(
      [this](std::unique_ptr<PeerConnection> peer) { book_.accept(std::move(peer)); });
  begin();
}

// The connection cap reaches book_ only through begin(), so call this before serve(); the language
// is read at each greeting.
void LanServer::configure(const LanSettings& settings) {
  if (!running()) settings_ = settings;
}

// Peers already handed over stay in book_; only new ones stop coming.
void LanServer::unserve(PeerListener& listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
  if (it == listeners_.end()) return;
  listener.setIncoming({});
  listeners_.erase(it);
}

void LanServer::begin() {
  // Set ahead of the active_ check, so that a start() after serve() still brings in its own cap.
  book_.setMaxConnections(settings_.maxConnections);
  if (active_) return;
  active_ = true;
  facts_.subscribe(*this);
  sessions_.follow(facts_);
  boards_.refresh();
  tick_->start();
}

void LanServer::stop() {
  if (!active_) return;
  // Cleared first, so a nested or repeated stop() returns at once.
  active_ = false;
  tick_->stop();
  facts_.unsubscribe(*this);
  sessions_.unfollow(facts_);
  // Unhooked before closeAll(), so no listener adds a peer while the connections are being closed.
  // After a restart each one needs serve() again.
  for (PeerListener* l : listeners_) l->setIncoming({});
  listeners_.clear();
  book_.closeAll([this](const ClientSession& c) {
    if (c.role == ClientRole::Phone) sink_.phoneLeft(c.id());
  });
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

void LanServer::setDesk(HostDesk* desk) {
  desks_.setDesk(desk);
}

void LanServer::route(ClientSession& c, const ClientMessage& m) {
  using Kind = ClientMessage::Kind;
  switch (m.kind) {
    case Kind::Join:
      return sessions_.join(c, m);
    case Kind::Resume:
      return sessions_.resume(c, m);
    case Kind::Press:
      return sessions_.press(c, m);
    case Kind::Pong:
      return pings_.pong(c, m);
    case Kind::Board:
      c.role = ClientRole::Board;
      // Its first frame answers the request, not a fact: no lag is taken from it.
      boards_.refresh();
      status(tr("%1 подключено").arg(c.describe()));
      emit connectionsChanged();
      return;
    case Kind::Seen:
      return boards_.seen(m);
    case Kind::Host:
      return admitHost(c, m);
    case Kind::Verdict:
      return desks_.verdict(c, m);
    case Kind::Dismiss:
      return desks_.dismiss(c, m);
    case Kind::StartQuestion:
    case Kind::CallTime:
    case Kind::ResetQuestion:
      return desks_.button(c, m);
    case Kind::Refused:
      return;  // the book answered it
  }
}

void LanServer::admitHost(ClientSession& c, const ClientMessage& m) {
  const PlayerRegistry::Refusal why = registry_.admitHost(c.address().toStdString(), m.code, now());
  // With no desk open even the right code is answered "bad-code", so a remote cannot tell that
  // case from a wrong code. The registry is asked first either way; its other refusals go to
  // sessions_.refused() below.
  if (why == PlayerRegistry::Refusal::BadCode || !desks_.open()) {
    book_.reject(c, QStringLiteral("bad-code"), tr("неверный код пульта ведущего"), 0);
    return;
  }
  if (sessions_.refused(c, why)) return;
  c.role = ClientRole::Host;
  c.send(QJsonObject{{"type", "hosting"}});
  desks_.admit(c);
  status(tr("%1 подключён").arg(c.describe()));
  emit connectionsChanged();
}

// The parameter now hides the member function now() in this body.
void LanServer::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  boards_.onFact();
  desks_.onFact(fact);
  sessions_.onFact(fact);
  // A new question: fresh clock samples for the presses to come.
  if (std::holds_alternative<buzz::fact::QuestionStarted>(fact) ||
      (std::holds_alternative<buzz::fact::PhaseChanged>(fact) &&
       now.phase == buzz::Phase::Question))
    pings_.questionStarts();
}

void LanServer::tick() {
  // One reading of the clock serves the pings and both expiry checks.
  const std::int64_t t = now();
  sessions_.settleResults();
  pings_.send(book_.clients(), t, facts_.snapshot().phase == buzz::Phase::Idle);
  sessions_.sendChanges();
  boards_.sendIfChanged(book_.clients());
  desks_.sendIfChanged(book_.clients());
  // Deadlines: request heads, then the connections' (ConnectionBook::expire).
  lan_->expire(t);
  book_.expire(t);
}

}  // namespace buzznet
