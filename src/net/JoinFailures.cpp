#include "JoinFailures.h"

namespace buzznet {

bool JoinFailures::blocked(const std::string& address, std::int64_t nowUs) {
  if (byAddress_.size() >= kMaxAddresses) forgetOld(nowUs);
  const auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return byAddress_.size() >= kMaxAddresses;
  auto& times = it->second;
  while (!times.empty() && nowUs - times.front() > kWindowUs) times.pop_front();
  if (times.empty()) {
    byAddress_.erase(it);
    return false;
  }
  return static_cast<int>(times.size()) >= kLimit;
}

void JoinFailures::failed(const std::string& address, std::int64_t nowUs) {
  forgetOld(nowUs);
  // Full: not remembered, and refused with every address not remembered.
  if (byAddress_.count(address) == 0 && byAddress_.size() >= kMaxAddresses) return;
  auto& times = byAddress_[address];
  times.push_back(nowUs);
  // More than the limit changes nothing: only the last kLimit are kept.
  while (static_cast<int>(times.size()) > kLimit) times.pop_front();
}

void JoinFailures::forgetOld(std::int64_t nowUs) {
  std::erase_if(byAddress_,
                [nowUs](const auto& entry) { return nowUs - entry.second.back() > kWindowUs; });
}

}  // namespace buzznet
