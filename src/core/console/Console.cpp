#include "console/Console.h"

#include <ostream>
#include <stdexcept>
#include <variant>

#include "engine/EngineFactory.h"
#include "link/KeyboardSource.h"
#include "link/Link.h"
#include "log/LogLine.h"
#include "log/LogReplay.h"
#include "log/StaleSaveFiles.h"
#include "platform/PathParts.h"
#include "platform/TimerHost.h"
#include "text/Cp1251.h"

namespace buzz {

namespace {

// The file called name in the score log's folder.
std::string besideLog(const ConsoleSettings& settings, std::string_view name) {
  const PathParts log = PathParts::of(settings.logPath);
  if (log.name == settings.logPath) return std::string(name);
  // The root ("/", "C:\\") keeps its separator.
  const char last = log.folder.back();
#ifdef _WIN32
  const bool separated = last == '/' || last == '\\' || last == ':';
#else
  const bool separated = last == '/';
#endif
  return log.folder + (separated ? "" : "/") + std::string(name);
}

std::string recordPathFor(const ConsoleSettings& settings) {
  if (!settings.recordPath.empty()) return settings.recordPath;
  return besideLog(settings, kGameRecordFileName);
}

std::string packStatePathFor(const ConsoleSettings& settings) {
  if (!settings.packStatePath.empty()) return settings.packStatePath;
  return besideLog(settings, kPackStateFileName);
}

const GameFormat& formatOf(const ConsoleSettings& settings) {
  if (settings.format == nullptr) throw std::invalid_argument("the console needs a format");
  return *settings.format;
}

}  // namespace

Console::Console(ConsoleSettings settings, const ConsolePorts& ports)
    : clock_(ports.clock),
      files_(ports.files),
      log_(settings.logPath, ports.files),
      journal_(settings.logPath + ".undo", ports.files),
      history_(log_, journal_),
      relay_(log_),
      ctx_(relay_, ports.beeper),
      out_(ports.out),
      facts_(formatOf(settings)),
      record_(recordPathFor(settings), ports.files, ports.clock, ports.out,
              std::string(facts_.snapshot().game().key), ports.wallClock),
      pack_(ports.files, packStatePathFor(settings), ports.out),
      resume_(settings.valueBox) {
  ctx_.fixGame(facts_.snapshot().game(), settings.portName);
  if (ctx_.keyboardMode) {
    auto keyboard = std::make_unique<KeyboardSource>(ports.clock);
    keyboard_ = keyboard.get();
    sources_.add(std::move(keyboard));
  } else {
    auto box = std::make_unique<Link>(ports.clock, ports.opener);
    box_ = box.get();
    sources_.add(std::move(box));
  }

  display_.subscribe(facts_);
  display_.setValueItems(format().valueItems);
  engine_ = makeQuestionEngine(EngineDeps{ctx_, display_, facts_, ports.clock, ports.random,
                                          ports.sounds, ports.beeper, sources_, out_, ports.texts});

  // No view is attached yet, so the replay's own refresh shows nothing; the
  // front end's first showing fills every page.
  try {
    // Only files of processes that are gone: a second console in the same
    // folder may be saving right now.
    removeStaleSaveFiles(files_, log_.path());
    removeStaleSaveFiles(files_, journal_.path());
    removeStaleSaveFiles(files_, pack_.statePath());
  } catch (const ScoreLogError& e) {
    // Housekeeping only; the replay below reports a folder it cannot read.
    out_ << "Cannot clean up after interrupted saves: " << e.what() << "\n" << std::flush;
  }
  try {
    replayLog(ctx_.teams, files_, log_.path());
    // The undo history reads the same log; it only follows once it could.
    if (const auto note = history_.load(ctx_.teams.teamCount()))
      out_ << *note << "\n" << std::flush;
    relay_.setHistory(&history_);
  } catch (const ScoreLogError& e) {
    replayError_ = e;
  }
  relay_.onChangeDone([this] {
    record_.changeDone();
    publishHistory();
  });
  ctx_.teams.setViews(this);
  // The hall starts from the replayed teams.
  refreshTeamViews(ctx_.teams);
  publishHistory();
  record_.open(facts_.snapshot().teams, facts_.snapshot().teamCount, logTail());
  facts_.subscribe(record_);
  relay_.onAppended([this](int index, const TeamRecord& row) {
    record_.lineAppended(index, row.score, row.money);
  });
  relay_.onScoresReset(
      [this] { record_.clear(facts_.snapshot().teams, facts_.snapshot().teamCount); });
  pack_.load();
  facts_.subscribe(*this);
}

std::optional<GameRecord::LogTail> Console::logTail() const {
  // Rows the replay did not read from the log are nothing to catch up with.
  if (replayError_) return std::nullopt;
  const UndoHistory::LastWrite& last = history_.lastWrite();
  GameRecord::LogTail tail;
  switch (last.kind) {
    case UndoHistory::LastWrite::Kind::Undo:
      tail.cause = rec::Cause::Undo;
      break;
    case UndoHistory::LastWrite::Kind::Redo:
      tail.cause = rec::Cause::Redo;
      break;
    case UndoHistory::LastWrite::Kind::Change:
    case UndoHistory::LastWrite::Kind::None:
      tail.cause = rec::Cause::Change;
      break;
  }
  if (last.kind != UndoHistory::LastWrite::Kind::None) {
    TeamLines& before = tail.before.emplace();
    for (std::size_t i = 0; i < before.size(); ++i) {
      const TeamRecord& r = last.before[i];
      before[i] = {r.name, r.button, r.money, r.score};
    }
  }
  return tail;
}

Console::~Console() {
  facts_.unsubscribe(*this);
  facts_.unsubscribe(record_);
  display_.unsubscribe(*this);
  ctx_.teams.setViews(nullptr);
}

ButtonSource* Console::addSource(std::unique_ptr<ButtonSource> source) {
  // A source whose stamps are mapped onto the console's clock puts every
  // source on that clock.
  if (source && source->descriptor().commonClock) playWithPhones();
  return sources_.add(std::move(source));
}

void Console::playWithPhones() {
  // A phone's press carries its own time: every source goes on one clock, so
  // the lock-out, the ties and the press order compare like with like.
  sources_.setCommonClock(&clock_);
  if (box_ == nullptr) return;
  box_->mapClock(true);
  // The time command blocks the poll for its reply: only between questions.
  box_->setClockGate([this] { return facts_.snapshot().phase == Phase::Idle; });
}

void Console::start(TimerHost& timers, GameDialogs& dialogs) {
  if (started_) return;
  started_ = true;
  engine_->bind(timers, dialogs);
  // The link never fails outright: an absent port is retried, and a silent
  // box shows up in the reset below.
  if (box_ != nullptr) box_->open(ctx_.portName, kBaudRate);
  for (const TimerPlan& t : kGameTimers) timers.setTimer(t.id, t.periodMs);
  engine_->prepareDisplays();
  display_.selectValue(0);
  ctx_.teams.refreshTeamViews();
  engine_->OnReset();
  // After the reset, which selects the first item (and clears the "блиц" tick).
  if (resume_) resumeValueBox(*resume_);
  // A pack opened before the start (--pack) prices its chosen cell now.
  applyPackCost();
  reported_ = valueBox();
  reportMoves_ = true;
  display_.subscribe(*this);
}

template <typename Command>
void Console::reportingOnce(Command command) {
  ++reportsHeld_;
  try {
    command();
  } catch (...) {
    --reportsHeld_;
    throw;
  }
  --reportsHeld_;
  reportValueBox();
}

CommandResult Console::command(const ConsoleCommand& command) {
  return std::visit([this](const auto& c) { return run(c); }, command);
}

Refusal Console::questionRefusal(const std::optional<Phase>& expect) const {
  if (!started_) return Refusal::NotStarted;
  if (const auto& box = engine_->pendingBox())
    return box->falseStart ? Refusal::FalseStartOpen : Refusal::VerdictPending;
  if (expect && *expect != facts_.snapshot().phase) return Refusal::WrongPhase;
  return Refusal::None;
}

CommandResult Console::run(const cmd::StartQuestion& c) {
  const Refusal why = questionRefusal(c.expect);
  if (why == Refusal::None) engine_->OnStart();
  return {why};
}

CommandResult Console::run(const cmd::CallTime& c) {
  const Refusal why = questionRefusal(c.expect);
  if (why == Refusal::None) engine_->OnRestart();
  return {why};
}

CommandResult Console::run(const cmd::ResetQuestion& c) {
  const Refusal why = questionRefusal(c.expect);
  if (why == Refusal::None) engine_->OnReset();
  return {why};
}

namespace {

// Why an answer to box id, of the kind wanted, does not fit what waits now.
Refusal boxRefusal(const std::optional<QuestionEngine::PendingBox>& box, std::uint64_t last,
                   std::uint64_t id, bool falseStart) {
  if (box && box->id == id) {
    if (box->falseStart == falseStart) return Refusal::None;
    return box->falseStart ? Refusal::FalseStartOpen : Refusal::VerdictPending;
  }
  // A box already answered, or one before it: another screen was first.
  if (id != 0 && id <= last) return Refusal::Stale;
  if (box) return box->falseStart ? Refusal::FalseStartOpen : Refusal::VerdictPending;
  return falseStart ? Refusal::NoFalseStart : Refusal::NoVerdict;
}

}  // namespace

CommandResult Console::run(const cmd::GiveVerdict& c) {
  const Refusal why = boxRefusal(engine_->pendingBox(), engine_->lastRequest(), c.requestId, false);
  if (why == Refusal::None) engine_->giveVerdict(c.requestId, c.verdict);
  return {why};
}

CommandResult Console::run(const cmd::DismissFalseStart& c) {
  const Refusal why = boxRefusal(engine_->pendingBox(), engine_->lastRequest(), c.requestId, true);
  if (why == Refusal::None) engine_->dismissFalseStart(c.requestId);
  return {why};
}

CommandResult Console::run(const cmd::ChooseValue& c) {
  if (c.position < 0 || c.position >= static_cast<int>(display_.valueItems().size()))
    return {Refusal::NoSuchValue};
  if (c.position == display_.valueSelection()) return {Refusal::Unchanged};
  applyValue(c.position);
  return {};
}

CommandResult Console::run(const cmd::ToggleDouble& c) {
  if (!format().checkbox) return {Refusal::NoCheckbox};
  if (c.checked == display_.doubleChecked()) return {Refusal::Unchanged};
  applyDouble(c.checked);
  return {};
}

CommandResult Console::run(const cmd::Undo&) {
  if (!history_.canUndo()) return {Refusal::NothingToUndo};
  // Recorded once its lines are in the log: an undo that failed did not happen.
  const TeamRows rows = history_.undo();
  record_.undoing();
  const GameRecord::HistoryScope scope(record_);
  storeFromHistory(rows);
  return {};
}

CommandResult Console::run(const cmd::Redo&) {
  if (!history_.canRedo()) return {Refusal::NothingToRedo};
  const TeamRows rows = history_.redo();
  record_.redoing();
  const GameRecord::HistoryScope scope(record_);
  storeFromHistory(rows);
  return {};
}

std::optional<std::string> Console::packToResume() const {
  if (pack_.open() || !pack_.remembered()) return std::nullopt;
  return pack_.remembered()->path;
}

Refusal Console::packRefusal() const {
  if (!started_) return Refusal::None;
  if (const auto& box = engine_->pendingBox())
    return box->falseStart ? Refusal::FalseStartOpen : Refusal::VerdictPending;
  if (facts_.snapshot().phase != Phase::Idle) return Refusal::QuestionRunning;
  return Refusal::None;
}

void Console::publishPack() {
  facts_.publishWhenDone(fact::Pack{pack_.view()});
}

void Console::applyPackCost() {
  if (!started_ || pack_.chosenQuestion() == nullptr) return;
  const PackPlay::Cost cost = pack_.chosenCost();
  reportingOnce([&] {
    (void)engine_->takePackCost(QuestionEngine::PackCost{cost.prices, cost.position, cost.noRisk});
  });
}

CommandResult Console::run(const cmd::OpenPack& c) {
  if (const Refusal why = packRefusal(); why != Refusal::None) return {why};
  const Refusal why = pack_.openPack(c, format().pack == GameFormat::Pack::Grid);
  if (why != Refusal::None) return {why};
  applyPackCost();
  publishPack();
  return {};
}

CommandResult Console::run(const cmd::PickCell& c) {
  if (const Refusal why = packRefusal(); why != Refusal::None) return {why};
  const Refusal why = pack_.pick(c);
  if (why != Refusal::None) return {why};
  // A new cell is a new question: whoever was barred from the last may answer.
  if (started_) engine_->OnReset();
  applyPackCost();
  publishPack();
  return {};
}

CommandResult Console::run(const cmd::ChangeRound& c) {
  if (const Refusal why = packRefusal(); why != Refusal::None) return {why};
  const Refusal why = pack_.changeRound(c);
  if (why == Refusal::None) publishPack();
  return {why};
}

CommandResult Console::run(const cmd::NextQuestion& c) {
  if (const Refusal why = packRefusal(); why != Refusal::None) return {why};
  const Refusal why = pack_.next(c);
  if (why == Refusal::None) publishPack();
  return {why};
}

CommandResult Console::run(const cmd::RevealQuestion& c) {
  // The text may go up while the question is read or its time runs.
  const Refusal why = pack_.reveal(c);
  if (why == Refusal::None) publishPack();
  return {why};
}

CommandResult Console::run(const cmd::AnswerToHall& c) {
  const Refusal why = pack_.answerToHall(c);
  if (why == Refusal::None) publishPack();
  return {why};
}

CommandResult Console::run(const cmd::EnterStake& c) {
  if (!started_) return {Refusal::NotStarted};
  if (const auto& box = engine_->pendingBox())
    return {box->falseStart ? Refusal::FalseStartOpen : Refusal::VerdictPending};
  if (const Refusal why = pack_.canStake(c.points); why != Refusal::None) return {why};
  bool taken = false;
  reportingOnce([&] {
    taken = engine_->takePackCost(QuestionEngine::PackCost{
        {c.points}, 0, pack_.chosenQuestion()->kind == pack::Question::Kind::NoRisk});
  });
  if (!taken) return {Refusal::NoStake};
  pack_.setStake(c.points);
  publishPack();
  return {};
}

CommandResult Console::run(const cmd::GiveQuestion& c) {
  if (!started_) return {Refusal::NotStarted};
  if (const Refusal why = packRefusal(); why != Refusal::None) return {why};
  if (const Refusal why = pack_.canGive(); why != Refusal::None) return {why};
  const TeamTable& teams = ctx_.teams;
  if (c.row < 0 || c.row >= teams.teamCount() || !teams.row(c.row).named() ||
      teams.row(c.row).button == 0)
    return {Refusal::NoSuchTeam};
  // Only the receiver may answer until the question ends ("Сбросить" too).
  for (int i = 0; i < TeamTable::kRows; ++i)
    if (i != c.row) engine_->barFromQuestion(i);
  engine_->enableTeamRows();
  pack_.setReceiver(c.row);
  publishPack();
  return {};
}

void Console::onFact(const GameFact& fact, const GameSnapshot& now) {
  if (std::holds_alternative<fact::QuestionStarted>(fact)) {
    if (pack_.questionBegan()) publishPack();
  } else if (std::holds_alternative<fact::PhaseChanged>(fact)) {
    // Idle after a wrong answer that leaves others to answer is not the end.
    if (now.phase == Phase::Idle && engine_->questionOver() && pack_.questionEnded()) publishPack();
  }
}

bool Console::giveVerdict(Verdict verdict) {
  const auto& asked = facts_.snapshot().verdict;
  return asked && command(cmd::GiveVerdict{asked->id, verdict}).accepted();
}

bool Console::dismissFalseStart() {
  const auto& open = facts_.snapshot().falseStart;
  return open && command(cmd::DismissFalseStart{open->id}).accepted();
}

void Console::applyValue(int position) {
  reportingOnce([&] {
    display_.selectValue(position);
    engine_->OnValueChange();
  });
}

void Console::applyDouble(bool checked) {
  // The tick moves the item too ("x3", the first cost): one report for both.
  reportingOnce([&] {
    display_.setDoubleChecked(checked);
    engine_->OnDoubleToggle();
  });
}

ValueBoxChoice Console::valueBox() const {
  return {display_.valueSelection(), display_.doubleChecked()};
}

void Console::resumeValueBox(const ValueBoxChoice& choice) {
  // The quiz master's own two controls, so the engine takes the state a click
  // gives it (blitz on, the doubled costs). The tick comes first: it refills
  // or re-selects the items.
  if (choice.doubled && format().checkbox) applyDouble(true);
  if (choice.position >= 0 && choice.position < static_cast<int>(display_.valueItems().size()))
    applyValue(choice.position);
}

void Console::selectValue(int /*position*/) {
  reportValueBox();
}

void Console::setDoubleChecked(bool /*checked*/) {
  reportValueBox();
}

void Console::reportValueBox() {
  if (!reportMoves_ || reportsHeld_ > 0) return;
  const ValueBoxChoice now = valueBox();
  // A refilled box has no selection until its first item is chosen a moment later.
  if (now.position < 0 || now == reported_) return;
  reported_ = now;
  if (valueBoxListener_) valueBoxListener_(now);
}

std::string Console::readProtocol() {
  return log_.readText();
}

void Console::writeCurrentScores() {
  TeamTable& table = ctx_.teams;
  const TeamTable::Change change(table);
  for (int i = 0; i < table.teamCount(); ++i) relay_.appendLogLine(i, table.row(i));
}

std::optional<ScoreLogError> Console::saveProtocol(std::string_view editorText) {
  log_.saveText(editorText);
  // The quiz master rewrote the record: what came before is no longer a step
  // to take back.
  try {
    if (const auto note = history_.restart(ctx_.teams.teamCount())) out_ << *note << "\n";
    relay_.setHistory(&history_);
  } catch (const ScoreLogError& e) {
    relay_.setHistory(nullptr);
    out_ << "Undo history stopped: " << e.what() << "\n";
  }
  out_ << std::flush;
  publishHistory();
  std::optional<ScoreLogError> unread;
  try {
    replayLog(ctx_.teams, files_, log_.path());
  } catch (const ScoreLogError& e) {
    unread = e;
  }
  ctx_.teams.refreshTeamViews();
  return unread;
}

void Console::storeFromHistory(const TeamRows& rows) {
  ctx_.teams.storeRows(rows);
  publishHistory();
  ctx_.teams.refreshTeamViews();
}

void Console::publishHistory() {
  const GameSnapshot& s = facts_.snapshot();
  if (s.canUndo == history_.canUndo() && s.canRedo == history_.canRedo()) return;
  facts_.publish(fact::History{history_.canUndo(), history_.canRedo()});
}

void Console::fireTimer(int id) {
  engine_->OnTimer(id);
}

void Console::repaintClock() {
  if (started_) engine_->repaintClock();
}

void Console::setPresentationHooks(PresentationHooks* hooks) {
  engine_->setPresentationHooks(hooks);
}

void Console::renameTeams(const std::array<std::string, TeamTable::kRows>& names) {
  TeamTable& table = ctx_.teams;
  {
    const TeamTable::Change change(table);
    for (int i = 0; i < TeamTable::kRows; ++i) {
      const std::string& name = names[static_cast<std::size_t>(i)];
      // The log must hold every name it is given, and give it back.
      if (LogLine::holdsName(name)) table.setTeamName(i, name, true);
    }
  }
  table.refreshTeamViews();
}

void Console::assignButton(int row, int button) {
  if (row < 0 || row >= TeamTable::kRows) return;
  ctx_.teams.setTeamButton(row, button, true);
  ctx_.teams.refreshTeamViews();
}

void Console::releaseButtons() {
  TeamTable& table = ctx_.teams;
  {
    const TeamTable::Change change(table);
    for (int i = 0; i < TeamTable::kRows; ++i) table.setTeamButton(i, 0, true);
  }
  table.refreshTeamViews();
}

void Console::resetScores() {
  ctx_.teams.resetScores(ctx_.teams.startingCapital());
}

void Console::refreshTeams() {
  ctx_.teams.refreshTeamViews();
}

void Console::refreshTeamViews(const TeamTable& table) {
  if (views_ != nullptr) views_->refreshTeamViews(table);
  // The rows a team may answer from follow the table at once, not at the next tick.
  if (started_) engine_->enableTeamRows();
  fact::Teams f;
  f.teamCount = table.teamCount();
  for (int i = 0; i < TeamTable::kRows; ++i) {
    const TeamRecord& r = table.row(i);
    TeamLine& line = f.rows[static_cast<std::size_t>(i)];
    line.name = r.name;
    line.button = r.button;
    line.money = r.money;
    line.score = r.score;
  }
  facts_.publish(f);
}

}  // namespace buzz
