#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "engine/GameDialogs.h"
#include "engine/GameView.h"

namespace buzz::testing {

struct Box {
  enum Kind { Verdict, Warning, Error } kind;
  std::string text;
  std::string caption;
};

// The game page as a test sees it: it keeps what the engine's display told
// it and answers the boxes from a script once the engine's call has returned
// (answerBoxes), running `onBox` first while the box is still open, as the
// quiz master takes a while to click.
class FakePage : public GameView, public GameDialogs {
 public:
  void showText(PageLabel label, const std::string& text) override { labels[idx(label)] = text; }
  void setTextColour(PageLabel label, Rgb colour) override { colours[idx(label)] = colour; }
  void setCharHeight(PageLabel label, int pixels) override { heights[idx(label)] = pixels; }
  void bringStatusToTop() override { ++statusRaised; }

  void showDigitText(ClockDigit digit, const std::string& text) override {
    digits[idx(digit)] = text;
    digitCalls.push_back(digit);
  }
  void setDigitColour(ClockDigit digit, Rgb colour) override {
    digitColours[idx(digit)] = colour;
    ++colourWrites;
  }
  void setSingleDigitVisible(bool visible) override { singleVisible = visible; }

  void setValueItems(const std::vector<std::string>& texts) override {
    items = texts;
    selection = -1;
  }
  void selectValue(int position) override { selection = position; }
  void setDoubleChecked(bool c) override { checked = c; }

  void focusStartButton() override { focus = "start"; }
  void focusRestartButton() override { focus = "restart"; }

  void setRowEnabled(int row, bool enabled) override { rowEnabled[row] = enabled; }

  void openVerdict(const fact::VerdictRequested& request) override {
    boxes.push_back({Box::Verdict, request.text, request.caption});
    open = Box::Verdict;
    requests.push_back(request);
  }
  void closeVerdict() override {
    ++verdictsClosed;
    if (open == Box::Verdict) open.reset();
  }
  void openFalseStart(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Warning, text, caption});
    open = Box::Warning;
  }
  void closeFalseStart() override {
    ++falseStartsClosed;
    if (open == Box::Warning) open.reset();
  }
  void showError(const std::string& text, const std::string& caption) override {
    // As the page: one error box at a time.
    if (errorOpen) return;
    boxes.push_back({Box::Error, text, caption});
    errorOpen = true;
  }

  // The quiz master answers what is open: after onBox, the next scripted
  // verdict (none left: "Отмена", as closing the box), OK on the other boxes.
  // Inside onBox (its own steps) and while holdBoxes is set it does nothing.
  void answerBoxes(Console& console) {
    if (answering_ || holdBoxes) return;
    answering_ = true;
    while (open || errorOpen) {
      if (onBox) {
        // Boxes opened meanwhile do not run it again.
        auto once = std::move(onBox);
        onBox = nullptr;
        once();
      }
      if (open == Box::Verdict) {
        buzz::Verdict v = buzz::Verdict::Cancel;
        if (!verdicts.empty()) {
          v = verdicts.front();
          verdicts.pop_front();
        }
        console.command(cmd::GiveVerdict{requests.back().id, v});
      } else if (open == Box::Warning) {
        open.reset();
        const auto& box = console.facts().snapshot().falseStart;
        console.command(cmd::DismissFalseStart{box ? box->id : 0});
      } else {
        errorOpen = false;
      }
    }
    answering_ = false;
  }

  std::string status() const { return labels[0]; }
  std::string team() const { return labels[1]; }
  // What the clock reads, as the quiz master sees it: "" when blank.
  std::string clock() const {
    if (!digits[0].empty() || !digits[1].empty()) return digits[0] + digits[1];
    return singleVisible ? digits[2] : "";
  }
  std::optional<Rgb> clockColour() const { return digitColours[2]; }

  std::string labels[2];
  std::optional<Rgb> colours[2];
  int heights[2] = {0, 0};
  int statusRaised = 0;
  std::string digits[3] = {"60", "60", "60"};  // template texts before the first display
  std::optional<Rgb> digitColours[3];
  bool singleVisible = true;
  std::vector<ClockDigit> digitCalls;  // every ShowText on a digit, in order
  int colourWrites = 0;
  std::vector<std::string> items;
  int selection = -1;
  bool checked = false;
  std::string focus;
  // Rows start enabled, as on the page; only changes arrive.
  bool rowEnabled[8] = {true, true, true, true, true, true, true, true};
  std::deque<buzz::Verdict> verdicts;
  std::vector<Box> boxes;
  std::vector<fact::VerdictRequested> requests;  // of every verdict box
  std::optional<Box::Kind> open;                 // the verdict or false-start box
  bool errorOpen = false;
  int verdictsClosed = 0;
  int falseStartsClosed = 0;
  // Boxes stay open until the test answers them itself.
  bool holdBoxes = false;
  // Runs once while a box is open, before it is answered.
  std::function<void()> onBox;

 private:
  static int idx(PageLabel l) { return l == PageLabel::Status ? 0 : 1; }
  static int idx(ClockDigit d) { return static_cast<int>(d); }
  bool answering_ = false;
};

}  // namespace buzz::testing
