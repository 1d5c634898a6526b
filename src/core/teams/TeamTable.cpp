#include "teams/TeamTable.h"

#include "log/LogSink.h"
#include "platform/Beeper.h"
#include "teams/TeamViews.h"

namespace buzz {

TeamTable::TeamTable(LogSink& log, Beeper& beeper) : log_(log), beeper_(beeper) {}

void TeamTable::logRow(int index, const TeamRecord& before) {
  try {
    log_.appendLogLine(index, row(index));
  } catch (...) {
    // The table must never show a change the log does not hold: it would be
    // gone at the next start, and retyping the same value would not log it.
    mutableRow(index) = before;
    throw;
  }
}

void TeamTable::setTeamName(int index, std::string name, bool log) {
  TeamRecord& r = mutableRow(index);
  if (r.name == name) return;
  const TeamRecord before = r;
  // A row named for the first time (or again after being cleared) starts with
  // the capital; score and button are kept.
  if (r.name.empty()) r.money = startingCapital_;
  r.name = std::move(name);
  if (log) logRow(index, before);
}

void TeamTable::setTeamButton(int index, std::int32_t button, bool log) {
  // The row that loses the button and the one that gains it: one change.
  const Change change(*this);
  for (int j = 0; j < teamCount_; ++j) {
    if (j == index) continue;
    TeamRecord& other = mutableRow(j);
    if (button > 0 && other.button == button) {
      const TeamRecord before = other;
      other.button = 0;
      beeper_.beep(BeepKind::Information);
      if (log) logRow(j, before);
    }
  }
  TeamRecord& r = mutableRow(index);
  if (r.button != button) {
    const TeamRecord before = r;
    r.button = button;
    if (log) logRow(index, before);
  }
}

void TeamTable::setTeamScore(int index, std::int32_t score, bool log) {
  const TeamRecord before = row(index);
  mutableRow(index).score = score;
  if (log) logRow(index, before);
  refreshTeamViews();
}

void TeamTable::setTeamMoney(int index, std::int32_t money, bool log) {
  const TeamRecord before = row(index);
  mutableRow(index).money = money;
  if (log) logRow(index, before);
  refreshTeamViews();
}

void TeamTable::resetScores(std::int32_t money) {
  const Change change(*this);
  for (int j = 0; j < teamCount_; ++j) {
    TeamRecord& r = mutableRow(j);
    const TeamRecord before = r;
    r.money = money;
    r.score = 0;
    if (r.named()) logRow(j, before);
  }
  refreshTeamViews();
  log_.scoresReset();
}

void TeamTable::storeRows(const TeamRows& rows) {
  rows_ = rows;
}

void TeamTable::refreshTeamViews() {
  if (views_ != nullptr) views_->refreshTeamViews(*this);
}

}  // namespace buzz
