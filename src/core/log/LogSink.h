#pragma once

#include "teams/TeamRecord.h"

namespace buzz {

// Where the team table records each changed row. appendLogLine either has the
// line durably appended when it returns or throws ScoreLogError.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void appendLogLine(int index, const TeamRecord& row) = 0;
};

}  // namespace buzz
