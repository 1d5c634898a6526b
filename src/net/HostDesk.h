#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/GameDialogs.h"

namespace buzznet {

// What the quiz master's remote may do to the game: the console's own
// buttons, nothing more. The LAN server calls it only for a remote that
// joined with the remote's code. Texts are UTF-8. Calls come on the UI thread.
class HostDesk {
 public:
  // The start button's words in this format.
  enum class StartWord { Start, Question, Time };

  // A verdict the console waits for: the box's caption, text and buttons.
  struct VerdictAsked {
    int row = -1;
    std::string caption;
    std::string text;
    std::array<std::string, 3> choices;  // Да, Нет, Отмена as the box shows them
  };

  virtual ~HostDesk() = default;

  virtual StartWord startWord() const = 0;
  // The format has a "Время!" button beside the start.
  virtual bool hasCallTime() const = 0;
  // The start button and the "Время!" button, as if clicked on the console.
  virtual void startQuestion() = 0;
  virtual void callTime() = 0;
  // The verdict being asked now, if any.
  virtual std::optional<VerdictAsked> verdictAsked() const = 0;
  // Answers the verdict being asked; false when none is (another screen was first).
  virtual bool giveVerdict(buzz::Verdict verdict) = 0;
};

}  // namespace buzznet
