/*
 * Brackets each append with calls to the undo history and reports a finished change only when no
 * group is open.
 */
#include "console/LogRelay.h"

#include "console/UndoHistory.h"
#include "log/ScoreLog.h"

namespace buzz {

void LogRelay::appendLogLine(int index, const TeamRecord& row) {
  if (history_ != nullptr) history_->lineComing();
  log_.appendLogLine(index, row);
  if (history_ != nullptr)
    history_->lineAppended(index, row, log_.startOfLastAppend(), log_.bytesOfLastAppend());
  for (const Listener& l : listeners_) l(index, row);
  if (depth_ == 0 && changeDone_) changeDone_();
}

void LogRelay::beginChange() {
  ++depth_;
  if (history_ != nullptr) history_->beginChange();
}

void LogRelay::endChange() {
  // Without the guard an unmatched end would make depth_ negative, and single lines would no
  // longer call changeDone_.
  if (depth_ > 0) --depth_;
  if (history_ != nullptr) history_->endChange();
  if (depth_ == 0 && changeDone_) changeDone_();
}

}  // namespace buzz
