#include "engine/QuestionEngine.h"

#include <array>
#include <bit>
#include <cstdio>
#include <ostream>
#include <utility>

#include "console/AppContext.h"
#include "engine/GameDisplay.h"
#include "engine/GameFacts.h"
#include "engine/GameTexts.h"
#include "link/LinkOps.h"
#include "log/ScoreLogError.h"
#include "platform/Beeper.h"
#include "platform/MillisClock.h"
#include "platform/RandomSource.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerHost.h"
#include "teams/PresentationHooks.h"

namespace buzz {
namespace {

constexpr std::uint32_t kReactionLimitMs = 5000;

bool buttonInMask(std::int32_t button, std::uint16_t mask) {
  return button > 0 && button <= 16 && (mask & (1u << (button - 1))) != 0;
}

// The console cannot tell which of two events came first: the same source
// gave both the same stamp of its own clock, or two sources gave the same
// moment on the console's clock. The press order's gaps compare the same
// clocks, so what it would show as "+0.0" is exactly a tie. The source's own
// stamp, not event.time: on the common clock that is the box's stamp mapped
// and rounded onto the console's.
bool simultaneous(const SourcedEvent& a, const SourcedEvent& b) {
  return a.source == b.source ? a.stamp == b.stamp : a.consoleTicks == b.consoleTicks;
}

// Moves the events simultaneous with an earlier one of the batch right behind
// it, keeping the order otherwise; returns where each group starts.
std::vector<std::size_t> groupSimultaneous(std::vector<SourcedEvent>& batch) {
  std::vector<SourcedEvent> sorted;
  sorted.reserve(batch.size());
  std::vector<bool> taken(batch.size(), false);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (taken[i]) continue;
    starts.push_back(sorted.size());
    sorted.push_back(batch[i]);
    for (std::size_t j = i + 1; j < batch.size(); ++j) {
      if (taken[j] || !simultaneous(batch[i], batch[j])) continue;
      taken[j] = true;
      sorted.push_back(batch[j]);
    }
  }
  batch = std::move(sorted);
  return starts;
}

}  // namespace

QuestionEngine::QuestionEngine(const EngineDeps& d)
    : ctx_(d.ctx),
      st_(d.ctx.engine),
      display_(d.display),
      facts_(d.facts),
      clock_(d.clock),
      random_(d.random),
      sounds_(d.sounds),
      beeper_(d.beeper),
      link_(d.link),
      out_(d.out),
      texts_(d.texts != nullptr ? *d.texts : GameTexts::defaults()) {}

QuestionEngine::~QuestionEngine() = default;

void QuestionEngine::bind(TimerHost& timers, GameDialogs& dialogs) {
  timers_ = &timers;
  dialogs_ = &dialogs;
}

void QuestionEngine::prepareDisplays() {
  showClock(-1, kBlack);
  display_.setCharHeight(PageLabel::Status, statusHeight());
  display_.setTextColour(PageLabel::Status, kRed);
  display_.showText(PageLabel::Status, "");
  display_.setCharHeight(PageLabel::AnsweringTeam, 28);
  display_.setTextColour(PageLabel::AnsweringTeam, kRed);
  display_.showText(PageLabel::AnsweringTeam, "");
}

// ---------------------------------------------------------------------------
// Commands and timers

void QuestionEngine::OnStart() {
  if (boxWaits()) return;
  // Started afresh also while a question runs: its presses are history.
  presses_.clear();
  pressesClosed_ = false;
  facts_.publish(fact::QuestionStarted{});
  startQuestion();
  publishPhase();
}

void QuestionEngine::OnRestart() {
  if (boxWaits()) return;
  callTime();
  publishPhase();
}

bool QuestionEngine::takePackCost(const PackCost& cost) {
  if (cost.position < 0 || cost.position >= static_cast<int>(cost.prices.size())) return false;
  return packCostTaken(cost);
}

