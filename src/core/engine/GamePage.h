#pragma once

#include <string>

#include "platform/Rgb.h"

namespace buzz {

enum class PageLabel { Status, AnsweringTeam };
enum class ClockDigit { Tens, Ones, Single };
enum class Verdict { Yes, No, Cancel };

// What the question engine needs of the game page (or of a test fake). All
// texts are UTF-8. The three modal boxes run a nested event loop in which the
// 10 ms timers keep firing, so the engine can be re-entered while one is open;
// closing a verdict box counts as Cancel.
class GamePage {
 public:
  virtual ~GamePage() = default;

  // Status and answering-team labels: replace the text and repaint at once.
  virtual void showText(PageLabel label, const std::string& text) = 0;
  virtual void setTextColour(PageLabel label, Rgb colour) = 0;
  virtual void setCharHeight(PageLabel label, int pixels) = 0;
  virtual void bringStatusToTop() = 0;

  // The three clock digits.
  virtual void showDigitText(ClockDigit digit, const std::string& text) = 0;
  virtual std::string digitText(ClockDigit digit) const = 0;
  virtual void setDigitColour(ClockDigit digit, Rgb colour) = 0;
  virtual void setSingleDigitVisible(bool visible) = 0;

  // The question-value box (speed, cost or stake by format).
  virtual int valueSelection() const = 0;  // -1 when nothing is selected
  virtual void selectValue(int position) = 0;
  virtual void deleteFirstValue() = 0;
  virtual void addValue(const std::string& text) = 0;

  // The x2 / "блиц" checkbox.
  virtual bool doubleChecked() const = 0;
  virtual void setDoubleChecked(bool checked) = 0;

  virtual void focusStartButton() = 0;
  virtual void focusRestartButton() = 0;

  // Enables or greys the labels of team row `row` (0..7).
  virtual void setRowEnabled(int row, bool enabled) = 0;

  // Modal boxes.
  virtual Verdict askVerdict(const std::string& text, const std::string& caption) = 0;
  virtual void showWarning(const std::string& text, const std::string& caption) = 0;
  virtual void showError(const std::string& text, const std::string& caption) = 0;
};

}  // namespace buzz
