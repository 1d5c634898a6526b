/*
 * Holds a colour as three 0..255 channels, black by default, compared channel by channel.
 */
#pragma once

#include <cstdint>

namespace buzz {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kYellow{255, 255, 0};

}  // namespace buzz
