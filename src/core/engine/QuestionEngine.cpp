#include "engine/QuestionEngine.h"

#include <array>
#include <cstdio>
#include <ostream>

#include "console/AppContext.h"
#include "platform/Beeper.h"
#include "text/Cp1251.h"
#include "engine/GamePage.h"
#include "link/LinkOps.h"
#include "platform/MillisClock.h"
#include "teams/PresentationHooks.h"
#include "platform/RandomSource.h"
#include "log/ScoreLogError.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerHost.h"

namespace buzz {
namespace {

constexpr int kCostCount = 5;   // "Своя Игра": five questions per topic
constexpr int kStakeCount = 3;  // "Брейн-Ринг", "Мультибрейн": stakes 1..3
constexpr int kMaxSpeed = 4;    // "Брейнцион": x1..x4
constexpr std::uint32_t kReactionLimitMs = 5000;
constexpr std::uint32_t kSignalMs = 1000;
constexpr std::uint32_t kOwnGamePauseMs = 3000;
constexpr int kDelayBaseMs = 200;
constexpr std::uint32_t kDelaySpreadMs = 500;

std::string verdictText(const std::string& name, int button) {
  return "Отвечает команда \"" + name + "\" (кнопка " + std::to_string(button) + "). Ответ зачтен?";
}

std::string falseStartText(const std::string& name, int button) {
  return "Команда \"" + name + "\" (кнопка " + std::to_string(button) + ") допустила фальстарт.";
}

bool buttonInMask(std::int32_t button, std::uint16_t mask) {
  return button > 0 && button <= 16 && (mask & (1u << (button - 1))) != 0;
}

}  // namespace

QuestionEngine::QuestionEngine(AppContext& ctx, GamePage& page, TimerHost& timers,
                               MillisClock& clock, RandomSource& random, SoundPlayer& sounds,
                               Beeper& beeper, LinkOps& link, PresentationHooks* presentation,
                               std::ostream& out)
    : ctx_(ctx),
      st_(ctx.engine),
      page_(page),
      timers_(timers),
      clock_(clock),
      random_(random),
      sounds_(sounds),
      beeper_(beeper),
      link_(link),
      presentation_(presentation),
      out_(out) {}

std::vector<std::string> QuestionEngine::valueBoxItems(GameType type) {
  switch (type) {
    case GameType::Brainzion:
      return {"x1", "x2", "x3", "x4"};
    case GameType::OwnGame:
      return {"10", "20", "30", "40", "50"};
    case GameType::BrainRing:
    case GameType::MultiBrain:
      return {"1", "2", "3"};
  }
  return {};
}

void QuestionEngine::prepareDisplays() {
  showClock(-1, kBlack);
  page_.setCharHeight(PageLabel::Status, ctx_.gameType == GameType::BrainRing ? 44 : 72);
  page_.setTextColour(PageLabel::Status, kRed);
  page_.showText(PageLabel::Status, "");
  page_.setCharHeight(PageLabel::AnsweringTeam, 28);
  page_.setTextColour(PageLabel::AnsweringTeam, kRed);
  page_.showText(PageLabel::AnsweringTeam, "");
}

// ---------------------------------------------------------------------------
// Commands and timers

void QuestionEngine::OnStart() {
  switch (ctx_.gameType) {
    case GameType::Brainzion:
      st_.ClockStart = clock_.nowMs();
      st_.ClockRunning = true;
      break;
    case GameType::BrainRing:
    case GameType::MultiBrain:
      page_.showText(PageLabel::AnsweringTeam, "");
      page_.showText(PageLabel::Status, "");
      showClock(60, kRed);
      if (ctx_.gameType == GameType::BrainRing) {
        st_.BrainRingState = BrainRingState::Announced;
      } else {
        st_.MultiBrainState = MultiBrainState::Announced;
      }
      // The next click the quiz master makes is "Время!".
      page_.focusRestartButton();
      break;
    case GameType::OwnGame:
      st_.ClockStart = clock_.nowMs();
      page_.showText(PageLabel::AnsweringTeam, "");
      page_.showText(PageLabel::Status, "");
      showClock(5, kBlack);
      st_.OwnGameState = OwnGameState::Window5;
      break;
  }
}

void QuestionEngine::OnRestart() {
  switch (ctx_.gameType) {
    case GameType::Brainzion:
      st_.ClockStart = clock_.nowMs();
      st_.ClockRunning = true;
      st_.ClockSpeed = 2;
      break;
    case GameType::BrainRing:
      enterBrainRingPhase(BrainRingState::Delay);
      break;
    case GameType::MultiBrain:
      enterMultiBrainPhase(MultiBrainState::Signal60);
      break;
    case GameType::OwnGame:
      break;
  }
}

void QuestionEngine::OnReset() {
  if (ctx_.gameType == GameType::Brainzion) {
    page_.showText(PageLabel::Status, "");
    page_.showText(PageLabel::AnsweringTeam, "");
    st_.ClockRunning = false;
    showClock(60, kBlack);
    // Blitz survives the reset: its questions run at x3 until it ends.
    if (st_.BlitzActive) {
      st_.ClockSpeed = 3;
      page_.selectValue(2);
      page_.setDoubleChecked(true);
    } else {
      st_.ClockSpeed = 1;
      page_.selectValue(0);
      page_.setDoubleChecked(false);
    }
  } else {
    page_.showText(PageLabel::Status, "");
    page_.showText(PageLabel::AnsweringTeam, "");
    showClock(-1, kBlack);
    st_.BrainRingState = BrainRingState::Idle;
    st_.MultiBrainState = MultiBrainState::Idle;
    st_.OwnGameState = OwnGameState::Idle;
  }

  TeamTable& teams = ctx_.teams;
  for (int i = 0; i < teams.teamCount(); ++i) teams.mutableRow(i).canAnswer = true;
  clockTick();
  enableTeamRows();
  repaintClock();

  // A stamp alone cannot say "never pressed" on a wrapping clock; the flags do.
  st_.LockoutStamps.fill(0u - kLockoutTicks);
  st_.LockoutFree.fill(true);

  // Presses made before the reset belong to the old question.
  if (link_.mcrHasEvents()) (void)link_.mcrDrainEvents();
  (void)link_.mcrStop();
  std::uint16_t held = 0;
  if (link_.mcrRestart(held)) {
    char line[40];
    std::snprintf(line, sizeof line, "Start fail mask = 0x%x\n", static_cast<unsigned>(held));
    out_ << line << std::flush;
  } else {
    page_.showError("Error: mcrRestart() timed out", "Error");
    out_ << "Error: mcrRestart() timed out\n" << std::flush;
  }
  page_.focusStartButton();
}

void QuestionEngine::OnTimer(int id) {
  switch (id) {
    case kRefreshTimer:
      clockTick();
      enableTeamRows();
      break;
    case kPollTimer:
      pollButtons();
      break;
    case kPauseTimer:
      timers_.killTimer(kPauseTimer);
      if (st_.OwnGameState == OwnGameState::Pause) st_.OwnGameState = OwnGameState::Idle;
      break;
    case kDelayTimer:
      timers_.killTimer(kDelayTimer);
      // A press judged meanwhile moved the state on; then the signal is not due.
      if (st_.BrainRingState == BrainRingState::Delay)
        enterBrainRingPhase(BrainRingState::Signal60);
      break;
    default:
      break;
  }
}

void QuestionEngine::OnValueChange() {
  if (ctx_.gameType != GameType::Brainzion) return;
  const int p = page_.valueSelection();
  if (p >= 0) st_.ClockSpeed = p + 1;
}

void QuestionEngine::OnDoubleToggle() {
  if (ctx_.gameType == GameType::Brainzion) {
    st_.BlitzHolder = -1;
    if (page_.doubleChecked()) {
      st_.BlitzActive = true;
      st_.BlitzQuestion = 1;
      st_.ClockSpeed = 3;
    } else {
      st_.BlitzActive = false;
      st_.BlitzQuestion = 0;
      st_.ClockSpeed = 1;
    }
    page_.selectValue(st_.ClockSpeed - 1);
  } else if (ctx_.gameType == GameType::OwnGame) {
    for (int n = 0; n < kCostCount; ++n) page_.deleteFirstValue();
    const int f = page_.doubleChecked() ? 2 : 1;
    for (int n = 1; n <= kCostCount; ++n) page_.addValue(std::to_string(n * f * 10));
    page_.selectValue(0);
  }
}

// ---------------------------------------------------------------------------
// The poll

void QuestionEngine::pollButtons() {
  if (!link_.mcrHasEvents()) return;
  std::vector<ButtonEvent> batch = link_.mcrDrainEvents();
  // Every drained press counts for the lock-out, also the ones dropped below.
  for (ButtonEvent& ev : batch) ev.mask = applyLockout(ev.mask, ev.time);

  try {
    TeamTable& teams = ctx_.teams;
    if (teams.presentationMode()) {
      if (batch.empty()) return;
      beeper_.beep(BeepKind::Warning);
      const std::uint16_t mask = batch.front().mask;
      for (int i = 0; i < teams.teamCount(); ++i) {
        if ((mask & (1u << i)) != 0) presentPressedButton(i);
      }
      return;
    }
    // A box of this question is open: presses are lost, not queued.
    if (st_.JudgingActive) return;

    for (const ButtonEvent& ev : batch) {
      if ((ev.mask & kQuizMasterMask) != 0) {
        switch (ctx_.gameType) {
          case GameType::BrainRing:
            if (st_.BrainRingState == BrainRingState::Idle) {
              beeper_.beep(BeepKind::Ok);
              OnStart();
            } else if (st_.BrainRingState == BrainRingState::Announced) {
              OnRestart();
            }
            break;
          case GameType::MultiBrain:
            if (st_.MultiBrainState == MultiBrainState::Idle) {
              beeper_.beep(BeepKind::Ok);
              OnStart();
            } else if (st_.MultiBrainState == MultiBrainState::Announced) {
              OnRestart();
            }
            break;
          case GameType::OwnGame:
            if (st_.OwnGameState == OwnGameState::Idle) {
              beeper_.beep(BeepKind::Ok);
              OnStart();
            }
            break;
          case GameType::Brainzion:
            break;
        }
      }
      int eligible = 0;
      for (int j = 0; j < teams.teamCount(); ++j) {
        if (buttonInMask(teams.row(j).button, ev.mask) && mayAnswer(j)) ++eligible;
      }
      if (eligible == 0) continue;
      // One press per poll; the rest of the batch came too late.
      judgePress(pickWinner(ev.mask), st_.ClockValue);
      return;
    }
  } catch (const ScoreLogError& e) {
    reportLogError(e.path(), e.cause());
  }
}

std::uint16_t QuestionEngine::applyLockout(std::uint16_t mask, std::uint32_t time) {
  for (int b = 0; b < kButtonCount; ++b) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << b);
    if ((mask & bit) == 0) continue;
    const auto idx = static_cast<std::size_t>(b);
    // The box clock wraps at 2^32: compare the distance, never the stamps.
    if (!st_.LockoutFree[idx] && time - st_.LockoutStamps[idx] < kLockoutTicks) {
      mask = static_cast<std::uint16_t>(mask & ~bit);
    } else {
      st_.LockoutStamps[idx] = time;
      st_.LockoutFree[idx] = false;
    }
  }
  return mask;
}

