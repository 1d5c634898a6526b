#pragma once

namespace buzz {

enum class BeepKind { Ok, Information, Warning };

// The platform's short system beeps.
class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void beep(BeepKind kind) = 0;
};

}  // namespace buzz
