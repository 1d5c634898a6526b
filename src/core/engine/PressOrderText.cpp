/*
 * Turns a question's press order into lines for the hall. describePressLines walks the presses
 * event by event and fills each line's parts, and describePressOrder joins those parts through
 * PressLine::text.
 */
#include "engine/PressOrderText.h"

namespace buzz {
namespace {

// A row outside teams gives "?", and a team without a name is called by its button.
std::string nameOf(const PressRecord& p, const TeamLines& teams, const GameTexts& texts) {
  if (p.row < 0 || p.row >= static_cast<int>(teams.size())) return "?";
  const std::string& name = teams[static_cast<std::size_t>(p.row)].name;
  return name.empty() ? texts.unnamedButton(p.button) : name;
}

// Each mark brings its own leading space, so the result can be appended directly to a name.
std::string marks(const PressRecord& p, const GameTexts& texts) {
  std::string s;
  if (!p.source.mark.empty()) s += " " + texts.sourceMark(p.source.mark);
  if (!p.eligible) s += " " + texts.cannotAnswerMark();
  return s;
}

}  // namespace

std::string PressLine::text() const {
  std::string line = who;
  if (!draw.empty()) line += " — " + draw;
  if (!chosen.empty()) line += ": " + chosen;
  if (!gap.empty()) line += " " + gap;
  return line;
}

std::vector<PressLine> describePressLines(const PressOrder& order, const TeamLines& teams,
                                          const GameTexts& texts) {
  std::vector<PressLine> lines;
  const auto& presses = order.presses();
  const auto reference = order.firstJudged();
  // i advances only by jumping to end, past the whole event. Grouping compares neighbours, so it
  // relies on an event's presses being stored together.
  for (std::size_t i = 0; i < presses.size();) {
    // One event at a time: its presses stand together.
    std::size_t end = i + 1;
    while (end < presses.size() && presses[end].event == presses[i].event) ++end;
    PressLine line;
    const PressRecord* drawn = nullptr;
    for (std::size_t k = i; k < end; ++k) {
      line.names.push_back(nameOf(presses[k], teams, texts) + marks(presses[k], texts));
      if (k > i) line.who += ", ";
      line.who += line.names.back();
      // Stays null when a tie needed no draw, as when just one of its teams could answer; chosen
      // is then empty.
      if (presses[k].judged && presses[k].drawn) drawn = &presses[k];
    }
    if (end - i > 1) {
      line.draw = texts.simultaneousDraw();
      if (drawn != nullptr) line.chosen = nameOf(*drawn, teams, texts);
    }
    // The reference press itself carries no gap.
    if (reference && (*reference < i || *reference >= end)) {
      // The event's first press stands for the whole line: 372 ticks of 0.1 ms read as "+37.2".
      // Presses tied with the reference are in its event and get no gap either.
      if (const auto gap = order.gapTicks(i)) line.gap = PressOrder::formatGap(*gap, texts);
    }
    lines.push_back(std::move(line));
    i = end;
  }
  return lines;
}

std::vector<std::string> describePressOrder(const PressOrder& order, const TeamLines& teams,
                                            const GameTexts& texts) {
  std::vector<std::string> lines;
  for (const PressLine& line : describePressLines(order, teams, texts))
    lines.push_back(line.text());
  return lines;
}

}  // namespace buzz
