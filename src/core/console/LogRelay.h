#pragma once

#include <functional>
#include <vector>

#include "log/LogSink.h"

namespace buzz {

class ScoreLog;
class UndoHistory;

// The team table's log sink: hands each line to the score log (the undo
// history told first that one comes) and, once the append has returned, tells
// the undo history (with where the line's bytes lie) and whoever else follows
// the log (the game record: a kill can leave it behind the log's scores,
// never ahead). A failed append throws on to the table, and nobody hears of
// it. The log and the history are not owned.
class LogRelay : public LogSink {
 public:
  using Listener = std::function<void(int index, const TeamRecord& row)>;

  explicit LogRelay(ScoreLog& log) : log_(log) {}

  // Null: no history (before the log could be read).
  void setHistory(UndoHistory* history) { history_ = history; }
  void onAppended(Listener listener) { listeners_.push_back(std::move(listener)); }
  // Called once a change (a single line, or the outermost group) is complete.
  void onChangeDone(std::function<void()> done) { changeDone_ = std::move(done); }
  // Called when the scores were reset for a new game.
  void onScoresReset(std::function<void()> reset) { scoresReset_ = std::move(reset); }

  void appendLogLine(int index, const TeamRecord& row) override;
  void beginChange() override;
  void endChange() override;
  void scoresReset() override {
    if (scoresReset_) scoresReset_();
  }

 private:
  ScoreLog& log_;
  UndoHistory* history_ = nullptr;
  std::vector<Listener> listeners_;
  std::function<void()> changeDone_;
  std::function<void()> scoresReset_;
  int depth_ = 0;
};

}  // namespace buzz