void QuestionEngine::presentPressedButton(int b) {
  TeamTable& teams = ctx_.teams;
  const int i = presentation_ != nullptr ? presentation_->focusedButtonListRow() : -1;
  if (i < 0 || i >= teams.teamCount()) {
    beeper_.beep(BeepKind::Warning);
    return;
  }
  const int button = b + 1;
  for (int j = 0; j < i; ++j) {
    if (teams.row(j).button == button) {
      beeper_.beep(BeepKind::Warning);
      return;
    }
  }
  try {
    teams.setTeamButton(i, button, true);
  } catch (const ScoreLogError&) {
    // Show what did change before the failed append.
    teams.refreshTeamViews();
    throw;
  }
  teams.refreshTeamViews();
  playTeamSound(i);
  if (i < teams.teamCount() - 1 && teams.row(i + 1).named()) {
    presentation_->focusButtonList(i + 1);
  } else {
    presentation_->OnPresentation();
  }
}

void QuestionEngine::enterBrainRingPhase(BrainRingState state) {
  st_.BrainRingState = state;
  switch (state) {
    case BrainRingState::Delay:
      // Replaces a pending delay: the signal comes once, after the last call.
      timers_.setTimer(kDelayTimer, kDelayBaseMs + static_cast<int>(random_.below(kDelaySpreadMs)));
      break;
    case BrainRingState::Signal60:
    case BrainRingState::Signal20:
      showClock(state == BrainRingState::Signal60 ? 60 : 20, kBlack);
      st_.ClockStart = clock_.nowMs();
      play("1sec.wav");
      break;
    default:
      break;
  }
}

