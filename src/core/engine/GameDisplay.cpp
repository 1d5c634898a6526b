/*
 * Stores the state of the game page and passes changes on to the subscribed views. Setters store
 * first and call the views afterwards, so a view reading back from inside its call finds the new
 * value. Focus moves and raising the status are passed on without being stored, so syncTo cannot
 * repeat them for a late view.
 */
#include "engine/GameDisplay.h"

#include <algorithm>

namespace buzz {

template <typename Call>
void GameDisplay::each(Call call) {
  // No copy of the list (this runs on the 10 ms tick): a view that leaves
  // meanwhile is nulled and swept once the outermost call is done.
  const std::size_t n = views_.size();
  // Calls nest when a view changes the display from inside its own call. An inner round then
  // leaves calling_ at 1 and erases nothing, as that would shift entries under the outer round's
  // index.
  ++calling_;
  // An index, not an iterator: a view subscribing during a call may reallocate the list. It lands
  // at n or beyond, so this round does not reach it.
  for (std::size_t i = 0; i < n; ++i) {
    if (views_[i] != nullptr) call(*views_[i]);
  }
  if (--calling_ == 0 && sweep_) {
    sweep_ = false;
    views_.erase(std::remove(views_.begin(), views_.end(), nullptr), views_.end());
  }
}

void GameDisplay::subscribe(GameView& view) {
  // A second subscription is ignored, or the view would get each change twice.
  if (std::find(views_.begin(), views_.end(), &view) == views_.end()) views_.push_back(&view);
}

void GameDisplay::unsubscribe(GameView& view) {
  const auto it = std::find(views_.begin(), views_.end(), &view);
  if (it == views_.end()) return;
  if (calling_ > 0) {
    *it = nullptr;
    sweep_ = true;
  } else {
    views_.erase(it);
  }
}

void GameDisplay::syncTo(GameView& view) const {
  for (PageLabel l : {PageLabel::Status, PageLabel::AnsweringTeam}) {
    const Label& label = labels_[idx(l)];
    // A colour or height never set is skipped, so the view keeps its own.
    if (label.colour) view.setTextColour(l, *label.colour);
    if (label.height) view.setCharHeight(l, *label.height);
    view.showText(l, label.text);
  }
  for (ClockDigit d : {ClockDigit::Tens, ClockDigit::Ones, ClockDigit::Single}) {
    if (digitColours_[idx(d)]) view.setDigitColour(d, *digitColours_[idx(d)]);
    view.showDigitText(d, digits_[idx(d)]);
  }
  view.setSingleDigitVisible(singleVisible_);
  // Items go before the selection, since the position counts within them.
  view.setValueItems(items_);
  view.selectValue(selection_);
  view.setDoubleChecked(doubleChecked_);
  for (int r = 0; r < kRows; ++r) view.setRowEnabled(r, rowEnabled_[static_cast<std::size_t>(r)]);
}

void GameDisplay::showText(PageLabel label, const std::string& text) {
  labels_[idx(label)].text = text;
  each([&](GameView& v) { v.showText(label, text); });
}

void GameDisplay::setTextColour(PageLabel label, Rgb colour) {
  labels_[idx(label)].colour = colour;
  each([&](GameView& v) { v.setTextColour(label, colour); });
}

void GameDisplay::setCharHeight(PageLabel label, int pixels) {
  labels_[idx(label)].height = pixels;
  each([&](GameView& v) { v.setCharHeight(label, pixels); });
}

void GameDisplay::bringStatusToTop() {
  each([](GameView& v) { v.bringStatusToTop(); });
}

void GameDisplay::showDigitText(ClockDigit digit, const std::string& text) {
  digits_[idx(digit)] = text;
  each([&](GameView& v) { v.showDigitText(digit, text); });
}

void GameDisplay::setDigitColour(ClockDigit digit, Rgb colour) {
  digitColours_[idx(digit)] = colour;
  each([&](GameView& v) { v.setDigitColour(digit, colour); });
}

void GameDisplay::changeSingleDigitVisible(bool visible) {
  singleVisible_ = visible;
  each([&](GameView& v) { v.setSingleDigitVisible(visible); });
}

void GameDisplay::setValueItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // New items come without a selection, as in a list that was refilled.
  selection_ = -1;
  // Passes items_, because the parameter has been moved from.
  each([&](GameView& v) { v.setValueItems(items_); });
}

void GameDisplay::selectValue(int position) {
  // With four items 0 to 3 are kept, while 4 becomes -1; with no items every position does. Views
  // get the corrected position.
  selection_ = position >= 0 && position < static_cast<int>(items_.size()) ? position : -1;
  each([&](GameView& v) { v.selectValue(selection_); });
}

void GameDisplay::setDoubleChecked(bool checked) {
  doubleChecked_ = checked;
  each([&](GameView& v) { v.setDoubleChecked(checked); });
}

void GameDisplay::focusStartButton() {
  each([](GameView& v) { v.focusStartButton(); });
}

void GameDisplay::focusRestartButton() {
  each([](GameView& v) { v.focusRestartButton(); });
}

void GameDisplay::changeRowEnabled(int row, bool enabled) {
  // The row must be within 0..7 here; setRowEnabled checks it before calling.
  rowEnabled_[static_cast<std::size_t>(row)] = enabled;
  each([&](GameView& v) { v.setRowEnabled(row, enabled); });
}

std::string GameDisplay::selectedValue() const {
  if (selection_ < 0 || selection_ >= static_cast<int>(items_.size())) return {};
  return items_[static_cast<std::size_t>(selection_)];
}

bool GameDisplay::rowEnabled(int row) const {
  // A row outside the table reads as disabled.
  if (row < 0 || row >= kRows) return false;
  return rowEnabled_[static_cast<std::size_t>(row)];
}

}  // namespace buzz
