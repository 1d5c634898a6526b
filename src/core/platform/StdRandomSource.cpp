#include "platform/StdRandomSource.h"

#include <chrono>

namespace buzz {
namespace {

std::seed_seq::result_type low(std::uint64_t v) {
  return static_cast<std::uint32_t>(v);
}
std::seed_seq::result_type high(std::uint64_t v) {
  return static_cast<std::uint32_t>(v >> 32);
}

std::mt19937_64 seededFromEntropy() {
  std::random_device device;
  // random_device may be deterministic on some platforms; the clock keeps two
  // runs apart even then.
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::seed_seq seq{device(), device(), device(), device(), low(now), high(now)};
  return std::mt19937_64(seq);
}

}  // namespace

StdRandomSource::StdRandomSource() : gen_(seededFromEntropy()) {}

StdRandomSource::StdRandomSource(std::uint64_t seed) : gen_(seed) {}

std::uint32_t StdRandomSource::below(std::uint32_t n) {
  // uniform_int_distribution rejects the uneven tail, so every value is exactly 1/n.
  std::uniform_int_distribution<std::uint32_t> dist(0, n - 1);
  return dist(gen_);
}

}  // namespace buzz
