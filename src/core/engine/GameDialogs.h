#pragma once

#include <string>

namespace buzz {

enum class Verdict { Yes, No, Cancel };

// The modal boxes of the game, owned by the one page the quiz master works
// on. Texts are UTF-8. Each box runs a nested event loop in which the 10 ms
// timers keep firing, so the engine can be entered again while one is open;
// closing a verdict box counts as Cancel.
class GameDialogs {
 public:
  virtual ~GameDialogs() = default;
  // Yes / No / Cancel ("Ответ зачтен?").
  virtual Verdict askVerdict(const std::string& text, const std::string& caption) = 0;
  // The false-start box: a warning with OK.
  virtual void showWarning(const std::string& text, const std::string& caption) = 0;
  // The box restart's time-out and file errors: an error with OK.
  virtual void showError(const std::string& text, const std::string& caption) = 0;
};

}  // namespace buzz
