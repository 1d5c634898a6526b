/*
 * Keeps the presses of one question and measures them against the first judged one. A caller takes
 * a number from nextEvent, records the presses of that event, then names the winner with
 * markJudged; clear restarts the numbering for a new question.
 */
#include "engine/PressOrder.h"

#include <cstdlib>

namespace buzz {

void PressOrder::clear() {
  presses_.clear();
  event_ = 0;
}

void PressOrder::record(const PressRecord& press) {
  PressRecord p = press;
  // The current event number replaces whatever the caller put in the record.
  p.event = event_;
  presses_.push_back(p);
}

void PressOrder::markJudged(int row, std::uint32_t event) {
  int others = 0;
  PressRecord* winner = nullptr;
  for (PressRecord& p : presses_) {
    if (p.event != event) continue;
    if (p.row == row && !p.judged && winner == nullptr) {
      winner = &p;
    } else if (p.eligible) {
      ++others;
    }
  }
  // Without an unjudged press of that row in the event, nothing is marked.
  if (winner == nullptr) return;
  winner->judged = true;
  winner->drawn = others > 0;
}

std::optional<std::size_t> PressOrder::firstJudged() const {
  for (std::size_t i = 0; i < presses_.size(); ++i) {
    if (presses_[i].judged) return i;
  }
  return std::nullopt;
}

std::optional<std::int64_t> PressOrder::gapTicks(std::size_t i) const {
  const auto first = firstJudged();
  if (!first || i >= presses_.size()) return std::nullopt;
  const PressRecord& a = presses_[*first];
  const PressRecord& b = presses_[i];
  // Stamps wrap at 2^32: the signed 32-bit difference is the short way round.
  const std::uint32_t diff =
      a.source == b.source ? b.ticks - a.ticks : b.consoleTicks - a.consoleTicks;
  // A stamp of 4294967286 followed by one of 4 gives 14 ticks, not a huge negative gap. This holds
  // for gaps below 2^31 ticks, about 59 hours.
  return static_cast<std::int32_t>(diff);
}

std::string PressOrder::formatGap(std::int64_t ticks, const GameTexts& texts) {
  return formatGap(ticks, texts.millisecondsUnit());
}

std::string PressOrder::formatGap(std::int64_t ticks, const std::string& unit) {
  // The sign is split off first, since -5 / 10 is 0 and would lose it: -5 becomes "−0.5", 372
  // becomes "+37.2".
  const std::int64_t mag = ticks < 0 ? -ticks : ticks;
  // A true minus sign: the hall reads it from afar.
  std::string s = ticks < 0 ? "\u2212" : "+";
  s += std::to_string(mag / 10);
  s += '.';
  s += std::to_string(mag % 10);
  s += ' ';
  s += unit;
  return s;
}

}  // namespace buzz
