#include "console/LogRelay.h"

namespace buzz {

void LogRelay::appendLogLine(int index, const TeamRecord& row) {
  target_.appendLogLine(index, row);
  for (const Listener& l : listeners_) l(index, row);
}

}  // namespace buzz
