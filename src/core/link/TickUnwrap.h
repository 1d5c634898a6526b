#pragma once

#include <cstdint>

namespace buzz {

// Undoes the 2^32 wrap of a tick counter that is read often enough: each
// reading is taken as the one nearest the previous, so two readings must lie
// less than 2^31 ticks apart (about 2.5 days at 0.1 ms). The first reading
// is taken as it is.
class TickUnwrap {
 public:
  // Unwraps ticks and moves the reference to it.
  std::int64_t operator()(std::uint32_t ticks) {
    last_ = peek(ticks);
    seen_ = true;
    return last_;
  }
  // Unwraps ticks against the last reading without moving the reference.
  std::int64_t peek(std::uint32_t ticks) const {
    if (!seen_) return ticks;
    return last_ + static_cast<std::int32_t>(ticks - static_cast<std::uint32_t>(last_));
  }
  void reset() { seen_ = false; }

 private:
  std::int64_t last_ = 0;
  bool seen_ = false;
};

}  // namespace buzz
