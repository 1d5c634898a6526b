#pragma once

#include <string>
#include <vector>

#include "engine/GameFact.h"
#include "engine/GameTexts.h"
#include "engine/PressOrder.h"

namespace buzz {

// The press order of a question as the hall reads it, one line per event:
// the winner alone, each later press with its gap ("Знатоки +37.2 мс"), the
// presses of one event as one line ("Эрудиты, Знатоки — одновременно — жребий:
// Эрудиты"), a keyboard press marked "(клавиатура)" (its time is the host's
// clock, not the box's), a press of a gamepad, an arcade encoder or a Buzz!
// handset marked "(геймпад)", and a team that could not answer any more marked
// "(не может отвечать)". Gaps are counted from the first judged press; before
// any press is judged there are none. Names come from teams, UTF-8; the words
// from texts.
std::vector<std::string> describePressOrder(const PressOrder& order, const TeamLines& teams,
                                            const GameTexts& texts = GameTexts::defaults());

// One line of describePressOrder in its parts, for a screen that must wrap or
// shorten the names but never the draw's choice or the gap. The line reads
// who + " — " + draw + ": " + chosen + " " + gap, each part left out with
// its separator when empty.
struct PressLine {
  std::string who;                 // the names of the event's presses, each with its marks
  std::vector<std::string> names;  // the same one by one: who joins them with ", "
  std::string draw;  // "одновременно — жребий" when the event holds several presses
  std::string chosen;  // the name the draw chose; empty when nothing was drawn
  std::string gap;     // "+37.2 мс"; empty for the first judged press and before it
  std::string text() const;
};

std::vector<PressLine> describePressLines(const PressOrder& order, const TeamLines& teams,
                                          const GameTexts& texts = GameTexts::defaults());

}  // namespace buzz
