#pragma once

#include <string>

#include "engine/GameFact.h"
#include "engine/Verdict.h"

namespace buzz {

// The boxes of the game, owned by the one window the quiz master works on.
// Texts are UTF-8. Every call opens or closes a box and returns at once: the
// engine waits in a state of its own (judging, a false start), the timers
// keep running, and the answer comes back through the console.
class GameDialogs {
 public:
  virtual ~GameDialogs() = default;
  // The verdict box: "Да" / "Нет" / "Отмена" (request.choices), Esc and the
  // close box counting as "Отмена". The box answers with
  // Console::giveVerdict; closeVerdict follows every verdict, given here or
  // on another screen, and closes the box if it is still open.
  virtual void openVerdict(const fact::VerdictRequested& request) = 0;
  virtual void closeVerdict() = 0;
  // The false-start box: a warning with OK, answered with
  // Console::dismissFalseStart; closeFalseStart follows every dismissal, made
  // here or on another screen, and closes the box if it is still open.
  virtual void openFalseStart(const std::string& text, const std::string& caption) = 0;
  virtual void closeFalseStart() = 0;
  // The box restart's time-out and file errors: an error with OK that
  // answers nothing. While one is open a further one is not stacked on it.
  virtual void showError(const std::string& text, const std::string& caption) = 0;
};

}  // namespace buzz
