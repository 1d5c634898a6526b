#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace buzznet {

// The failed joins and resumes of each address: kLimit of them within a
// minute refuse the address's further attempts until the oldest is a minute
// old. Bounded whoever fails: an address is forgotten a minute after its last
// failure, and at most kMaxAddresses are remembered; while that many are,
// every other address is refused too (no guessing from fresh addresses),
// until some are forgotten. Times are microseconds of one monotonic clock.
class JoinFailures {
 public:
  static constexpr int kLimit = 5;
  static constexpr std::int64_t kWindowUs = 60'000'000;
  static constexpr std::size_t kMaxAddresses = 1024;

  // True when address has kLimit failures within the minute before nowUs, or
  // is not remembered while the table is full.
  bool blocked(const std::string& address, std::int64_t nowUs);
  void failed(const std::string& address, std::int64_t nowUs);
  // Addresses remembered now.
  std::size_t addresses() const { return byAddress_.size(); }

 private:
  void forgetOld(std::int64_t nowUs);

  std::map<std::string, std::deque<std::int64_t>> byAddress_;
};

}  // namespace buzznet