void QuestionEngine::OnReset() {
  if (boxWaits()) return;
  // Over before the format's reset tells anyone so (the hall's phase).
  // The press order stays for the hall to read until the next question.
  pressesClosed_ = true;
  resetQuestion();

  barredRows_ = 0;
  clockTick();
  enableTeamRows();
  repaintClock();

  // A stamp alone cannot say "never pressed" on a wrapping clock; the flags do.
  st_.lockoutStamps.fill(0u - kLockoutTicks);
  st_.lockoutFree.fill(true);
  publishPhase();

  // Presses made before the reset belong to the old question.
  if (link_.eventsWaiting()) (void)link_.drainEvents();
  (void)link_.sendStop();
  std::uint16_t held = 0;
  if (link_.sendRestart(held)) {
    char line[40];
    std::snprintf(line, sizeof line, "Start fail mask = 0x%x\n", static_cast<unsigned>(held));
    out_ << line << std::flush;
  } else {
    dialogs().showError("Error: sendRestart() timed out", "Error");
    out_ << "Error: sendRestart() timed out\n" << std::flush;
  }
  display_.focusStartButton();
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
    case kDelayTimer:
      // One-shot: its handler kills it.
      timers().killTimer(id);
      timerFired(id);
      publishPhase();
      break;
    default:
      break;
  }
}

void QuestionEngine::OnValueChange() {
  valueChanged();
}

void QuestionEngine::OnDoubleToggle() {
  doubleToggled();
  publishPhase();
}

// ---------------------------------------------------------------------------
// The poll

void QuestionEngine::pollButtons() {
  if (!link_.eventsWaiting()) return;
  std::vector<SourcedEvent> batch = link_.drainEvents();
  // Every drained press counts for the lock-out, also the ones dropped below.
  for (SourcedEvent& ev : batch) ev.event.mask = applyLockout(ev.event.mask, ev.event.time);

  try {
    TeamTable& teams = ctx_.teams;
    if (teams.presentationMode()) {
      if (batch.empty()) return;
      beeper_.beep(BeepKind::Warning);
      const std::uint16_t mask = batch.front().event.mask;
      for (int i = 0; i < teams.teamCount(); ++i) {
        if ((mask & (1u << i)) != 0) presentPressedButton(i);
      }
      return;
    }
    const std::vector<std::size_t> starts = groupSimultaneous(batch);
    const std::vector<std::uint32_t> events = recordPresses(batch, starts);
    // A box of this question is open: presses are lost, not queued.
    if (boxWaits()) {
      publishUnseenPresses();
      return;
    }

    for (std::size_t g = 0; g < starts.size(); ++g) {
      const std::size_t end = g + 1 < starts.size() ? starts[g + 1] : batch.size();
      // Simultaneous events are one event: one draw among all their teams.
      std::uint16_t mask = 0;
      std::uint32_t event = 0;  // its number in the press order; 0: none recorded
      for (std::size_t k = starts[g]; k < end; ++k) {
        if ((batch[k].event.mask & kQuizMasterMask) != 0) quizMasterButton();
        mask = static_cast<std::uint16_t>(mask | batch[k].event.mask);
        if (events[k] != 0) event = events[k];
      }
      int eligible = 0;
      const std::uint8_t may = mayAnswerRows();
      for (int j = 0; j < teams.teamCount(); ++j) {
        if (buttonInMask(teams.row(j).button, mask) && ((may >> j) & 1u) != 0) ++eligible;
      }
      if (eligible == 0) continue;
      // One press per poll; the rest of the batch came too late.
      const int winner = pickWinner(mask);
      if (event != 0) presses_.markJudged(winner, event);
      judgePress(winner, st_.clockValue);
      publishUnseenPresses();
      return;
    }
    publishUnseenPresses();
  } catch (const ScoreLogError& e) {
    reportLogError(e.path(), e.cause());
  }
}