void QuestionEngine::enterMultiBrainPhase(MultiBrainState state) {
  showClock(state == MultiBrainState::Signal60 ? 60 : 20, kBlack);
  st_.ClockStart = clock_.nowMs();
  play("1sec.wav");
  st_.MultiBrainState = state;
}

void QuestionEngine::endUnanswered() {
  const int p = page_.valueSelection();
  switch (ctx_.gameType) {
    case GameType::OwnGame:
      // The unanswered question is spent: the next cost, after "50" a new topic.
      page_.selectValue((p + 1) % kCostCount);
      play("beep.wav");
      OnReset();
      st_.OwnGameState = OwnGameState::Pause;
      timers_.setTimer(kPauseTimer, static_cast<int>(kOwnGamePauseMs));
      if (page_.valueSelection() == 0) play("newtopic.wav");
      break;
    case GameType::BrainRing:
    case GameType::MultiBrain:
      // The stake rises for the next question, up to "3".
      page_.selectValue(p + 1 < kStakeCount ? p + 1 : p);
      play("balloon.wav");
      OnReset();
      break;
    case GameType::Brainzion:
      break;
  }
}

// ---------------------------------------------------------------------------
// Arbitration and judging

bool QuestionEngine::mayAnswer(int i) const {
  const TeamRecord& row = ctx_.teams.row(i);
  if (!row.named() || row.button == 0) return false;
  if (ctx_.gameType == GameType::Brainzion) {
    if (st_.BlitzActive && st_.BlitzHolder != -1) return i == st_.BlitzHolder;
    return row.money >= st_.ClockValue;
  }
  return row.canAnswer;
}

