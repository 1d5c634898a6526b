#pragma once

#include "teams/TeamRecord.h"

namespace buzz {

// Where the team table records each changed row. appendLogLine either has the
// line durably appended when it returns or throws ScoreLogError.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void appendLogLine(int index, const TeamRecord& row) = 0;
  // The lines appended between these belong to one change (a verdict's money
  // and score, a button taken from one row and given to another). They nest;
  // the outermost pair counts. Never throw.
  virtual void beginChange() {}
  virtual void endChange() {}
  // The scores were reset for a new game (after its lines were appended).
  virtual void scoresReset() {}
};

}  // namespace buzz
