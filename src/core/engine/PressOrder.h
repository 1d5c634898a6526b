#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameTexts.h"
#include "link/ButtonSource.h"

namespace buzz {

// One press of the current question that passed the lock-out.
struct PressRecord {
  int row = -1;                    // team row holding the button when it came
  int button = 0;                  // 1..12
  std::uint32_t ticks = 0;         // the event's own stamp, 0.1 ms of its source's clock
  std::uint32_t consoleTicks = 0;  // the same moment on the console's clock
  SourceDescriptor source;         // the source that handed the event out
  std::uint32_t event = 0;         // which event of the question it came in; equal: simultaneous
  // The format let the team answer when it came: it had not answered wrongly
  // or started falsely, it could pay the price. Whether a box was open then
  // is boxOpen's: the hall and the phones tell such a press by its gap.
  bool eligible = false;
  // A verdict or false-start box was open when it came: the engine passed it
  // over, whoever pressed, so it was no chance to answer.
  bool boxOpen = false;
  bool judged = false;  // this press won its event and was judged
  bool drawn = false;   // it won a draw among simultaneous presses
};

// Every press of the current question that passed the lock-out, in the order
// they came (the poll drains the sources in time order). Presses of one event
// are simultaneous: the box could not tell them apart, so a draw decided.
class PressOrder {
 public:
  void clear();
  bool empty() const { return presses_.empty(); }
  const std::vector<PressRecord>& presses() const { return presses_; }

  // Starts the next event and returns its number (1, 2, ...); presses
  // recorded until the next call share it.
  std::uint32_t nextEvent() { return ++event_; }
  void record(const PressRecord& press);
  // Marks the press of row in that event as judged; drawn when other eligible
  // presses came in the same event.
  void markJudged(int row, std::uint32_t event);

  // Index of the first judged press, if any.
  std::optional<std::size_t> firstJudged() const;
  // How much later press i came than the first judged press, in 0.1 ms ticks
  // (negative when it came earlier). Two presses of the same source compare
  // their own stamps (the box's 0.1 ms clock); presses of different sources
  // compare console ticks. Empty when nothing was judged yet.
  std::optional<std::int64_t> gapTicks(std::size_t i) const;

  // "+37.2 мс", "−5.0 мс" or "+0.0 мс": a gap in ticks as the hall reads it,
  // with the unit of texts.
  static std::string formatGap(std::int64_t ticks, const GameTexts& texts = GameTexts::defaults());
  static std::string formatGap(std::int64_t ticks, const std::string& unit);

 private:
  std::vector<PressRecord> presses_;
  std::uint32_t event_ = 0;
};

}  // namespace buzz