std::vector<std::uint32_t> QuestionEngine::recordPresses(const std::vector<SourcedEvent>& batch,
                                                         const std::vector<std::size_t>& starts) {
  std::vector<std::uint32_t> events(batch.size(), 0);
  if (!questionOpen()) return events;
  const TeamTable& teams = ctx_.teams;
  bool added = false;
  std::size_t group = 0;
  std::uint32_t groupEvent = 0;
  for (std::size_t k = 0; k < batch.size(); ++k) {
    if (group < starts.size() && starts[group] == k) {
      ++group;
      groupEvent = 0;
    }
    const ButtonEvent& ev = batch[k].event;
    if (ev.mask == 0) continue;
    for (int j = 0; j < teams.teamCount(); ++j) {
      const TeamRecord& r = teams.row(j);
      if (!r.named() || !buttonInMask(r.button, ev.mask)) continue;
      if (pressesClosed_) {
        // The first press after a reset opens the next question's order.
        presses_.clear();
        pressesClosed_ = false;
        facts_.publish(fact::QuestionStarted{});
      }
      if (groupEvent == 0) groupEvent = presses_.nextEvent();
      events[k] = groupEvent;
      PressRecord p;
      p.row = j;
      p.button = r.button;
      p.ticks = batch[k].stamp;
      p.consoleTicks = batch[k].consoleTicks;
      p.source = batch[k].source;
      p.eligible = mayAnswer(j);
      p.boxOpen = boxWaits();
      presses_.record(p);
      added = true;
    }
  }
  // Presses that come while a box is open reach the hall at once; the others
  // come with their judgement.
  if (added && boxRow_ >= 0) facts_.publish(fact::PressesChanged{presses_});
  return events;
}

void QuestionEngine::publishUnseenPresses() {
  if (presses_.presses().size() != facts_.snapshot().presses.presses().size())
    facts_.publish(fact::PressesChanged{presses_});
}