int QuestionEngine::pickWinner(std::uint16_t mask) {
  std::array<int, TeamTable::kRows> eligible{};
  std::uint32_t n = 0;
  const TeamTable& teams = ctx_.teams;
  for (int j = 0; j < teams.teamCount(); ++j) {
    if (buttonInMask(teams.row(j).button, mask) && mayAnswer(j)) eligible[n++] = j;
  }
  if (n == 0) return -1;
  // One draw among all of them: each team of a tie wins with exactly 1/n.
  return eligible[random_.below(n)];
}

int QuestionEngine::countMayAnswer() const {
  int d = 0;
  for (int j = 0; j < ctx_.teams.teamCount(); ++j) {
    if (mayAnswer(j)) ++d;
  }
  return d;
}

std::string QuestionEngine::reactionText(std::uint32_t e) const {
  if (e >= kReactionLimitMs) return {};
  // Window60 was started when the signal ended, a second after the signal began.
  std::uint32_t shown = e;
  bool timed = false;
  switch (ctx_.gameType) {
    case GameType::Brainzion:
      timed = st_.ClockRunning;
      break;
    case GameType::BrainRing: {
      const BrainRingState s = st_.BrainRingState;
      timed = s == BrainRingState::Signal60 || s == BrainRingState::Signal20 ||
              s == BrainRingState::Window20 || s == BrainRingState::Window60;
      if (s == BrainRingState::Window60) shown += kSignalMs;
      break;
    }
    case GameType::MultiBrain: {
      const MultiBrainState s = st_.MultiBrainState;
      timed = s == MultiBrainState::Signal60 || s == MultiBrainState::Signal20 ||
              s == MultiBrainState::Window20 || s == MultiBrainState::Window60;
      if (s == MultiBrainState::Window60) shown += kSignalMs;
      break;
    }
    case GameType::OwnGame:
      timed = st_.OwnGameState == OwnGameState::Window5;
      break;
  }
  if (!timed) return {};
  return "(" + std::to_string(shown) + " ms)";
}

