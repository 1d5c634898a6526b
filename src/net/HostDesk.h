#pragma once

#include <string>

#include "engine/GameDialogs.h"

namespace buzznet {

// What the quiz master's remote may do to the game: the console's own
// buttons and boxes, nothing more. The LAN server calls it only for a remote that
// joined with the remote's code; what it shows comes from the game's facts.
// Calls come on the UI thread.
class HostDesk {
 public:
  // The start button's words in this format.
  enum class StartWord { Start, Question, Time };

  virtual ~HostDesk() = default;

  virtual StartWord startWord() const = 0;
  // The format has a "Время!" button beside the start.
  virtual bool hasCallTime() const = 0;
  // The start button, the "Время!" button and "Сбросить", as if clicked on
  // the console (which ignores them while its verdict or false-start box is
  // open). Empty, or why the command failed (the score log could not be
  // written), in words for the quiz master; never throws.
  virtual std::string startQuestion() = 0;
  virtual std::string callTime() = 0;
  virtual std::string resetQuestion() = 0;
  // Answers the verdict being asked (GameSnapshot::verdict); false when none
  // is (another screen was first).
  virtual bool giveVerdict(buzz::Verdict verdict) = 0;
  // The false-start box's OK (GameSnapshot::falseStart); false when none is
  // open (another screen was first).
  virtual bool dismissFalseStart() = 0;
};

}  // namespace buzznet
