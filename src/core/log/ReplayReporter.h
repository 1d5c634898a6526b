#pragma once

#include <cstdint>
#include <string>

namespace buzz {

// Told about every line the replay passes over as damaged (blank lines are
// not damage and are not reported). The replay goes on after each report.
class ReplayReporter {
 public:
  virtual ~ReplayReporter() = default;
  // lineNumber is 1-based, counting every line of the file; reason is short English.
  virtual void skipped(std::uint64_t lineNumber, const std::string& reason) = 0;
};

}  // namespace buzz
