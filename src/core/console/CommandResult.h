#pragma once

#include <string_view>

namespace buzz {

// Why the console turned a command down. A refused command changed nothing:
// no fact, no log line.
enum class Refusal {
  None,            // accepted
  NotStarted,      // the game page has not started the game yet
  VerdictPending,  // a verdict is asked: the box owns the question
  FalseStartOpen,  // the false-start box is open: the box owns the question
  WrongPhase,      // the question is no longer in the phase the command expects
  NoVerdict,       // no verdict is asked
  NoFalseStart,    // no false-start box is open
  Stale,           // answers a box already answered (here or on another screen)
  NoSuchValue,     // the question-value box has no such item
  NoCheckbox,      // the format's value box has no checkbox
  Unchanged,       // the value box or its checkbox already stands so
  NothingToUndo,
  NothingToRedo,
  NoPack,     // no question pack is open
  WrongPack,  // a package where the format plays a list, or the other way round; or an empty one
  QuestionRunning,  // a question is on play: the pack moves only between questions
  NoSuchRound,
  NoSuchCell,
  CellPlayed,  // that question was played already
  EndOfList,   // the list has no question after this one
  NoQuestion,  // no question of the pack is on play
  NoStake,     // a stake below zero, or a format without costs
  NoSuchTeam,  // no named team with a button in that row
};

// What became of a command.
struct CommandResult {
  Refusal refusal = Refusal::None;
  bool accepted() const { return refusal == Refusal::None; }
  friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

// The refusal in the console's Russian, for a screen or a diagnostic line; ""
// for None. A translated front end uses its own words for the same reasons.
std::string_view refusalWords(Refusal refusal);

}  // namespace buzz
