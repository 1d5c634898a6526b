#pragma once

#include <algorithm>
#include <vector>

namespace buzz::bench {

// The median, the 99th percentile and the largest of a set of timings, in
// whatever unit they were taken; all 0 for none.
struct LatencyStats {
  double median = 0, p99 = 0, max = 0;
};

inline LatencyStats latencyStats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  LatencyStats s;
  if (v.empty()) return s;
  s.median = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  s.max = v.back();
  return s;
}

}  // namespace buzz::bench
