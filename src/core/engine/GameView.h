#pragma once

#include <string>
#include <vector>

#include "platform/Rgb.h"

namespace buzz {

enum class PageLabel { Status, AnsweringTeam };
enum class ClockDigit { Tens, Ones, Single };

// What the question engine shows, as a screen follows it: the status and
// answering-team lines, the three clock digits, the question-value box and
// the x2 / "блиц" checkbox, the focus of the quiz master's buttons and the
// greyed team rows. Texts are UTF-8.
//
// Any number of views subscribe to the engine's GameDisplay; each one takes
// what it can show and ignores the rest, so every operation has an empty
// default. The calls come on the UI thread, in the order the engine makes
// them, and a view must not call back into the engine from inside one.
class GameView {
 public:
  virtual ~GameView() = default;

  // Status and answering-team lines: replace the text and repaint at once,
  // also when the text is the one shown.
  virtual void showText(PageLabel /*label*/, const std::string& /*text*/) {}
  virtual void setTextColour(PageLabel /*label*/, Rgb /*colour*/) {}
  virtual void setCharHeight(PageLabel /*label*/, int /*pixels*/) {}
  // The status line goes over every other control.
  virtual void bringStatusToTop() {}

  // The clock digits. Only changed texts are sent.
  virtual void showDigitText(ClockDigit /*digit*/, const std::string& /*text*/) {}
  virtual void setDigitColour(ClockDigit /*digit*/, Rgb /*colour*/) {}
  virtual void setSingleDigitVisible(bool /*visible*/) {}

  // The question-value box (speed, cost or stake by format) and the checkbox.
  virtual void setValueItems(const std::vector<std::string>& /*items*/) {}
  virtual void selectValue(int /*position*/) {}  // -1: nothing selected
  virtual void setDoubleChecked(bool /*checked*/) {}

  // Where the quiz master's next click goes.
  virtual void focusStartButton() {}
  virtual void focusRestartButton() {}

  // Row `row` (0..7) may answer now (drawn normally) or not (greyed). Only
  // changes are sent.
  virtual void setRowEnabled(int /*row*/, bool /*enabled*/) {}
};

}  // namespace buzz
