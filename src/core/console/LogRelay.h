#pragma once

#include <functional>
#include <vector>

#include "log/LogSink.h"

namespace buzz {

// The team table's log sink: hands each line to the score log and, once the
// append has returned, tells whoever follows the log. A failed append throws
// on to the table, and nobody hears of it. The target is not owned.
class LogRelay : public LogSink {
 public:
  using Listener = std::function<void(int index, const TeamRecord& row)>;

  explicit LogRelay(LogSink& target) : target_(target) {}

  void appendLogLine(int index, const TeamRecord& row) override;
  void onAppended(Listener listener) { listeners_.push_back(std::move(listener)); }

 private:
  LogSink& target_;
  std::vector<Listener> listeners_;
};

}  // namespace buzz