void QuestionEngine::judgePress(int i, std::int32_t price) {
  const int d = countMayAnswer();
  const std::uint32_t e = st_.ClockElapsed;
  const std::string reaction = reactionText(e);
  try {
    switch (ctx_.gameType) {
      case GameType::Brainzion:
        judgeBrainzion(i, price, e, reaction);
        break;
      case GameType::BrainRing:
        judgeBrainRing(i, d, e, reaction);
        break;
      case GameType::MultiBrain:
        judgeMultiBrain(i, d, e, reaction);
        break;
      case GameType::OwnGame:
        judgeOwnGame(i, d, e, reaction);
        break;
    }
  } catch (const ScoreLogError&) {
    recoverFromLogError();
    throw;
  }
}

void QuestionEngine::judgeBrainzion(int i, std::int32_t price, std::uint32_t e,
                                    const std::string& reaction) {
  TeamTable& teams = ctx_.teams;
  const bool wasRunning = st_.ClockRunning;
  st_.JudgingActive = true;
  // The price stops where the team bought the question.
  st_.ClockRunning = false;
  page_.showText(PageLabel::Status, "продано");
  page_.showText(PageLabel::AnsweringTeam, nameOf(i));
  play("hammer.wav");

  const std::string caption =
      st_.BlitzActive ? "БЛИЦ: Вопрос " + std::to_string(st_.BlitzQuestion) : "Вопрос " + reaction;
  const Verdict verdict = page_.askVerdict(verdictText(nameOf(i), teams.row(i).button), caption);

  switch (verdict) {
    case Verdict::Yes:
      if (!st_.BlitzActive) {
        teams.setTeamMoney(i, teams.row(i).money - price, true);
        teams.setTeamScore(i, teams.row(i).score + 1, true);
      } else {
        // The holder paid for the first blitz question only and scores on the third.
        if (i != st_.BlitzHolder) teams.setTeamMoney(i, teams.row(i).money - price, true);
        if (st_.BlitzQuestion == 3) {
          teams.setTeamScore(i, teams.row(i).score + 1, true);
          st_.BlitzActive = false;
        }
        st_.BlitzHolder = i;
        ++st_.BlitzQuestion;
      }
      OnReset();
      break;
    case Verdict::No:
      if (!(st_.BlitzActive && i == st_.BlitzHolder)) {
        teams.setTeamMoney(i, teams.row(i).money - price, true);
      }
      if (st_.BlitzActive) st_.BlitzHolder = -1;
      // The same question goes up for auction again from 60, one step faster.
      showClock(60, kBlack);
      st_.ClockStart = clock_.nowMs();
      if (wasRunning) {
        st_.ClockRunning = true;
        if (st_.ClockSpeed < kMaxSpeed) {
          ++st_.ClockSpeed;
          page_.selectValue(st_.ClockSpeed - 1);
        }
      }
      break;
    case Verdict::Cancel:
      st_.ClockStart = clock_.nowMs() - e;
      st_.ClockRunning = wasRunning;
      break;
  }
  st_.JudgingActive = false;
  page_.showText(PageLabel::Status, "");
  page_.showText(PageLabel::AnsweringTeam, "");
  repaintClock();
}

void QuestionEngine::judgeBrainRing(int i, int d, std::uint32_t e, const std::string& reaction) {
  const BrainRingState s = st_.BrainRingState;
  st_.JudgingActive = true;
  // The last team that may answer cannot start falsely: its press is an answer.
  if (d == 1 && (s == BrainRingState::Announced || s == BrainRingState::Delay)) {
    st_.BrainRingState = BrainRingState::Signal60;
  }
  switch (st_.BrainRingState) {
    case BrainRingState::Idle:
    case BrainRingState::Judging:
      st_.JudgingActive = false;
      return;
    case BrainRingState::Announced:
    case BrainRingState::Delay:
      brainRingFalseStart(i, s);
      return;
    default:
      ringAnswer(i, d, st_.BrainRingState, s, e, reaction, &QuestionEngine::enterBrainRingPhase);
      return;
  }
}

