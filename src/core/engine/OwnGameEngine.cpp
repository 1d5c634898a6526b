/*
 * Runs a question as a small state machine in state_: idle while it is read, a five-second window,
 * judging, and a pause after an unanswered one. A press enters through judge, which freezes the
 * interrupted state, elapsed time and cost in judging_ and asks for a verdict. verdictGiven picks
 * that record up later, and afterVerdict scores it, then closes the question or lets the others go
 * on.
 */
#include "engine/OwnGameEngine.h"

#include "console/AppContext.h"
#include "engine/GameDisplay.h"
#include "engine/GameTexts.h"
#include "platform/Beeper.h"
#include "platform/MillisClock.h"
#include "platform/TimerHost.h"

namespace buzz {
namespace {

constexpr std::uint32_t kPauseMs = 3000;

}  // namespace

void OwnGameEngine::startQuestion() {
  st_.clockStartMs = clock_.nowMs();
  display_.showText(PageLabel::AnsweringTeam, "");
  display_.showText(PageLabel::Status, "");
  showClock(5, kBlack);
  state_ = OwnGameState::Window5;
}

void OwnGameEngine::resetQuestion() {
  display_.showText(PageLabel::Status, "");
  display_.showText(PageLabel::AnsweringTeam, "");
  showClock(-1, kBlack);
  state_ = OwnGameState::Idle;
}

void OwnGameEngine::quizMasterButton() {
  if (state_ != OwnGameState::Idle) return;
  beeper_.beep(BeepKind::Ok);
  OnStart();
}

// The -1 makes reactionText return nothing, so a press during the reading shows no time.
std::int64_t OwnGameEngine::reactionShown(std::uint32_t e) const {
  return state_ == OwnGameState::Window5 ? static_cast<std::int64_t>(e) : -1;
}

void OwnGameEngine::judge(int i, std::int32_t /*price*/, int d, std::uint32_t e,
                          const std::string& reaction) {
  TeamTable& teams = ctx_.teams;
  const OwnGameState s = state_;
  // Returning without a verdict box tells judgePress that the press was turned away.
  if (s == OwnGameState::Pause) {
    play("bummer.wav");
    return;
  }
  state_ = OwnGameState::Judging;
  showClock(-1, kBlack);
  // Red: pressed while the question was still being read.
  const Rgb c = s == OwnGameState::Window5 ? kGreen : kRed;
  display_.setTextColour(PageLabel::Status, c);
  display_.setTextColour(PageLabel::AnsweringTeam, c);
  display_.setCharHeight(PageLabel::Status, 44);
  display_.showText(PageLabel::Status, texts_.playerAnsweringStatus());
  display_.showText(PageLabel::AnsweringTeam, nameOf(i));
  playTeamSound(i);
  announcePress(i, PressKind::Answer);

  // The cost as the box stood when the press came.
  const int p = display_.valueSelection();
  const int f = display_.doubleChecked() ? 2 : 1;
  const bool known = p >= 0 && p < static_cast<int>(prices_.size());
  // With nothing selected the answer is worth 0. Position 2 of the plain costs, ticked, gives 30 *
  // 2 = 60.
  const Cost cost{p, known ? prices_[static_cast<std::size_t>(p)] * f : 0};
  // Must be filled before awaitVerdict: a screen may answer while the request is being published,
  // and verdictGiven then runs inside that call.
  judging_ = Judging{i, d, s, e, cost, noRisk_};
  awaitVerdict(texts_.playerVerdictQuestion(nameOf(i), teams.row(i).button),
               texts_.questionCaption(reaction));
}

void OwnGameEngine::verdictGiven(Verdict verdict) {
  const Judging j = judging_;
  Cost cost = j.cost;
  if (verdict == Verdict::No && j.noRisk) cost.value = 0;
  afterVerdict(j.row, j.mayAnswer, j.state, j.elapsedMs, cost, verdict);
}

void OwnGameEngine::afterVerdict(int i, int d, OwnGameState s, std::uint32_t e, Cost cost,
                                 Verdict verdict) {
  TeamTable& teams = ctx_.teams;
  const int v = cost.value;
  switch (verdict) {
    case Verdict::Cancel:
      // Time spent judging does not count: a press 2000 ms into the window resumes at 2000 ms.
      st_.clockStartMs = clock_.nowMs() - e;
      state_ = s;
      break;
    case Verdict::Yes:
      teams.setTeamScore(i, teams.row(i).score + v, true);
      // Moves on before OnReset; position 0 afterwards means the plain costs have wrapped to a new
      // topic.
      nextCost();
      OnReset();
      if (!packCosts_ && display_.valueSelection() == 0) play("newtopic.wav");
      break;
    case Verdict::No:
      teams.setTeamScore(i, teams.row(i).score - v, true);
      barFromQuestion(i);
      st_.clockStartMs = clock_.nowMs();
      // d was counted before this player was barred, so 1 means nobody is left to answer.
      if (d == 1) {
        endUnanswered();
      } else {
        state_ = s;
        // The others get a fresh five seconds.
        if (s == OwnGameState::Window5) showClock(5, kBlack);
      }
      break;
  }
  clearAnswerDisplay();
}

void OwnGameEngine::clockStep(std::uint32_t /*t*/, std::uint32_t s) {
  if (state_ != OwnGameState::Window5) return;
  if (s >= 5) {
    endUnanswered();
  } else {
    // Second 0 shows 5 and second 4 shows 1; at 5 the window ends.
    showClock(5 - static_cast<std::int32_t>(s), kBlack);
  }
}

void OwnGameEngine::unanswered() {
  // The unanswered question is spent: the next cost, after "50" a new topic.
  nextCost();
  play("beep.wav");
  // OnReset leaves the state Idle, so Pause has to be set after it. Leaving the window first also
  // keeps its clockTick from ending the question again.
  OnReset();
  state_ = OwnGameState::Pause;
  timers().setTimer(kPauseTimer, static_cast<int>(kPauseMs));
  if (!packCosts_ && display_.valueSelection() == 0) play("newtopic.wav");
}

void OwnGameEngine::nextCost() {
  noRisk_ = false;
  if (packCosts_) return;
  const int p = display_.valueSelection();
  // From "50" (4 + 1) % 5 gives 0, and no selection (-1) also gives 0.
  display_.selectValue((p + 1) % static_cast<int>(prices_.size()));
}

void OwnGameEngine::timerFired(int id) {
  // A question started during the pause has already left Pause, and the late timer must not
  // disturb it.
  if (id == kPauseTimer && state_ == OwnGameState::Pause) state_ = OwnGameState::Idle;
}

void OwnGameEngine::doubleToggled() {
  const int p = display_.valueSelection();
  fillCosts();
  // A pack's cell keeps its price; the plain box starts from its first cost.
  display_.selectValue(packCosts_ ? p : 0);
}

void OwnGameEngine::fillCosts() {
  const int f = display_.doubleChecked() ? 2 : 1;
  std::vector<std::string> costs;
  for (const std::int32_t price : prices_) costs.push_back(std::to_string(price * f));
  display_.setValueItems(std::move(costs));
}

// takePackCost has already checked the position against the prices, so prices_ cannot become empty
// here.
bool OwnGameEngine::packCostTaken(const PackCost& cost) {
  prices_ = cost.prices;
  packCosts_ = true;
  noRisk_ = cost.noRisk;
  fillCosts();
  display_.selectValue(cost.position);
  return true;
}

// Presses during the pause stay out of the press order; those made while the question is read
// count.
bool OwnGameEngine::questionOpen() const {
  return state_ != OwnGameState::Pause;
}

Phase OwnGameEngine::phase() const {
  switch (state_) {
    case OwnGameState::Window5:
      return Phase::TimeCalled;
    case OwnGameState::Judging:
      return Phase::Answering;
    default:
      return Phase::Idle;
  }
}

}  // namespace buzz
