/*
 * Binds phone connections to players, takes their presses and sends back results, phases and team
 * lists. A join or resume passes the registry first and then meets in bind, which every press
 * relies on. Each press gets a tag that leads from the engine's outcome back to the player's token
 * and press number, so a result finds the player even on a newer connection. Facts only set dirty
 * flags; sendChanges later compares each phone's new message with the last one it got and sends
 * the difference. Clients come from the connection book, players from the registry.
 */
#include "PhoneSessions.h"

#include <QJsonArray>
#include <cmath>
#include <variant>

#include "ConnectionBook.h"
#include "HallFrame.h"
#include "PhoneSource.h"
#include "PingScheduler.h"
#include "PressSink.h"
#include "engine/FactStream.h"

namespace buzznet {

namespace {

constexpr int kPhoneNameChars = 32;
constexpr int kCloseGoingAway = 1001;  // RFC 6455

QJsonObject resultMessage(const PressOutcome& o, std::uint32_t seq) {
  QJsonObject m{{"type", "result"},
                {"seq", static_cast<qint64>(seq)},
                {"result", QString::fromLatin1(outcomeWord(o.kind))}};
  using Kind = PressOutcome::Kind;
  if (o.kind == Kind::Tie) m.insert("won", o.won);
  if (o.kind == Kind::Tie || o.kind == Kind::Late)
    m.insert("winner", QString::fromStdString(o.winner).left(kPhoneNameChars));
  // gapTicks count tenths of a millisecond: 123.4 ticks round to 123 and go out as 12.3.
  if (o.kind == Kind::Late) m.insert("gapMs", std::round(o.gapTicks) / 10.0);
  if (!o.reason.empty()) m.insert("reason", QString::fromStdString(o.reason));
  return m;
}

}  // namespace

PhoneSessions::PhoneSessions(const buzz::FactStream& facts, PressSink& sink,
                             PlayerRegistry& registry, ConnectionBook& book, PingScheduler& pings,
                             Clock clock, Changed changed)
    : facts_(facts),
      sink_(sink),
      registry_(registry),
      book_(book),
      pings_(pings),
      clock_(std::move(clock)),
      changed_(std::move(changed)),
      results_(sink) {}

void PhoneSessions::follow(buzz::FactStream& facts) {
  facts.subscribe(results_);
}

void PhoneSessions::unfollow(buzz::FactStream& facts) {
  facts.unsubscribe(results_);
}

void PhoneSessions::greet(ClientSession& c, const QString& language) {
  QJsonObject hello = teamsMessage("hello");
  hello.insert("v", 1);
  hello.insert("lang", language);
  const buzz::GameFormat& format = facts_.snapshot().game();
  hello.insert("game", HallFrame::gameName(format));
  hello.insert("who", format.participants ? QStringLiteral("participant") : QStringLiteral("team"));
  // Not sent here, since hello carries the same list; remembering it lets sendTeams stay quiet
  // until the list differs.
  c.lastTeams = teamsMessage("teams");
  c.send(hello);
}

bool PhoneSessions::refused(ClientSession& c, PlayerRegistry::Refusal why) {
  using Refusal = PlayerRegistry::Refusal;
  switch (why) {
    case Refusal::None:
      return false;
    case Refusal::TooManyAttempts:
      book_.reject(c, QStringLiteral("too-many-attempts"),
                   tr("слишком много неверных попыток входа"), 1008);
      break;
    case Refusal::BadCode:
      book_.reject(c, QStringLiteral("bad-code"), tr("неверный код игры"), 0);
      break;
    case Refusal::BadTeam:
      book_.reject(c, QStringLiteral("bad-team"), tr("нет такой команды"), 0);
      break;
    case Refusal::BadToken:
      book_.reject(c, QStringLiteral("bad-token"), tr("неизвестный токен, войдите заново"), 0);
      break;
  }
  return true;
}

void PhoneSessions::join(ClientSession& c, const ClientMessage& m) {
  QString token;
  if (refused(c, registry_.join(c.address().toStdString(), m.code, m.row, facts_.snapshot(),
                                clock_(), token)))
    return;
  // The lookup cannot be null: a join that was not refused has just stored this token.
  bind(c, token, *registry_.find(token));
}

void PhoneSessions::resume(ClientSession& c, const ClientMessage& m) {
  if (refused(c, registry_.resume(c.address().toStdString(), m.token, clock_()))) return;
  PlayerRegistry::Player& p = *registry_.find(m.token);
  // The player's older connection, if still open, gives way to this one.
  if (ClientSession* old = book_.client(p.current)) {
    // A connection that resumes its own player again must not close itself.
    if (old != &c)
      old->fail(QStringLiteral("replaced"), tr("Вход с другого соединения"), kCloseGoingAway,
                clock_());
  }
  bind(c, m.token, p);
}

// The common end of join and resume. The session's fields are filled before anything is sent, and
// "joined" goes out ahead of the phase and the kept results, so the phone knows its row and token
// when those arrive.
void PhoneSessions::bind(ClientSession& c, const QString& token, PlayerRegistry::Player& p) {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  if (!PlayerRegistry::joinable(p.row, snap)) {
    // The team left the registration since: the player joins afresh.
    registry_.forget(token);
    // forget has erased the player, so p dangles from here on and must not be touched.
    book_.reject(c, QStringLiteral("bad-team"), tr("команды больше нет"), 0);
    return;
  }
  const buzz::TeamLine& team = snap.teams[static_cast<std::size_t>(p.row)];
  c.role = ClientSession::Role::Phone;
  c.row = p.row;
  c.token = token;
  c.teamName = QString::fromStdString(team.name);
  c.lastPongUs = clock_();
  pings_.joined(c);
  // From now on results go to this connection. When the replaced one is reported gone later, its
  // id no longer matches and the registry leaves this entry alone.
  p.current = c.id();
  sink_.phoneJoined(c.id(), team.button);
  c.send(QJsonObject{{"type", "joined"},
                     {"row", p.row},
                     {"name", c.teamName.left(kPhoneNameChars)},
                     {"button", team.button},
                     {"token", token}});
  // Remembered as sent, so the next sendPhases skips this phone unless something changed.
  c.lastPhase = phaseFor(p.row);
  c.send(c.lastPhase);
  for (const QJsonObject& r : p.undelivered) {
    c.send(r);
    ++resultsSent_;
  }
  p.undelivered.clear();
  book_.status(tr("%1 вошёл в игру").arg(c.describe()));
  changed_();
}

// Needs a c that bind has tied to a player still in the registry, since the lookup is dereferenced
// directly. Press numbers must rise from 1: with lastSeq at 7, numbers 5 and 7 are only
// acknowledged again, while 8 is taken.
void PhoneSessions::press(ClientSession& c, const ClientMessage& m) {
  const std::uint32_t s = m.number;
  PlayerRegistry::Player& p = *registry_.find(c.token);
  // A press sent again after a reconnect was taken already.
  if (s <= p.lastSeq) {
    c.send(QJsonObject{{"type", "got"}, {"seq", static_cast<qint64>(s)}});
    return;
  }
  // Used up before the checks below, so a press dropped for its rate or a greyed button is not
  // judged again when the phone repeats it.
  p.lastSeq = s;
  // Read before anything is sent or looked up, to keep the press's arrival time close to the real
  // one.
  const std::int64_t t = clock_();
  c.send(QJsonObject{{"type", "got"}, {"seq", static_cast<qint64>(s)}});
  ++pressesTaken_;
  const std::uint64_t tag = nextTag_++;
  // Stored before results_ or the sink hears of the tag, because deliverResults discards an
  // outcome whose tag it cannot find.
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
    pings_.pressed(c, book_.clients(), t);
  }
  // Outcomes that are ready now go out at once instead of waiting for the next settleResults.
  deliverResults();
}

