#pragma once

namespace buzz {

// What the game page does with one key-down addressed to it (or to a control
// inside it). Key codes are Windows virtual-key numbers: the window maps its
// toolkit's keys onto them, digit row only (keypad digits are not 0x31..0x39).
struct KeyVerdict {
  enum class Action {
    PassOn,   // the key goes on to the focused control
    Swallow,  // handled, nothing happens (Esc must not close the window)
    Press,    // handled: inject a press of `button`
  };
  Action action = Action::PassOn;
  int button = 0;  // 1..12 when action is Press, else 0
};

constexpr int kVkEscape = 0x1B;

// Keys 1..9 press buttons 1..9 and A..C buttons 10..12, in keyboard mode only;
// Esc is swallowed in both modes; everything else passes on.
KeyVerdict filterKey(int virtualKey, bool keyboardMode);

}  // namespace buzz
