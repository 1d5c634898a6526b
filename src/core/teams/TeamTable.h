#pragma once

#include <cstdint>
#include <string>

#include "log/LogSink.h"
#include "teams/TeamRecord.h"
#include "teams/TeamRows.h"

namespace buzz {

class Beeper;
class TeamViews;

// The eight team rows of the running game and the values that go with them.
// Every change of name, button, money or score passes through the operations
// below, which append the changed row to the log sink. A sink failure
// (ScoreLogError) propagates: fields changed before it keep their values, the
// remaining steps of the operation (further rows, the refresh) do not run.
//
// Collaborators are not owned and must outlive the table. The views may be
// null (no window yet): refreshTeamViews then does nothing.
class TeamTable {
 public:
  static constexpr int kRows = kTeamRows;
  static constexpr std::int32_t kDefaultStartingCapital = 200;

  TeamTable(LogSink& log, Beeper& beeper);

  // Groups the lines written while it lives into one change, which one undo
  // takes back whole (a verdict's money and score, say). Nests.
  class Change {
   public:
    explicit Change(TeamTable& table) : log_(table.log_) { log_.beginChange(); }
    ~Change() { log_.endChange(); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

   private:
    LogSink& log_;
  };

  void setViews(TeamViews* views) { views_ = views; }

  // Rows 0..teamCount-1 are active: shown, looped over and playing.
  int teamCount() const { return teamCount_; }
  void setTeamCount(int n) { teamCount_ = n; }

  std::int32_t startingCapital() const { return startingCapital_; }
  void setStartingCapital(std::int32_t v) { startingCapital_ = v; }

  bool presentationMode() const { return presentationMode_; }
  void setPresentationMode(bool on) { presentationMode_ = on; }

  // index is 0..7; callers never pass anything else.
  const TeamRecord& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const TeamRows& rows() const { return rows_; }
  // Direct access for tests' set-up; the game changes rows through the
  // operations below.
  TeamRecord& mutableRow(int index) { return rows_[static_cast<std::size_t>(index)]; }

  // Takes all eight rows from rows (a replay's result). Nothing is logged,
  // nothing beeps, the views are not refreshed.
  void storeRows(const TeamRows& rows);

  // Same name (byte for byte): nothing. First naming gives startingCapital.
  // Logs the row when changed and log is true. No refresh.
  void setTeamName(int index, std::string name, bool log);
  // Takes a positive button from every other active row (information beep and
  // a log line each, in row order), then stores it in this row and logs it if
  // it changed. No refresh.
  void setTeamButton(int index, std::int32_t button, bool log);
  // Store unconditionally, log if asked, then refresh.
  void setTeamScore(int index, std::int32_t score, bool log);
  void setTeamMoney(int index, std::int32_t money, bool log);
  // Every active row: money to the argument, score 0; named ones are logged.
  void resetScores(std::int32_t money);
  void refreshTeamViews();

 private:
  // Appends row index; on failure restores it to `before` and rethrows.
  void logRow(int index, const TeamRecord& before);

  TeamRows rows_{};
  int teamCount_ = kRows;
  std::int32_t startingCapital_ = kDefaultStartingCapital;
  bool presentationMode_ = false;
  LogSink& log_;
  Beeper& beeper_;
  TeamViews* views_ = nullptr;
};

}  // namespace buzz