void PhoneSessions::left(const ClientSession& c) {
  if (c.role != ClientSession::Role::Phone) return;
  sink_.phoneLeft(c.id());
  registry_.left(c.token, c.id());
  book_.status(tr("%1 отключился").arg(c.describe()));
}

// Only marks what is stale, so several facts between two sendChanges calls cost one pass over the
// clients. A change of teams marks the phases too.
void PhoneSessions::onFact(const buzz::GameFact& fact) {
  if (std::holds_alternative<buzz::fact::PhaseChanged>(fact) ||
      std::holds_alternative<buzz::fact::MayAnswer>(fact))
    phasesDirty_ = true;
  if (std::holds_alternative<buzz::fact::Teams>(fact)) {
    teamsDirty_ = true;
    phasesDirty_ = true;
  }
}

void PhoneSessions::settleResults() {
  if (results_.waiting()) results_.settle(facts_.snapshot());
  deliverResults();
}

void PhoneSessions::sendChanges() {
  if (teamsDirty_) sendTeams();
  if (phasesDirty_) sendPhases();
}

void PhoneSessions::deliverResults() {
  for (const PressOutcome& o : results_.take()) {
    const auto tag = tags_.find(o.tag);
    if (tag == tags_.end()) continue;
    // The number and the token are read before the erase below, which ends the tag's life; each
    // tag serves one outcome.
    const QJsonObject msg = resultMessage(o, tag->second.seq);
    PlayerRegistry::Player* p = registry_.find(tag->second.token);
    tags_.erase(tag);
    // The player was forgotten or gave way to another since the press, so nobody is left to tell.
    if (p == nullptr) continue;
    if (ClientSession* c = book_.client(p->current)) {
      c->send(msg);
      ++resultsSent_;
    } else {
      // Told when the player comes back.
      p->undelivered.push_back(msg);
      ++resultsQueued_;
    }
  }
}

