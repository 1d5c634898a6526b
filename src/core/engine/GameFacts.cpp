/*
 * Numbers each game fact, folds it into one snapshot and then tells the listeners, so the snapshot
 * a listener reads already includes the fact it is given. publishing_ counts the facts on their
 * way out; while it is above zero, leaving listeners are only nulled and facts from
 * publishWhenDone wait in later_. The value-box setters feed the same path with a Stake fact when
 * the stake or checkbox changes.
 */
#include "engine/GameFacts.h"

#include <algorithm>

namespace buzz {
namespace {

// Joins the lambdas' call operators so std::visit picks one by fact type. With no catch-all among
// them, a new GameFact alternative without a handler does not compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

GameFacts::GameFacts(const GameFormat& format) {
  snap_.format = &format;
}

void GameFacts::subscribe(FactListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
}

void GameFacts::unsubscribe(FactListener& listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
  if (it == listeners_.end()) return;
  // Erasing here would shift later entries under publish's index loop, and one listener would miss
  // the fact.
  if (publishing_ > 0) {
    *it = nullptr;
    sweep_ = true;
  } else {
    listeners_.erase(it);
  }
}

void GameFacts::publish(const GameFact& fact) {
  ++snap_.sequence;
  apply(fact);
  // A listener may leave (a board closed) while the others are told: it is
  // nulled and swept once the outermost fact is out.
  const std::size_t n = listeners_.size();
  ++publishing_;
  // Indexed, since a subscribe from inside onFact may reallocate listeners_. The newcomer lies
  // past n and first hears the next fact.
  for (std::size_t i = 0; i < n; ++i) {
    if (listeners_[i] != nullptr) listeners_[i]->onFact(fact, snap_);
  }
  if (--publishing_ == 0 && sweep_) {
    sweep_ = false;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
  }
  if (publishing_ == 0 && !later_.empty()) {
    // Swapped out first, since publishing may queue more. If A and B wait and A's listeners queue
    // C, the inner publish drains C before B: A 7, C 8, B 9. Numbers are given on publishing, so
    // they still follow the order told.
    std::vector<GameFact> next;
    next.swap(later_);
    for (const GameFact& f : next) publish(f);
  }
}

void GameFacts::publishWhenDone(const GameFact& fact) {
  if (publishing_ == 0) {
    publish(fact);
  } else {
    later_.push_back(fact);
  }
}

// Signal leaves only its sequence number in the snapshot. PressesChanged keeps the reaction time
// of the last judged press.
void GameFacts::apply(const GameFact& fact) {
  std::visit(Overloaded{
                 [this](const fact::QuestionStarted&) {
                   ++snap_.question;
                   snap_.presses.clear();
                   snap_.reactionMs.reset();
                 },
                 [this](const fact::PhaseChanged& f) {
                   snap_.phase = f.phase;
                   snap_.phaseRow = f.row;
                   snap_.blitzQuestion = f.blitzQuestion;
                 },
                 [](const fact::Signal&) {},
                 [this](const fact::Clock& f) {
                   snap_.clockValue = f.value;
                   snap_.clockColour = f.colour;
                 },
                 [this](const fact::PressJudged& f) {
                   snap_.presses = f.presses;
                   snap_.reactionMs = f.reactionMs;
                 },
                 [this](const fact::PressesChanged& f) { snap_.presses = f.presses; },
                 [this](const fact::VerdictRequested& f) { snap_.verdict = f; },
                 [this](const fact::VerdictGiven&) { snap_.verdict.reset(); },
                 [this](const fact::FalseStartOpened& f) { snap_.falseStart = f; },
                 [this](const fact::FalseStartDismissed&) { snap_.falseStart.reset(); },
                 [this](const fact::Teams& f) {
                   snap_.teams = f.rows;
                   snap_.teamCount = f.teamCount;
                 },
                 [this](const fact::MayAnswer& f) { snap_.mayAnswer = f.rows; },
                 [this](const fact::Stake& f) {
                   snap_.stake = f.value;
                   snap_.doubled = f.doubled;
                 },
                 [this](const fact::History& f) {
                   snap_.canUndo = f.canUndo;
                   snap_.canRedo = f.canRedo;
                 },
                 [this](const fact::Pack& f) { snap_.pack = f.view; },
             },
             fact);
}

void GameFacts::setValueItems(const std::vector<std::string>& items) {
  items_ = items;
  selection_ = -1;
  emitStake();
}

void GameFacts::selectValue(int position) {
  selection_ = position;
  emitStake();
}

void GameFacts::setDoubleChecked(bool checked) {
  doubled_ = checked;
  emitStake();
}

// With items x1 to x4, position 2 gives "x3"; position 4 or -1 gives "". Comparing with the
// snapshot keeps a repeated selection from using up a sequence number.
void GameFacts::emitStake() {
  fact::Stake f;
  if (selection_ >= 0 && selection_ < static_cast<int>(items_.size()))
    f.value = items_[static_cast<std::size_t>(selection_)];
  f.doubled = doubled_;
  if (f.value == snap_.stake && f.doubled == snap_.doubled) return;
  publish(f);
}

}  // namespace buzz
