#pragma once

#include <cstdint>
#include <random>

#include "platform/RandomSource.h"

namespace buzz {

// The production random source: a Mersenne Twister seeded from
// std::random_device mixed with the time, so no two runs draw the same ties.
class StdRandomSource : public RandomSource {
 public:
  StdRandomSource();
  // For reproducible runs (tests, replays of a bug report).
  explicit StdRandomSource(std::uint64_t seed);

  // Uniform in [0, n), n > 0, without modulo bias.
  std::uint32_t below(std::uint32_t n) override;

 private:
  std::mt19937_64 gen_;
};

}  // namespace buzz