// mayAnswer is a bit mask by row: with binary 101, rows 0 and 2 may answer and row 1 may not. The
// range check keeps the shift within the eight rows and makes an unbound row of -1 false.
QJsonObject PhoneSessions::phaseFor(int row) const {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  return QJsonObject{{"type", "phase"},
                     {"phase", HallFrame::phaseWord(snap.phase)},
                     {"text", HallFrame::statusText(snap).left(48)},
                     {"mayAnswer", row >= 0 && row < 8 && ((snap.mayAnswer >> row) & 1u) != 0}};
}

void PhoneSessions::sendPhases() {
  phasesDirty_ = false;
  for (auto& [id, c] : book_.clients()) {
    if (!c->open() || c->role != ClientSession::Role::Phone) continue;
    QJsonObject m = phaseFor(c->row);
    // Nobody waits for a phone whose team may not answer now.
    sink_.phoneMayPress(id, m.value("mayAnswer").toBool());
    // Compared only after the sink was told: bind fills lastPhase without calling phoneMayPress,
    // so skipping earlier would leave the sink without this phone's state.
    if (m == c->lastPhase) continue;
    c->lastPhase = m;
    c->send(m);
  }
}

QJsonObject PhoneSessions::teamsMessage(const char* type) const {
  return QJsonObject{{"type", QString::fromLatin1(type)},
                     {"teams", HallFrame::joinableTeams(facts_.snapshot(), kPhoneNameChars)}};
}

void PhoneSessions::sendTeams() {
  teamsDirty_ = false;
  const QJsonObject m = teamsMessage("teams");
  for (auto& [id, c] : book_.clients()) {
    // Connections without a role yet are included, as they may still be choosing a team to join.
    if (!c->open() || c->role == ClientSession::Role::Board ||
        c->role == ClientSession::Role::Host || m == c->lastTeams)
      continue;
    c->lastTeams = m;
    c->send(m);
  }
}

}  // namespace buzznet
