/*
 * Runs a question as a state machine, compiled once per rule set, with Rules::kRandomDelay
 * choosing the branches. A question goes from Idle to Announced, through Delay where the rules
 * have one, to a signal phase and then an answer window that clockStep counts down. A press moves
 * it to Judging: judge stores the interrupted state and the count of eligible teams in judging_,
 * opens a box and returns. falseStartClosed or verdictGiven later picks up from that data, going
 * back, opening a 20-second round or ending the question.
 */
#include "engine/RingEngine.h"

#include "console/AppContext.h"
#include "engine/GameDisplay.h"
#include "engine/GameFacts.h"
#include "engine/GameTexts.h"
#include "platform/Beeper.h"
#include "platform/MillisClock.h"
#include "platform/RandomSource.h"
#include "platform/TimerHost.h"

namespace buzz {
namespace {

constexpr int kStakeCount = 3;  // stakes 1..3
constexpr std::uint32_t kSignalMs = 1000;
// The delay is this base plus a draw below the spread: 200 + 0..499 gives 200..699 ms.
constexpr int kDelayBaseMs = 200;
constexpr std::uint32_t kDelaySpreadMs = 500;

}  // namespace

template <typename Rules>
void RingEngine<Rules>::enterPhase(State s) {
  if constexpr (Rules::kRandomDelay) {
    state() = s;
    if (s == State::Delay) {
      // Replaces a pending delay: the signal comes once, after the last call.
      timers().setTimer(kDelayTimer,
                        kDelayBaseMs + static_cast<int>(random_.below(kDelaySpreadMs)));
      return;
    }
  }
  // Only the two signal phases go further. Without the random delay, a call with another state
  // changes nothing.
  if (s != State::Signal60 && s != State::Signal20) return;
  const int seconds = s == State::Signal60 ? 60 : 20;
  showClock(seconds, kBlack);
  // clockStep measures the length of the signal from this moment.
  st_.clockStartMs = clock_.nowMs();
  play("1sec.wav");
  state() = s;
  facts_.publish(fact::Signal{seconds});
}

template <typename Rules>
void RingEngine<Rules>::startQuestion() {
  display_.showText(PageLabel::AnsweringTeam, "");
  display_.showText(PageLabel::Status, "");
  showClock(60, kRed);
  state() = State::Announced;
  // The next click the quiz master makes is "Время!".
  display_.focusRestartButton();
}

template <typename Rules>
void RingEngine<Rules>::callTime() {
  if constexpr (Rules::kRandomDelay) {
    enterPhase(State::Delay);
  } else {
    enterPhase(State::Signal60);
  }
}

template <typename Rules>
void RingEngine<Rules>::resetQuestion() {
  display_.showText(PageLabel::Status, "");
  display_.showText(PageLabel::AnsweringTeam, "");
  showClock(-1, kBlack);
  state() = State::Idle;
}

template <typename Rules>
void RingEngine<Rules>::quizMasterButton() {
  // In other states the button is ignored, so pressing it again during the delay, the signal or a
  // judgement restarts nothing.
  if (state() == State::Idle) {
    beeper_.beep(BeepKind::Ok);
    OnStart();
  } else if (state() == State::Announced) {
    OnRestart();
  }
}

template <typename Rules>
std::int64_t RingEngine<Rules>::reactionShown(std::uint32_t e) const {
  switch (state()) {
    case State::Signal60:
    case State::Signal20:
    case State::Window20:
      return e;
    case State::Window60:
      // Window60 was started when the signal ended, a second after it began.
      return static_cast<std::int64_t>(e) + kSignalMs;
    // Before the signal there is nothing to measure a reaction from.
    default:
      return -1;
  }
}

template <typename Rules>
void RingEngine<Rules>::judge(int i, std::int32_t /*price*/, int d, std::uint32_t e,
                              const std::string& reaction) {
  // Taken before the promotion below, so that a cancelled verdict returns to the state the press
  // really interrupted and not to Signal60.
  const State s = state();
  if constexpr (Rules::kRandomDelay) {
    // The last team that may answer cannot start falsely: its press is an answer.
    if (d == 1 && (s == State::Announced || s == State::Delay)) state() = State::Signal60;
  }
  const State now = state();
  if (now == State::Idle) return;
  bool beforeSignal = now == State::Announced;
  if constexpr (Rules::kRandomDelay) beforeSignal = beforeSignal || now == State::Delay;
  if (beforeSignal) {
    falseStart(i, d, s);
  } else {
    answer(i, d, s, e, reaction);
  }
}

template <typename Rules>
void RingEngine<Rules>::falseStart(int i, int d, State s) {
  TeamTable& teams = ctx_.teams;
  if constexpr (Rules::kRandomDelay) state() = State::Announced;
  display_.setCharHeight(PageLabel::Status, 72);
  display_.setTextColour(PageLabel::Status, kBlack);
  display_.showText(PageLabel::Status, texts_.falseStartStatus());
  if constexpr (Rules::kRandomDelay) display_.bringStatusToTop();
  display_.setTextColour(PageLabel::AnsweringTeam, kBlack);
  display_.showText(PageLabel::AnsweringTeam, nameOf(i));
  // d was counted before this bar and still includes row i: d == 2 means one other team is left.
  barFromQuestion(i);
  play("window.wav");

  state() = State::Judging;
  announcePress(i, PressKind::FalseStart);
  // awaitFalseStart does not wait for the answer, so what the continuation needs must be stored
  // before it is called. The elapsed time is 0 because a false start never uses it.
  judging_ = Judging{i, d, s, 0};
  awaitFalseStart(texts_.falseStartMessage(nameOf(i), teams.row(i).button),
                  texts_.falseStartCaption());
}

template <typename Rules>
void RingEngine<Rules>::falseStartClosed() {
  // The row is not passed on, since falseStart has already barred it.
  const Judging j = judging_;
  afterFalseStart(j.mayAnswer, j.state);
}

template <typename Rules>
void RingEngine<Rules>::verdictGiven(Verdict verdict) {
  const Judging j = judging_;
  afterVerdict(j.row, j.mayAnswer, j.state, j.elapsedMs, verdict);
}

template <typename Rules>
void RingEngine<Rules>::afterFalseStart(int d, State s) {
  if constexpr (Rules::kRandomDelay) {
    // The blank is brief: in Announced or Delay, clockStep paints the red 60 again. No check for d
    // == 1 is needed in this branch, because judge turns the last team's early press into an
    // answer.
    showClock(-1, kRed);
    // The question goes on in the phase the false start interrupted.
    state() = s;
  } else {
    state() = s;
    showClock(-1, kRed);
    // The offender was the only team left, so nobody can answer any more. With d of 3 or more the
    // question simply stays announced.
    if (d == 1) {
      endUnanswered();
    } else if (d == 2) {
      // Announced afresh for the one team left; the presses so far stay with
      // the question.
      startQuestion();
      st_.clockStartMs = clock_.nowMs();
    }
  }
  clearAnswerDisplay();
}

template <typename Rules>
void RingEngine<Rules>::answer(int i, int d, State s, std::uint32_t e,
                               const std::string& reaction) {
  TeamTable& teams = ctx_.teams;
  state() = State::Judging;
  // Stays blank while the box is open, because clockStep does nothing in Judging.
  showClock(-1, kBlack);
  display_.setCharHeight(PageLabel::Status, 44);
  display_.setTextColour(PageLabel::Status, kGreen);
  display_.showText(PageLabel::Status, texts_.teamAnsweringStatus());
  display_.setTextColour(PageLabel::AnsweringTeam, kGreen);
  display_.showText(PageLabel::AnsweringTeam, nameOf(i));
  playTeamSound(i);
  announcePress(i, PressKind::Answer);
  judging_ = Judging{i, d, s, e};
  awaitVerdict(texts_.teamVerdictQuestion(nameOf(i), teams.row(i).button),
               texts_.questionCaption(reaction));
}

template <typename Rules>
void RingEngine<Rules>::afterVerdict(int i, int d, State s, std::uint32_t e, Verdict verdict) {
  TeamTable& teams = ctx_.teams;
  switch (verdict) {
    case Verdict::Cancel:
      // Moves the start back so that the elapsed time is e again and the time spent on the box
      // does not count: with e = 12000 at clock 50000, the start becomes 38000.
      st_.clockStartMs = clock_.nowMs() - e;
      state() = s;
      break;
    case Verdict::Yes: {
      // The stake is the selected item "1".."3"; a won question puts it back to "1".
      const int p = display_.valueSelection();
      // The selection counts from 0, so item "3" is p = 2 and adds 3 points.
      teams.setTeamScore(i, teams.row(i).score + p + 1, true);
      display_.selectValue(0);
      OnReset();
      break;
    }
    case Verdict::No:
      showClock(20, kBlack);
      barFromQuestion(i);
      // Window20 below counts its seconds from here. enterPhase sets the start again for Signal20.
      st_.clockStartMs = clock_.nowMs();
      // d still includes the team just barred: 1 leaves nobody, 2 leaves one team, and 3 or more
      // leaves several, who get a new signal.
      if (d == 1) {
        endUnanswered();
      } else if (d == 2) {
        // One team is left: it gets its 20 seconds at once, without a signal.
        state() = State::Window20;
      } else {
        enterPhase(State::Signal20);
      }
      break;
  }
  clearAnswerDisplay();
}

template <typename Rules>
void RingEngine<Rules>::clockStep(std::uint32_t t, std::uint32_t s) {
  // A reference, so assigning to st below changes the engine's state itself.
  State& st = state();
  switch (st) {
    case State::Announced:
      showClock(60, kRed);
      break;
    case State::Signal60:
    case State::Signal20:
      if (t > kSignalMs) {
        st_.clockSpeed = 1;
        // The window starts from zero, so the second taken by the signal is not deducted from the
        // 60 or 20.
        st_.clockStartMs = clock_.nowMs();
        if (st == State::Signal60) {
          st = State::Window60;
          showClock(60, kBlack);
        } else {
          st = State::Window20;
          showClock(20, kBlack);
        }
      }
      break;
    case State::Window60:
      // s = 0 shows 60 and s = 59 shows 1; at s = 60 the question ends, so 0 is never shown.
      if (s < 60) {
        showClock(60 - static_cast<std::int32_t>(s), kBlack);
      } else {
        endUnanswered();
      }
      break;
    case State::Window20:
      if (s >= 20) {
        endUnanswered();
      } else {
        showClock(20 - static_cast<std::int32_t>(s), kBlack);
      }
      break;
    default:
      if constexpr (Rules::kRandomDelay) {
        // The random delay before the signal still shows the announced clock.
        if (st == State::Delay) showClock(60, kRed);
      }
      break;  // Idle, Judging
  }
}

template <typename Rules>
void RingEngine<Rules>::unanswered() {
  // The stake rises for the next question, up to "3".
  const int p = display_.valueSelection();
  // Selection 0 becomes 1, 1 becomes 2, and 2 stays, as 3 is not below kStakeCount.
  display_.selectValue(p + 1 < kStakeCount ? p + 1 : p);
  play("balloon.wav");
  OnReset();
}

template <typename Rules>
void RingEngine<Rules>::timerFired(int id) {
  if constexpr (Rules::kRandomDelay) {
    // A press judged meanwhile moved the state on; then the signal is not due.
    if (id == kDelayTimer && state() == State::Delay) enterPhase(State::Signal60);
  }
}

template <typename Rules>
bool RingEngine<Rules>::questionOpen() const {
  // Judging counts as open too, so presses made while a box waits still belong to this question.
  return state() != State::Idle;
}

template <typename Rules>
Phase RingEngine<Rules>::phase() const {
  switch (state()) {
    case State::Idle:
      return Phase::Idle;
    case State::Announced:
      return Phase::Question;
    case State::Judging:
      return boxIsFalseStart() ? Phase::FalseStart : Phase::Answering;
    default:
      if constexpr (Rules::kRandomDelay) {
        // The hall still sees Question during the delay; TimeCalled here would announce the call
        // before the signal sounds.
        if (state() == State::Delay) return Phase::Question;
      }
      return Phase::TimeCalled;
  }
}

// The member templates are defined in this source file, so each rule set needs its own
// instantiation here, or code using it will not link.
template class RingEngine<BrainRingRules>;
template class RingEngine<MultiBrainRules>;

}  // namespace buzz
