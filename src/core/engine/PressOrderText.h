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
// clock, not the box's), and a team that could not answer any more marked
// "(не может отвечать)". Gaps are counted from the first judged press; before
// any press is judged there are none. Names come from teams, UTF-8; the words
// from texts.
std::vector<std::string> describePressOrder(const PressOrder& order, const TeamLines& teams,
                                            const GameTexts& texts = GameTexts::defaults());

}  // namespace buzz