std::uint16_t QuestionEngine::applyLockout(std::uint16_t mask, std::uint32_t time) {
  for (int b = 0; b < kButtonCount; ++b) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << b);
    if ((mask & bit) == 0) continue;
    const auto idx = static_cast<std::size_t>(b);
    // The box clock wraps at 2^32: compare the distance, never the stamps.
    if (!st_.lockoutFree[idx] && time - st_.lockoutStamps[idx] < kLockoutTicks) {
      mask = static_cast<std::uint16_t>(mask & ~bit);
    } else {
      st_.lockoutStamps[idx] = time;
      st_.lockoutFree[idx] = false;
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

void QuestionEngine::endUnanswered() {
  unanswered();
  pressesClosed_ = true;
  publishPhase();
}

// ---------------------------------------------------------------------------
// Arbitration and judging

void QuestionEngine::barFromQuestion(int i) {
  if (i >= 0 && i < TeamTable::kRows)
    barredRows_ = static_cast<std::uint8_t>(barredRows_ | (1u << i));
}

std::uint8_t QuestionEngine::canAnswerRows() const {
  std::uint8_t rows = 0;
  const TeamTable& teams = ctx_.teams;
  for (int i = 0; i < teams.teamCount() && i < TeamTable::kRows; ++i) {
    const TeamRecord& r = teams.row(i);
    if (r.named() && r.button != 0) rows = static_cast<std::uint8_t>(rows | (1u << i));
  }
  return static_cast<std::uint8_t>(rows & ~barredRows_);
}

int QuestionEngine::pickWinner(std::uint16_t mask) {
  std::array<int, TeamTable::kRows> eligible{};
  std::uint32_t n = 0;
  const TeamTable& teams = ctx_.teams;
  const std::uint8_t may = mayAnswerRows();
  for (int j = 0; j < teams.teamCount(); ++j) {
    if (buttonInMask(teams.row(j).button, mask) && ((may >> j) & 1u) != 0) eligible[n++] = j;
  }
  if (n == 0) return -1;
  // One draw among all of them: each team of a tie wins with exactly 1/n.
  return eligible[random_.below(n)];
}

int QuestionEngine::countMayAnswer() const {
  return std::popcount(mayAnswerRows());
}

std::string QuestionEngine::reactionText(std::uint32_t e) const {
  if (e >= kReactionLimitMs) return {};
  const std::int64_t shown = reactionShown(e);
  if (shown < 0) return {};
  return "(" + std::to_string(shown) + " ms)";
}

void QuestionEngine::judgePress(int i, std::int32_t price) {
  const int d = countMayAnswer();
  const std::uint32_t e = st_.clockElapsedMs;
  const std::string reaction = reactionText(e);
  reactionMs_.reset();
  if (!reaction.empty()) reactionMs_ = static_cast<std::uint32_t>(reactionShown(e));
  try {
    judge(i, price, d, e, reaction);
  } catch (const ScoreLogError&) {
    recoverFromLogError();
    throw;
  }
  // A press turned away opened no box.
  if (boxWaits()) return;
  boxRow_ = -1;
  publishPhase();
}

void QuestionEngine::announcePress(int i, PressKind kind) {
  boxRow_ = i;
  boxFalseStart_ = kind == PressKind::FalseStart;
  fact::PressJudged f;
  f.row = i;
  f.kind = kind;
  if (kind != PressKind::FalseStart) f.reactionMs = reactionMs_;
  f.presses = presses_;
  facts_.publish(f);
  publishPhase();
}

void QuestionEngine::awaitVerdict(const std::string& text, const std::string& caption) {
  fact::VerdictRequested request;
  request.id = facts_.nextSequence();
  request.row = boxRow_;
  request.caption = caption;
  request.text = text;
  request.choices = texts_.verdictChoices();
  pending_ = PendingBox{request.id, boxRow_, false};
  lastRequest_ = request.id;
  facts_.publish(request);
  // A screen may have answered on hearing of it.
  if (pending_ && pending_->id == request.id) dialogs().openVerdict(request);
}

void QuestionEngine::awaitFalseStart(const std::string& text, const std::string& caption) {
  const std::uint64_t id = facts_.nextSequence();
  pending_ = PendingBox{id, boxRow_, true};
  lastRequest_ = id;
  facts_.publish(fact::FalseStartOpened{boxRow_, caption, text, id});
  // A screen may have dismissed it on hearing of it.
  if (pending_ && pending_->id == id) dialogs().openFalseStart(text, caption);
}

bool QuestionEngine::giveVerdict(std::uint64_t id, Verdict verdict) {
  if (!pending_ || pending_->falseStart || pending_->id != id) return false;
  pending_.reset();
  const int row = std::exchange(boxRow_, -1);
  dialogs().closeVerdict();
  facts_.publish(fact::VerdictGiven{row, verdict, id});
  afterBox([&] { verdictGiven(verdict); });
  return true;
}

bool QuestionEngine::dismissFalseStart(std::uint64_t id) {
  if (!pending_ || !pending_->falseStart || pending_->id != id) return false;
  pending_.reset();
  dialogs().closeFalseStart();
  facts_.publish(fact::FalseStartDismissed{boxRow_, id});
  afterBox([&] { falseStartClosed(); });
  return true;
}

void QuestionEngine::afterBox(const std::function<void()>& rest) {
  try {
    try {
      rest();
    } catch (const ScoreLogError&) {
      recoverFromLogError();
      throw;
    }
  } catch (const ScoreLogError& e) {
    reportLogError(e.path(), e.cause());
  }
  boxRow_ = -1;
  publishPhase();
}

void QuestionEngine::publishPhase() {
  fact::PhaseChanged now;
  now.phase = phase();
  if (now.phase == Phase::FalseStart || now.phase == Phase::Answering) now.row = boxRow_;
  now.blitzQuestion = blitzQuestion();
  if (now.phase == lastPhase_.phase && now.row == lastPhase_.row &&
      now.blitzQuestion == lastPhase_.blitzQuestion)
    return;
  lastPhase_ = now;
  facts_.publish(now);
}

void QuestionEngine::clearAnswerDisplay() {
  display_.showText(PageLabel::AnsweringTeam, "");
  display_.showText(PageLabel::Status, "");
  repaintClock();
}

void QuestionEngine::recoverFromLogError() {
  // The verdict could not be recorded in full. Close the question as after a
  // reset so the game never stays stuck in judging; the views show what the
  // table holds now.
  ctx_.teams.refreshTeamViews();
  boxRow_ = -1;
  OnReset();
  clearAnswerDisplay();
}

void QuestionEngine::reportLogError(const std::string& path, const std::string& cause) {
  dialogs().showError(texts_.fileWriteError(path, cause), "Error");
}

// ---------------------------------------------------------------------------
// Clock, display and sounds

void QuestionEngine::clockTick() {
  const std::uint32_t now = clock_.nowMs();
  const std::uint32_t t = now - st_.clockStartMs;
  st_.clockElapsedMs = t;
  const std::uint32_t s = static_cast<std::uint32_t>(st_.clockSpeed) * t / 1000u;
  clockStep(t, s);
  publishPhase();
}

void QuestionEngine::showClock(std::int32_t value, Rgb colour) {
  st_.clockValue = value;
  if (!st_.clockColour || *st_.clockColour != colour) {
    display_.setDigitColour(ClockDigit::Tens, colour);
    display_.setDigitColour(ClockDigit::Ones, colour);
    display_.setDigitColour(ClockDigit::Single, colour);
    st_.clockColour = colour;
  }
  std::string tens, ones, single;
  if (value >= 10) {
    tens = std::to_string(value / 10);
    ones = std::to_string(value % 10);
    display_.setSingleDigitVisible(false);
  } else if (value >= 0) {
    display_.setSingleDigitVisible(true);
    single = std::to_string(value);
  }
  // Rewrite only what changed: the clock is redrawn every 10 ms and must not flicker.
  if (display_.digitText(ClockDigit::Tens) != tens) display_.showDigitText(ClockDigit::Tens, tens);
  if (display_.digitText(ClockDigit::Ones) != ones) display_.showDigitText(ClockDigit::Ones, ones);
  if (display_.digitText(ClockDigit::Single) != single) {
    display_.showDigitText(ClockDigit::Single, single);
  }
  if (value != lastClockValue_ || !(colour == lastClockColour_)) {
    lastClockValue_ = value;
    lastClockColour_ = colour;
    facts_.publish(fact::Clock{value, colour});
  }
}

void QuestionEngine::repaintClock() {
  static constexpr std::array<ClockDigit, 3> kDigits = {ClockDigit::Tens, ClockDigit::Ones,
                                                        ClockDigit::Single};
  // The labels overlap: blank ones first, so the digits are drawn on top.
  for (ClockDigit d : kDigits) {
    const std::string text = display_.digitText(d);
    if (text.empty()) display_.showDigitText(d, text);
  }
  for (ClockDigit d : kDigits) {
    const std::string text = display_.digitText(d);
    if (!text.empty()) display_.showDigitText(d, text);
  }
}

void QuestionEngine::playTeamSound(int i) {
  sounds_.play(std::string(ctx_.format().pressSound) + std::to_string(i) + ".wav");
}

void QuestionEngine::enableTeamRows() {
  const std::uint8_t rows = mayAnswerRows();
  for (int i = 0; i < ctx_.teams.teamCount(); ++i)
    display_.setRowEnabled(i, ((rows >> i) & 1u) != 0);
  if (!mayAnswerSent_ || rows != lastMayAnswer_) {
    mayAnswerSent_ = true;
    lastMayAnswer_ = rows;
    facts_.publish(fact::MayAnswer{rows});
  }
}

void QuestionEngine::play(const char* file) {
  sounds_.play(file);
}

std::string QuestionEngine::nameOf(int i) const {
  return ctx_.teams.row(i).name;
}

}  // namespace buzz
