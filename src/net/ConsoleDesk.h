#pragma once

#include "HostDesk.h"

namespace buzz {
class Console;
}

namespace buzznet {

// The remote's desk on the real console: its start, "Время!" and "Сбросить"
// buttons, its verdict and its false-start box. The console must outlive it.
class ConsoleDesk : public HostDesk {
 public:
  explicit ConsoleDesk(buzz::Console& console) : console_(console) {}

  StartWord startWord() const override;
  bool hasCallTime() const override;
  std::string startQuestion() override;
  std::string callTime() override;
  std::string resetQuestion() override;
  bool giveVerdict(buzz::Verdict verdict) override;
  bool dismissFalseStart() override;

 private:
  buzz::Console& console_;
};

}  // namespace buzznet
