#pragma once

#include <string>
#include <string_view>

#include "console/CommandResult.h"
#include "console/ConsoleCommand.h"

namespace buzznet {

// What the quiz master's remote may do to the game: the console's own
// buttons and boxes, nothing more. The LAN server calls it only for a remote that
// joined with the remote's code; what it shows comes from the game's facts.
// Calls come on the UI thread.
class HostDesk {
 public:
  // What became of a command: the console's answer (Console::command), and
  // when it took one that then failed (the score log could not be written),
  // why, in words for the quiz master.
  struct Outcome {
    buzz::CommandResult result;
    std::string failure;
  };

  virtual ~HostDesk() = default;

  // The start button's word as the format's descriptor gives it
  // (GameFormat::words.start, a key in the console's Russian); never empty.
  virtual std::string_view startWord() const = 0;
  // The format has a "Время!" button beside the start.
  virtual bool hasCallTime() const = 0;
  // The start button, "Время!", "Сбросить", a verdict or a false start's OK,
  // each naming what it answers, as if given on the console; a repeated or
  // stale one is refused with the console's reason. Never throws.
  virtual Outcome command(const buzz::ConsoleCommand& command) = 0;
};

}  // namespace buzznet