void QuestionEngine::brainRingFalseStart(int i, BrainRingState s) {
  TeamTable& teams = ctx_.teams;
  st_.BrainRingState = BrainRingState::Announced;
  page_.setCharHeight(PageLabel::Status, 72);
  page_.setTextColour(PageLabel::Status, kBlack);
  page_.showText(PageLabel::Status, "фальстарт");
  page_.bringStatusToTop();
  page_.setTextColour(PageLabel::AnsweringTeam, kBlack);
  page_.showText(PageLabel::AnsweringTeam, nameOf(i));
  teams.mutableRow(i).canAnswer = false;
  play("window.wav");

  st_.BrainRingState = BrainRingState::Judging;
  page_.showWarning(falseStartText(nameOf(i), teams.row(i).button), "Фальстарт");
  showClock(-1, kRed);
  // The question goes on in the phase the false start interrupted.
  st_.BrainRingState = s;

  clearAnswerDisplay();
  st_.JudgingActive = false;
}

void QuestionEngine::judgeMultiBrain(int i, int d, std::uint32_t e, const std::string& reaction) {
  const MultiBrainState s = st_.MultiBrainState;
  st_.JudgingActive = true;
  switch (s) {
    case MultiBrainState::Idle:
    case MultiBrainState::Judging:
      st_.JudgingActive = false;
      return;
    case MultiBrainState::Announced:
      multiBrainFalseStart(i, d, s);
      return;
    default:
      ringAnswer(i, d, st_.MultiBrainState, s, e, reaction, &QuestionEngine::enterMultiBrainPhase);
      return;
  }
}

void QuestionEngine::multiBrainFalseStart(int i, int d, MultiBrainState s) {
  TeamTable& teams = ctx_.teams;
  page_.setCharHeight(PageLabel::Status, 72);
  page_.setTextColour(PageLabel::Status, kBlack);
  page_.showText(PageLabel::Status, "фальстарт");
  page_.setTextColour(PageLabel::AnsweringTeam, kBlack);
  page_.showText(PageLabel::AnsweringTeam, nameOf(i));
  teams.mutableRow(i).canAnswer = false;
  play("window.wav");

  st_.MultiBrainState = MultiBrainState::Judging;
  page_.showWarning(falseStartText(nameOf(i), teams.row(i).button), "Фальстарт");
  st_.MultiBrainState = s;
  showClock(-1, kRed);
  if (d == 1) {
    endUnanswered();
  } else if (d == 2) {
    // Announced afresh for the one team left.
    OnStart();
    st_.ClockStart = clock_.nowMs();
  }

  clearAnswerDisplay();
  st_.JudgingActive = false;
}

// Brain-Ring and Multibrain judge an answer alike; only the state variable and
// the way to the 20-second signal differ.
template <typename State>
void QuestionEngine::ringAnswer(int i, int d, State& state, State s, std::uint32_t e,
                                const std::string& reaction,
                                void (QuestionEngine::*enterPhase)(State)) {
  state = State::Judging;
  const Verdict verdict = askAnswerVerdict(i, reaction);
  switch (verdict) {
    case Verdict::Cancel:
      st_.ClockStart = clock_.nowMs() - e;
      state = s;
      break;
    case Verdict::Yes:
      awardStake(i);
      break;
    case Verdict::No:
      showClock(20, kBlack);
      ctx_.teams.mutableRow(i).canAnswer = false;
      st_.ClockStart = clock_.nowMs();
      if (d == 1) {
        endUnanswered();
      } else if (d == 2) {
        // One team is left: it gets its 20 seconds at once, without a signal.
        state = State::Window20;
      } else {
        (this->*enterPhase)(State::Signal20);
      }
      break;
  }
  clearAnswerDisplay();
  st_.JudgingActive = false;
}

