#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/GameFact.h"
#include "engine/GameFormat.h"
#include "engine/GameType.h"
#include "engine/PackView.h"
#include "engine/PressOrder.h"
#include "platform/Rgb.h"

namespace buzz {

// The game as a screen of the hall shows it, built from the facts so far. A
// view that opens mid-question starts from it and needs nothing else.
struct GameSnapshot {
  // The number of the fact that last updated it (FactStream); 0 before any.
  std::uint64_t sequence = 0;
  // The format's descriptor; never null. Not owned.
  const GameFormat* format = &FormatCatalog::builtIn(GameType::Brainzion);
  int teamCount = 8;
  TeamLines teams;
  std::uint8_t mayAnswer = 0xFF;  // bit i: row i may answer now
  Phase phase = Phase::Idle;
  int phaseRow = -1;  // the team of FalseStart and Answering
  int blitzQuestion = 0;
  int clockValue = -1;  // -1: blank
  Rgb clockColour = kBlack;
  std::uint64_t question = 0;  // counts questions; a new one clears the press order
  PressOrder presses;
  std::optional<std::uint32_t> reactionMs;  // of the last judged press
  // The verdict asked for and not yet given; none outside judging.
  std::optional<fact::VerdictRequested> verdict;
  // The false-start box while it is open; none otherwise.
  std::optional<fact::FalseStartOpened> falseStart;
  std::string stake;  // selected stake, cost or speed
  bool doubled = false;
  bool canUndo = false;
  bool canRedo = false;
  // The question pack on play; Kind::None when none is open.
  PackView pack;

  const GameFormat& game() const { return *format; }
};

}  // namespace buzz
