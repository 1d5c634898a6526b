#include "engine/BrainzionEngine.h"

#include "console/AppContext.h"
#include "engine/GameDisplay.h"
#include "engine/GameTexts.h"
#include "platform/MillisClock.h"

namespace buzz {
namespace {

constexpr int kMaxSpeed = 4;  // x1..x4

}  // namespace

void BrainzionEngine::startQuestion() {
  st_.clockStartMs = clock_.nowMs();
  priceFalling_ = true;
}

void BrainzionEngine::callTime() {
  st_.clockStartMs = clock_.nowMs();
  priceFalling_ = true;
  st_.clockSpeed = 2;
}

void BrainzionEngine::resetQuestion() {
  display_.showText(PageLabel::Status, "");
  display_.showText(PageLabel::AnsweringTeam, "");
  priceFalling_ = false;
  showClock(60, kBlack);
  // Blitz survives the reset: its questions run at x3 until it ends.
  if (blitzActive_) {
    st_.clockSpeed = 3;
    display_.selectValue(2);
    display_.setDoubleChecked(true);
  } else {
    st_.clockSpeed = 1;
    display_.selectValue(0);
    display_.setDoubleChecked(false);
  }
}

std::uint8_t BrainzionEngine::mayAnswerRows() const {
  std::uint8_t rows = 0;
  const TeamTable& teams = ctx_.teams;
  const bool held = blitzActive_ && blitzHolder_ != -1;
  for (int i = 0; i < teams.teamCount() && i < TeamTable::kRows; ++i) {
    const TeamRecord& r = teams.row(i);
    if (!r.named() || r.button == 0) continue;
    // While a blitz is held only its holder may press; otherwise only a team
    // that can pay the price shown may buy the question.
    const bool may = held ? i == blitzHolder_ : r.money >= st_.clockValue;
    if (may) rows = static_cast<std::uint8_t>(rows | (1u << i));
  }
  return rows;
}

std::int64_t BrainzionEngine::reactionShown(std::uint32_t e) const {
  return priceFalling_ ? static_cast<std::int64_t>(e) : -1;
}

void BrainzionEngine::judge(int i, std::int32_t price, int /*d*/, std::uint32_t e,
                            const std::string& reaction) {
  TeamTable& teams = ctx_.teams;
  const bool wasRunning = priceFalling_;
  // The price stops where the team bought the question.
  priceFalling_ = false;
  display_.showText(PageLabel::Status, texts_.soldStatus());
  display_.showText(PageLabel::AnsweringTeam, nameOf(i));
  play("hammer.wav");
  announcePress(i, PressKind::Purchase);

  const std::string caption =
      blitzActive_ ? texts_.blitzCaption(blitzQuestion_) : texts_.questionCaption(reaction);
  judging_ = Judging{i, price, e, wasRunning};
  awaitVerdict(texts_.teamVerdictQuestion(nameOf(i), teams.row(i).button), caption);
}

void BrainzionEngine::verdictGiven(Verdict verdict) {
  const Judging j = judging_;
  afterVerdict(j.row, j.price, j.elapsedMs, j.wasRunning, verdict);
}

void BrainzionEngine::afterVerdict(int i, std::int32_t price, std::uint32_t e, bool wasRunning,
                                   Verdict verdict) {
  TeamTable& teams = ctx_.teams;
  switch (verdict) {
    case Verdict::Yes: {
      // Money and score of one verdict are one change for "Отменить".
      const TeamTable::Change change(teams);
      if (!blitzActive_) {
        teams.setTeamMoney(i, teams.row(i).money - price, true);
        teams.setTeamScore(i, teams.row(i).score + 1, true);
      } else {
        // The holder paid for the first blitz question only and scores on the third.
        if (i != blitzHolder_) teams.setTeamMoney(i, teams.row(i).money - price, true);
        if (blitzQuestion_ == 3) {
          teams.setTeamScore(i, teams.row(i).score + 1, true);
          blitzActive_ = false;
        }
        blitzHolder_ = i;
        ++blitzQuestion_;
      }
    }
      OnReset();
      break;
    case Verdict::No:
      if (!(blitzActive_ && i == blitzHolder_)) {
        teams.setTeamMoney(i, teams.row(i).money - price, true);
      }
      if (blitzActive_) blitzHolder_ = -1;
      // The same question goes up for auction again from 60, one step faster.
      showClock(60, kBlack);
      st_.clockStartMs = clock_.nowMs();
      if (wasRunning) {
        priceFalling_ = true;
        if (st_.clockSpeed < kMaxSpeed) {
          ++st_.clockSpeed;
          display_.selectValue(st_.clockSpeed - 1);
        }
      }
      break;
    case Verdict::Cancel:
      st_.clockStartMs = clock_.nowMs() - e;
      priceFalling_ = wasRunning;
      break;
  }
  display_.showText(PageLabel::Status, "");
  display_.showText(PageLabel::AnsweringTeam, "");
  repaintClock();
}

void BrainzionEngine::clockStep(std::uint32_t /*t*/, std::uint32_t s) {
  if (!priceFalling_) return;
  // Green, yellow and red last m clock seconds each: 3, or 1 in blitz.
  const std::uint32_t m = blitzActive_ ? 1 : 3;
  const auto k = static_cast<std::uint32_t>(st_.clockSpeed);
  std::int32_t value;
  if (s >= 60 + 3 * k * m) {
    priceFalling_ = false;
    display_.focusRestartButton();
    if (blitzActive_) blitzHolder_ = -1;
    value = 60;
  } else if (s >= 60) {
    value = 1;
  } else {
    value = 60 - static_cast<std::int32_t>(s);
  }
  Rgb colour = kBlack;
  if (priceFalling_ && s >= 60) {
    colour = s >= 60 + 2 * k * m ? kRed : (s < 60 + k * m ? kGreen : kYellow);
  }
  showClock(value, colour);
}

void BrainzionEngine::valueChanged() {
  const int p = display_.valueSelection();
  if (p >= 0) st_.clockSpeed = p + 1;
}

void BrainzionEngine::doubleToggled() {
  blitzHolder_ = -1;
  if (display_.doubleChecked()) {
    blitzActive_ = true;
    blitzQuestion_ = 1;
    st_.clockSpeed = 3;
  } else {
    blitzActive_ = false;
    blitzQuestion_ = 0;
    st_.clockSpeed = 1;
  }
  display_.selectValue(st_.clockSpeed - 1);
}

Phase BrainzionEngine::phase() const {
  if (boxRow() >= 0) return Phase::Answering;
  return priceFalling_ ? Phase::Question : Phase::Idle;
}

}  // namespace buzz
