#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameDialogs.h"
#include "engine/GameView.h"

namespace buzz::testing {

struct Box {
  enum Kind { Verdict, Warning, Error } kind;
  std::string text;
  std::string caption;
};

// The game page as a test sees it: it keeps what the engine's display told
// it and answers the modal boxes from a script, running `onBox` while a box
// is "open" as the real page's nested event loop would.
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

  buzz::Verdict askVerdict(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Verdict, text, caption});
    whileOpen();
    if (verdicts.empty()) return buzz::Verdict::Cancel;  // closing the box
    const buzz::Verdict v = verdicts.front();
    verdicts.pop_front();
    return v;
  }
  void showWarning(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Warning, text, caption});
    whileOpen();
  }
  void showError(const std::string& text, const std::string& caption) override {
    boxes.push_back({Box::Error, text, caption});
    whileOpen();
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
  // Runs while a box is open: the nested event loop of the real page.
  std::function<void()> onBox;

 private:
  static int idx(PageLabel l) { return l == PageLabel::Status ? 0 : 1; }
  static int idx(ClockDigit d) { return static_cast<int>(d); }
  void whileOpen() {
    if (!onBox) return;
    // Boxes opened inside the nested loop do not run it again.
    auto once = std::move(onBox);
    onBox = nullptr;
    once();
  }
};

}  // namespace buzz::testing
