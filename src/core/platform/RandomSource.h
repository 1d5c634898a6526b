#pragma once

#include <cstdint>

namespace buzz {

// Uniform random integers. Production seeds properly; tests inject a seed.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [0, n), n > 0, each value with probability exactly 1/n.
  virtual std::uint32_t below(std::uint32_t n) = 0;
};

}  // namespace buzz
