#include "link/KeyFilter.h"

namespace buzz {

KeyVerdict filterKey(int vk, bool keyboardMode) {
  if (keyboardMode) {
    if (vk >= 0x31 && vk <= 0x39) return {KeyVerdict::Action::Press, vk - 0x30};
    // Letter codes do not depend on shift, so 'A' and 'a' are one key here.
    if (vk >= 0x41 && vk <= 0x43) return {KeyVerdict::Action::Press, vk - 0x41 + 10};
  }
  if (vk == kVkEscape) return {KeyVerdict::Action::Swallow, 0};
  return {};
}

}  // namespace buzz
