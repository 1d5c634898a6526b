/*
 * Turns frames from the quiz master's remotes into console commands run through the HostDesk, and
 * sends the game's state back to them as a "desk" JSON object. Game facts come in through onFact,
 * which marks the desk dirty and records which boxes were answered and by whom; sendIfChanged
 * later builds the message and sends it to the remotes whose last copy differs. The author of an
 * answer is known through answering_, which runFor sets around each command. When a box's command
 * is refused, lateMessage looks the box up in those records to say which answer counted.
 */
#include "RemoteDesk.h"

#include <algorithm>
#include <variant>

#include "HallFrame.h"
#include "engine/FactStream.h"
#include "engine/FormatWords.h"

namespace buzznet {

namespace {

constexpr std::size_t kAnswersKept = 16;  // answered boxes a late answer is told of

// Cancel leaves the switch for the shared return at the end, so a value outside the three also
// comes out as Cancel.
buzz::Verdict verdictOf(VerdictChoice choice) {
  switch (choice) {
    case VerdictChoice::Yes:
      return buzz::Verdict::Yes;
    case VerdictChoice::No:
      return buzz::Verdict::No;
    case VerdictChoice::Cancel:
      break;
  }
  return buzz::Verdict::Cancel;
}

// These words go into the late message's "verdict" key for the remote's code to read, so they stay
// untranslated, unlike its "text".
const char* verdictWord(buzz::Verdict v) {
  switch (v) {
    case buzz::Verdict::Yes:
      return "yes";
    case buzz::Verdict::No:
      return "no";
    case buzz::Verdict::Cancel:
      break;
  }
  return "cancel";
}

}  // namespace

RemoteDesk::RemoteDesk(const buzz::FactStream& facts, Status status, Clock clock)
    : facts_(facts), status_(std::move(status)), clock_(std::move(clock)) {}

// The message depends on desk_: without one it stops before the button keys. Marking it dirty lets
// the next sendIfChanged bring the connected remotes up to date.
void RemoteDesk::setDesk(HostDesk* desk) {
  desk_ = desk;
  dirty_ = true;
}

// Storing the message in lastDesk keeps the next sendIfChanged from sending the same one again.
// dirty_ is left alone, because other remotes may still be waiting for the change.
void RemoteDesk::admit(ClientSession& c) {
  c.lastDesk = message();
  c.send(c.lastDesk);
}

// desk_ is used unchecked, so callers test it first. onFact reads answering_, so only facts that
// arrive before command() returns are credited to this remote; after the reset to 0 they count as
// the console's.
HostDesk::Outcome RemoteDesk::runFor(const ClientSession& c, const buzz::ConsoleCommand& command) {
  answering_ = c.id();
  HostDesk::Outcome done = desk_->command(command);
  answering_ = 0;
  return done;
}

void RemoteDesk::verdict(ClientSession& c, const ClientMessage& m) {
  // Exactly one verdict counts, whoever answers first: the console's box, this
  // remote or another one. The console refuses any other, stale or repeated.
  if (desk_ != nullptr && m.frame > 0) {
    // The test for a positive number comes before this cast: -1 would otherwise become the huge
    // unsigned id 2^64-1.
    const HostDesk::Outcome done =
        runFor(c, buzz::cmd::GiveVerdict{static_cast<std::uint64_t>(m.frame), verdictOf(m.choice)});
    if (done.result.accepted()) {
      status_(tr("%1: ответ ведущего принят").arg(c.describe()));
      return;
    }
  }
  // Reached without a desk, with a box number of zero or less, and after a refusal of whatever
  // kind.
  c.send(lateMessage(c, true, m.frame));
}

void RemoteDesk::dismiss(ClientSession& c, const ClientMessage& m) {
  if (desk_ != nullptr && m.frame > 0) {
    const HostDesk::Outcome done =
        runFor(c, buzz::cmd::DismissFalseStart{static_cast<std::uint64_t>(m.frame)});
    if (done.result.accepted()) {
      status_(tr("%1: фальстарт закрыт").arg(c.describe()));
      return;
    }
  }
  c.send(lateMessage(c, false, m.frame));
}

QJsonObject RemoteDesk::lateMessage(const ClientSession& c, bool verdict, std::int64_t n) const {
  QJsonObject m{{"type", "late"},
                {"about", verdict ? QStringLiteral("verdict") : QStringLiteral("false-start")},
                {"n", static_cast<qint64>(n)}};
  const std::deque<BoxAnswer>& answered = verdict ? verdictsAnswered_ : falseStartsAnswered_;
  const auto it =
      std::find_if(answered.begin(), answered.end(), [n](const BoxAnswer& a) { return a.n == n; });
  // The box has been pushed out of the short queue or was never recorded, so the reply has neither
  // "by" nor "verdict", just the general text.
  if (it == answered.end()) {
    m.insert("text", verdict ? tr("Поздно: ответ уже принят") : tr("Поздно: фальстарт уже закрыт"));
    return m;
  }
  // With by = 7, remote 7 reads "this-remote" and remote 9 "other-remote". Since 0 stands for the
  // console, a remote's id must not be 0.
  const char* by = it->by == 0 ? "console" : it->by == c.id() ? "this-remote" : "other-remote";
  const QString where = it->by == 0        ? tr("с консоли")
                        : it->by == c.id() ? tr("с этого пульта")
                                           : tr("с другого пульта");
  m.insert("by", QString::fromLatin1(by));
  if (verdict) {
    m.insert("verdict", QString::fromLatin1(verdictWord(it->verdict)));
    // A choice the box did not offer has no word of its own.
    m.insert("text", it->word.isEmpty()
                         ? tr("Поздно: ответ уже принят (%1)").arg(where)
                         : tr("Поздно: ответ уже принят (%1, %2)").arg(it->word, where));
  } else {
    m.insert("text", tr("Поздно: фальстарт уже закрыт (%1)").arg(where));
  }
  return m;
}

QJsonArray RemoteDesk::commands() const {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  // An open box hides the ordinary buttons, and a verdict goes before a false start if both are
  // set. With no box and a format that has the call, the list is "start", "time", "reset".
  if (snap.verdict) return {QStringLiteral("verdict")};
  if (snap.falseStart) return {QStringLiteral("dismiss")};
  QJsonArray commands{QStringLiteral("start")};
  if (desk_ != nullptr && desk_->hasCallTime()) commands.append(QStringLiteral("time"));
  commands.append(QStringLiteral("reset"));
  return commands;
}

void RemoteDesk::button(ClientSession& c, const ClientMessage& m) {
  using Kind = ClientMessage::Kind;
  if (desk_ == nullptr) return;
  // Checked here as well as in commands(), because a remote can send a button it was not offered.
  if (m.kind == Kind::CallTime && !desk_->hasCallTime()) {
    c.fail(QStringLiteral("bad-frame"), tr("в этой игре нет кнопки \"Время!\""), 0, clock_());
    return;
  }
  // Any kind other than the first two becomes a reset, so the caller must pass only the three
  // button kinds. Each branch is wrapped in ConsoleCommand because the conditional operator needs
  // one common type.
  const buzz::ConsoleCommand command =
      m.kind == Kind::StartQuestion ? buzz::ConsoleCommand(buzz::cmd::StartQuestion{})
      : m.kind == Kind::CallTime    ? buzz::ConsoleCommand(buzz::cmd::CallTime{})
                                    : buzz::ConsoleCommand(buzz::cmd::ResetQuestion{});
  const HostDesk::Outcome done = runFor(c, command);
  // The console turned it down (its box owns the question): the remote is told why.
  if (!done.result.accepted()) {
    c.fail(QStringLiteral("not-now"), refusalText(done.result.refusal), 0, clock_());
    return;
  }
  // An accepted command can still carry a failure text; it goes to the status line, and the remote
  // is not told.
  if (!done.failure.empty())
    status_(QStringLiteral("%1: %2").arg(c.describe(), QString::fromStdString(done.failure)));
}

QString RemoteDesk::refusalText(buzz::Refusal why) {
  switch (why) {
    case buzz::Refusal::VerdictPending:
      return tr("сначала дайте вердикт");
    case buzz::Refusal::FalseStartOpen:
      return tr("сначала закройте фальстарт");
    case buzz::Refusal::NotStarted:
      return tr("игра ещё не начата");
    default:
      break;
  }
  // The others answer commands the remote does not send (or a box: "late").
  return QString::fromUtf8(buzz::refusalWords(why));
}

QJsonObject RemoteDesk::message() const {
  const buzz::GameSnapshot& snap = facts_.snapshot();
  QJsonObject m{{"type", "desk"},
                {"phase", HallFrame::phaseWord(snap.phase)},
                {"text", HallFrame::statusText(snap)},
                {"clock", snap.clockValue}};
  // phaseRow can be negative or past the teams, and either would index outside the vector. With 4
  // teams, rows 0 to 3 pass.
  const bool named = snap.phaseRow >= 0 && snap.phaseRow < static_cast<int>(snap.teams.size());
  m.insert("answering",
           named && (snap.phase == buzz::Phase::Answering || snap.phase == buzz::Phase::FalseStart)
               ? QString::fromStdString(snap.teams[static_cast<std::size_t>(snap.phaseRow)].name)
               : QString());
  // Without a desk the remote gets the state alone: no "start", "callTime", "commands" or box
  // keys.
  if (desk_ == nullptr) return m;
  // The descriptor's word in the console's language, as the game page shows
  // it: the formats' one table of words (engine/FormatWords.h).
  m.insert("start", QCoreApplication::translate(buzz::kFormatWordsContext,
                                                std::string(desk_->startWord()).c_str()));
  m.insert("callTime", desk_->hasCallTime());
  m.insert("commands", commands());
  if (const auto& f = snap.falseStart) {
    // The console's box has Qt's OK, in Qt's words (qtbase's translation;
    // named through variables, so our own .ts files do not take it over).
    static const char* const kQtContext = "QPlatformTheme";
    static const char* const kOk = "OK";
    // "n" is the box's id; the remote sends it back as the frame number that dismiss() passes to
    // the console. The verdict box below works the same way with verdict().
    m.insert("falseStart", QJsonObject{{"n", static_cast<qint64>(f->id)},
                                       {"caption", QString::fromStdString(f->caption)},
                                       {"text", QString::fromStdString(f->text)},
                                       {"button", QCoreApplication::translate(kQtContext, kOk)}});
  }
  if (const auto& v = snap.verdict) {
    QJsonArray choices;
    for (const std::string& choice : v->choices) choices.append(QString::fromStdString(choice));
    m.insert("verdict", QJsonObject{{"n", static_cast<qint64>(v->id)},
                                    {"caption", QString::fromStdString(v->caption)},
                                    {"text", QString::fromStdString(v->text)},
                                    {"choices", choices}});
  }
  return m;
}

void RemoteDesk::sendIfChanged(const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients) {
  if (!dirty_) return;
  // Cleared before the loop, so a fact that arrived during the sending would mark the desk dirty
  // again and not be lost.
  dirty_ = false;
  QJsonObject m;
  for (const auto& [id, c] : clients) {
    if (!c->open() || c->role != ClientSession::Role::Host) continue;
    // Built at most once per call, and not at all when no remote is open. An empty object can mean
    // "not built yet" because message() always sets "type".
    if (m.isEmpty()) m = message();
    if (m == c->lastDesk) continue;
    c->lastDesk = m;
    c->send(m);
  }
}

void RemoteDesk::onFact(const buzz::GameFact& fact) {
  // Set for every fact without judging whether it shows on the desk; the comparison with lastDesk
  // drops messages that come out the same.
  dirty_ = true;
  // The given verdict's fact is read only for its id and verdict, so the words are kept from the
  // request until then.
  if (const auto* asked = std::get_if<buzz::fact::VerdictRequested>(&fact))
    verdictChoices_ = asked->choices;
  if (const auto* given = std::get_if<buzz::fact::VerdictGiven>(&fact)) {
    // The verdict's numeric value is the index, so the enum's values must stay within 0 to 2 and
    // in the order of the choices.
    const std::string& word = verdictChoices_[static_cast<std::size_t>(given->verdict)];
    verdictsAnswered_.push_back({static_cast<std::int64_t>(given->id), given->verdict,
                                 QString::fromStdString(word), answering_});
    if (verdictsAnswered_.size() > kAnswersKept) verdictsAnswered_.pop_front();
  }
  if (const auto* closed = std::get_if<buzz::fact::FalseStartDismissed>(&fact)) {
    // Cancel and the empty word are fillers: lateMessage reads neither for a false start.
    falseStartsAnswered_.push_back(
        {static_cast<std::int64_t>(closed->id), buzz::Verdict::Cancel, {}, answering_});
    if (falseStartsAnswered_.size() > kAnswersKept) falseStartsAnswered_.pop_front();
  }
}

}  // namespace buzznet
