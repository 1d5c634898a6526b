#include "engine/PressOrderText.h"

namespace buzz {
namespace {

std::string nameOf(const PressRecord& p, const TeamLines& teams) {
  if (p.row < 0 || p.row >= static_cast<int>(teams.size())) return "?";
  const std::string& name = teams[static_cast<std::size_t>(p.row)].name;
  return name.empty() ? "кнопка " + std::to_string(p.button) : name;
}

std::string marks(const PressRecord& p) {
  std::string s;
  if (p.source == SourceKind::Keyboard) s += " (клавиатура)";
  if (!p.eligible) s += " (не может отвечать)";
  return s;
}

}  // namespace

std::vector<std::string> describePressOrder(const PressOrder& order, const TeamLines& teams) {
  std::vector<std::string> lines;
  const auto& presses = order.presses();
  const auto reference = order.firstJudged();
  for (std::size_t i = 0; i < presses.size();) {
    // One event at a time: its presses stand together.
    std::size_t end = i + 1;
    while (end < presses.size() && presses[end].event == presses[i].event) ++end;
    std::string line;
    const PressRecord* drawn = nullptr;
    for (std::size_t k = i; k < end; ++k) {
      if (k > i) line += ", ";
      line += nameOf(presses[k], teams) + marks(presses[k]);
      if (presses[k].judged && presses[k].drawn) drawn = &presses[k];
    }
    if (end - i > 1) {
      line += " — одновременно — жребий";
      if (drawn != nullptr) line += ": " + nameOf(*drawn, teams);
    }
    // The reference press itself carries no gap.
    if (reference && (*reference < i || *reference >= end)) {
      if (const auto gap = order.gapTicks(i)) line += " " + PressOrder::formatGap(*gap);
    }
    lines.push_back(std::move(line));
    i = end;
  }
  return lines;
}

}  // namespace buzz
