#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameView.h"
#include "platform/Rgb.h"

namespace buzz {

// The game page's displays as the engine last set them, and the views that
// follow them. The engine writes through it and reads back from it (the
// clock digits' texts, the selected stake or speed, the checkbox), so no
// screen is the source of truth and any number of screens can show the game.
//
// Starts as the page's template shows it: status "sold", answering team
// "Bidder name", every clock digit "60", no value items, nothing selected,
// every row enabled. Views are not owned; a view unsubscribes before it is
// destroyed. Subscribing or unsubscribing from inside a view's call is safe:
// the call in progress reaches the views that were subscribed when it began
// and are still subscribed.
class GameDisplay {
 public:
  static constexpr int kRows = 8;

  void subscribe(GameView& view);
  void unsubscribe(GameView& view);
  // Brings a view that subscribes late up to date: labels (colour, height,
  // text), digits, value box, checkbox and row states.
  void syncTo(GameView& view) const;

  void showText(PageLabel label, const std::string& text);
  void setTextColour(PageLabel label, Rgb colour);
  void setCharHeight(PageLabel label, int pixels);
  void bringStatusToTop();

  void showDigitText(ClockDigit digit, const std::string& text);
  void setDigitColour(ClockDigit digit, Rgb colour);
  // Sent on only when it changes (the clock sets it on every tick).
  void setSingleDigitVisible(bool visible) {
    if (visible != singleVisible_) changeSingleDigitVisible(visible);
  }

  void setValueItems(std::vector<std::string> items);
  // A position outside the items selects nothing (-1).
  void selectValue(int position);
  void setDoubleChecked(bool checked);

  void focusStartButton();
  void focusRestartButton();
  // Sent on only when it changes the row's state; row outside 0..7 is ignored.
  // Inline: the engine asks it for every row on every 10 ms tick.
  void setRowEnabled(int row, bool enabled) {
    if (row < 0 || row >= kRows || rowEnabled_[static_cast<std::size_t>(row)] == enabled) return;
    changeRowEnabled(row, enabled);
  }

  const std::string& labelText(PageLabel label) const { return labels_[idx(label)].text; }
  std::optional<Rgb> labelColour(PageLabel label) const { return labels_[idx(label)].colour; }
  std::optional<int> labelHeight(PageLabel label) const { return labels_[idx(label)].height; }
  const std::string& digitText(ClockDigit digit) const { return digits_[idx(digit)]; }
  std::optional<Rgb> digitColour(ClockDigit digit) const { return digitColours_[idx(digit)]; }
  bool singleDigitVisible() const { return singleVisible_; }
  const std::vector<std::string>& valueItems() const { return items_; }
  int valueSelection() const { return selection_; }
  // The selected item's text, empty when nothing is selected.
  std::string selectedValue() const;
  bool doubleChecked() const { return doubleChecked_; }
  bool rowEnabled(int row) const;

 private:
  struct Label {
    std::string text;
    std::optional<Rgb> colour;
    std::optional<int> height;
  };
  static std::size_t idx(PageLabel l) { return l == PageLabel::Status ? 0 : 1; }
  static std::size_t idx(ClockDigit d) { return static_cast<std::size_t>(d); }
  template <typename Call>
  void each(Call call);
  void changeRowEnabled(int row, bool enabled);
  void changeSingleDigitVisible(bool visible);

  // Null entries are views that left during a call and are swept after it.
  std::vector<GameView*> views_;
  int calling_ = 0;
  bool sweep_ = false;
  std::array<Label, 2> labels_{Label{"sold", {}, {}}, Label{"Bidder name", {}, {}}};
  std::array<std::string, 3> digits_{"60", "60", "60"};
  std::array<std::optional<Rgb>, 3> digitColours_{};
  bool singleVisible_ = true;
  std::vector<std::string> items_;
  int selection_ = -1;
  bool doubleChecked_ = false;
  std::array<bool, kRows> rowEnabled_{true, true, true, true, true, true, true, true};
};

}  // namespace buzz
