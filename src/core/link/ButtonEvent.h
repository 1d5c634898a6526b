#pragma once

#include <cstdint>

namespace buzz {

// One decoded event of the button box or of keyboard emulation.
// Layout is fixed: 8 bytes, type / mask / time.
struct ButtonEvent {
  std::uint16_t type = 0;  // only the top nibble is ever set
  std::uint16_t mask = 0;  // bit n-1 is button n, n = 1..12
  std::uint32_t time = 0;  // ticks of 0.1 ms, arithmetic modulo 2^32
};
static_assert(sizeof(ButtonEvent) == 8, "ButtonEvent must stay 8 bytes");

constexpr std::uint16_t MCR_EV_RESTART = 0x1000;
constexpr std::uint16_t MCR_EV_TIME = 0x2000;
constexpr std::uint16_t MCR_EV_STOP = 0x4000;
constexpr std::uint16_t MCR_EV_KEY = 0xF000;

constexpr int kButtonCount = 12;
// Button 12 doubles as the quiz master's own button.
constexpr std::uint16_t kQuizMasterMask = 0x0800;

constexpr std::uint16_t buttonMask(int button) {
  return static_cast<std::uint16_t>(1u << (button - 1));
}

}  // namespace buzz
