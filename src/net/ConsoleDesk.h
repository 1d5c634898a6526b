#pragma once

#include "HostDesk.h"

namespace buzz {
class Console;
}

namespace buzznet {

// The remote's desk on the real console: its start, "Время!" and "Сбросить"
// buttons, its verdict and its false-start box, all through Console::command.
// The console must outlive it.
class ConsoleDesk : public HostDesk {
 public:
  explicit ConsoleDesk(buzz::Console& console) : console_(console) {}

  std::string_view startWord() const override;
  bool hasCallTime() const override;
  Outcome command(const buzz::ConsoleCommand& command) override;

 private:
  buzz::Console& console_;
};

}  // namespace buzznet