void QuestionEngine::judgeOwnGame(int i, int d, std::uint32_t e, const std::string& reaction) {
  TeamTable& teams = ctx_.teams;
  const OwnGameState s = st_.OwnGameState;
  if (s == OwnGameState::Pause) {
    play("bummer.wav");
    return;
  }
  if (s == OwnGameState::Judging) return;

  st_.OwnGameState = OwnGameState::Judging;
  showClock(-1, kBlack);
  // Red: pressed while the question was still being read.
  const Rgb c = s == OwnGameState::Window5 ? kGreen : kRed;
  page_.setTextColour(PageLabel::Status, c);
  page_.setTextColour(PageLabel::AnsweringTeam, c);
  page_.setCharHeight(PageLabel::Status, 44);
  page_.showText(PageLabel::Status, "отвечает");
  page_.showText(PageLabel::AnsweringTeam, nameOf(i));
  playTeamSound(i);

  const int p = page_.valueSelection();
  const int f = page_.doubleChecked() ? 2 : 1;
  const int v = (p + 1) * f * 10;
  const std::string text = "Отвечает " + nameOf(i) + " (кнопка " +
                           std::to_string(teams.row(i).button) + "). Ответ зачтен?";
  const Verdict verdict = page_.askVerdict(text, "Вопрос " + reaction);
  switch (verdict) {
    case Verdict::Cancel:
      st_.ClockStart = clock_.nowMs() - e;
      st_.OwnGameState = s;
      break;
    case Verdict::Yes:
      teams.setTeamScore(i, teams.row(i).score + v, true);
      page_.selectValue((p + 1) % kCostCount);
      OnReset();
      if (page_.valueSelection() == 0) play("newtopic.wav");
      break;
    case Verdict::No:
      teams.setTeamScore(i, teams.row(i).score - v, true);
      teams.mutableRow(i).canAnswer = false;
      st_.ClockStart = clock_.nowMs();
      if (d == 1) {
        endUnanswered();
      } else {
        st_.OwnGameState = s;
        // The others get a fresh five seconds.
        if (s == OwnGameState::Window5) showClock(5, kBlack);
      }
      break;
  }
  clearAnswerDisplay();
}

Verdict QuestionEngine::askAnswerVerdict(int i, const std::string& reaction) {
  showClock(-1, kBlack);
  page_.setCharHeight(PageLabel::Status, 44);
  page_.setTextColour(PageLabel::Status, kGreen);
  page_.showText(PageLabel::Status, "отвечает команда");
  page_.setTextColour(PageLabel::AnsweringTeam, kGreen);
  page_.showText(PageLabel::AnsweringTeam, nameOf(i));
  playTeamSound(i);
  return page_.askVerdict(verdictText(nameOf(i), ctx_.teams.row(i).button), "Вопрос " + reaction);
}

void QuestionEngine::awardStake(int i) {
  // The stake is the selected item "1".."3"; a won question puts it back to "1".
  const int p = page_.valueSelection();
  ctx_.teams.setTeamScore(i, ctx_.teams.row(i).score + p + 1, true);
  page_.selectValue(0);
  OnReset();
}

void QuestionEngine::clearAnswerDisplay() {
  page_.showText(PageLabel::AnsweringTeam, "");
  page_.showText(PageLabel::Status, "");
  repaintClock();
}

void QuestionEngine::recoverFromLogError() {
  // The verdict could not be recorded in full. Close the question as after a
  // reset so the game never stays stuck in judging; the views show what the
  // table holds now.
  ctx_.teams.refreshTeamViews();
  OnReset();
  st_.JudgingActive = false;
  clearAnswerDisplay();
}

void QuestionEngine::reportLogError(const std::string& path, const std::string& cause) {
  // One box at a time: while it is open, presses keep arriving and may fail on
  // the same file again.
  if (errorBoxOpen_) return;
  errorBoxOpen_ = true;
  page_.showError("Не удалось записать файл \"" + path + "\": " + cause, "Error");
  errorBoxOpen_ = false;
}

// ---------------------------------------------------------------------------
// Clock, display and sounds

// Brain-Ring and Multibrain share their clock steps; only the state variable differs.
template <typename State>
void QuestionEngine::ringClockTick(State& state, std::uint32_t t, std::uint32_t s) {
  switch (state) {
    case State::Announced:
      showClock(60, kRed);
      break;
    case State::Signal60:
    case State::Signal20:
      if (t > kSignalMs) {
        st_.ClockSpeed = 1;
        st_.ClockStart = clock_.nowMs();
        if (state == State::Signal60) {
          state = State::Window60;
          showClock(60, kBlack);
        } else {
          state = State::Window20;
          showClock(20, kBlack);
        }
      }
      break;
    case State::Window60:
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
    default:  // Idle, Judging
      break;
  }
}

void QuestionEngine::clockTick() {
  const std::uint32_t now = clock_.nowMs();
  const std::uint32_t t = now - st_.ClockStart;
  st_.ClockElapsed = t;
  const std::uint32_t s = static_cast<std::uint32_t>(st_.ClockSpeed) * t / 1000u;

  switch (ctx_.gameType) {
    case GameType::Brainzion: {
      if (!st_.ClockRunning) return;
      // Green, yellow and red last m clock seconds each: 3, or 1 in blitz.
      const std::uint32_t m = st_.BlitzActive ? 1 : 3;
      const auto k = static_cast<std::uint32_t>(st_.ClockSpeed);
      std::int32_t value;
      if (s >= 60 + 3 * k * m) {
        st_.ClockRunning = false;
        page_.focusRestartButton();
        if (st_.BlitzActive) st_.BlitzHolder = -1;
        value = 60;
      } else if (s >= 60) {
        value = 1;
      } else {
        value = 60 - static_cast<std::int32_t>(s);
      }
      Rgb colour = kBlack;
      if (st_.ClockRunning && s >= 60) {
        colour = s >= 60 + 2 * k * m ? kRed : (s < 60 + k * m ? kGreen : kYellow);
      }
      showClock(value, colour);
      return;
    }
    case GameType::BrainRing:
      // The random delay before the signal still shows the announced clock.
      if (st_.BrainRingState == BrainRingState::Delay) {
        showClock(60, kRed);
      } else {
        ringClockTick(st_.BrainRingState, t, s);
      }
      return;
    case GameType::MultiBrain:
      ringClockTick(st_.MultiBrainState, t, s);
      return;
    case GameType::OwnGame:
      if (st_.OwnGameState != OwnGameState::Window5) return;
      if (s >= 5) {
        endUnanswered();
      } else {
        showClock(5 - static_cast<std::int32_t>(s), kBlack);
      }
      return;
  }
}

void QuestionEngine::showClock(std::int32_t value, Rgb colour) {
  st_.ClockValue = value;
  if (!st_.clockColour || *st_.clockColour != colour) {
    page_.setDigitColour(ClockDigit::Tens, colour);
    page_.setDigitColour(ClockDigit::Ones, colour);
    page_.setDigitColour(ClockDigit::Single, colour);
    st_.clockColour = colour;
  }
  std::string tens, ones, single;
  if (value >= 10) {
    tens = std::to_string(value / 10);
    ones = std::to_string(value % 10);
    page_.setSingleDigitVisible(false);
  } else if (value >= 0) {
    page_.setSingleDigitVisible(true);
    single = std::to_string(value);
  }
  // Rewrite only what changed: the clock is redrawn every 10 ms and must not flicker.
  if (page_.digitText(ClockDigit::Tens) != tens) page_.showDigitText(ClockDigit::Tens, tens);
  if (page_.digitText(ClockDigit::Ones) != ones) page_.showDigitText(ClockDigit::Ones, ones);
  if (page_.digitText(ClockDigit::Single) != single) {
    page_.showDigitText(ClockDigit::Single, single);
  }
}

void QuestionEngine::repaintClock() {
  static constexpr std::array<ClockDigit, 3> kDigits = {ClockDigit::Tens, ClockDigit::Ones,
                                                        ClockDigit::Single};
  // The labels overlap: blank ones first, so the digits are drawn on top.
  for (ClockDigit d : kDigits) {
    const std::string text = page_.digitText(d);
    if (text.empty()) page_.showDigitText(d, text);
  }
  for (ClockDigit d : kDigits) {
    const std::string text = page_.digitText(d);
    if (!text.empty()) page_.showDigitText(d, text);
  }
}

void QuestionEngine::playTeamSound(int i) {
  const char* stem = ctx_.gameType == GameType::BrainRing ? "hammer" : "click";
  sounds_.play(stem + std::to_string(i) + ".wav");
}

void QuestionEngine::enableTeamRows() {
  for (int i = 0; i < ctx_.teams.teamCount(); ++i) page_.setRowEnabled(i, mayAnswer(i));
}

void QuestionEngine::play(const char* file) {
  sounds_.play(file);
}

std::string QuestionEngine::nameOf(int i) const {
  return cp1251ToUtf8(ctx_.teams.row(i).name);
}

}  // namespace buzz
