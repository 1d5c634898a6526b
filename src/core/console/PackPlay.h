#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/CommandResult.h"
#include "console/ConsoleCommand.h"
#include "engine/PackView.h"
#include "pack/PackState.h"
#include "pack/QuestionList.h"
#include "pack/QuestionPack.h"

namespace buzz {

class FileSystem;

// Where the game stands in its question pack: the pack open (a "Своя Игра"
// package or a list), the round shown, the cells played, the chosen cell or
// the list's place, and what the quiz master set for the question on play
// (a stake, the team it was given to, the answer shown to the hall). Each
// change of the round, the cells or the list's place is written at once to
// the state file beside the score log (replaceFileDurably: a kill leaves the
// old state or the new one, never half of one), so a restart that opens the
// same file goes on at the same grid. A state that cannot be written is told
// on the diagnostic stream and the game goes on.
//
// It checks and applies the pack's commands; whether a question runs, the
// value box and the rows that may answer are the console's. The pack's
// texts are UTF-8.
class PackPlay {
 public:
  // statePath: the state file; out: the diagnostic lines. Neither owned.
  PackPlay(FileSystem& files, std::string statePath, std::ostream& out);

  const std::string& statePath() const { return statePath_; }
  // Reads the state file; a missing, torn or foreign one is no state.
  void load();
  // The state read at start, until a pack is opened.
  const std::optional<pack::PackState>& remembered() const { return remembered_; }

  bool open() const { return pack_ != nullptr || list_ != nullptr; }
  bool grid() const { return pack_ != nullptr; }
  const pack::PackState& state() const { return state_; }

  // The commands: None when applied (and written), else why not. The
  // console has checked that no question runs where that matters.
  // gridFormat: the format plays a package's grid, not a list.
  Refusal openPack(const cmd::OpenPack& c, bool gridFormat);
  Refusal pick(const cmd::PickCell& c);
  Refusal changeRound(const cmd::ChangeRound& c);
  Refusal next(const cmd::NextQuestion& c);
  Refusal reveal(const cmd::RevealQuestion& c);
  Refusal answerToHall(const cmd::AnswerToHall& c);
  // The stake and the receiver only record what the console applied.
  Refusal canStake(std::int32_t points) const;
  void setStake(std::int32_t points) { stake_ = points; }
  Refusal canGive() const;
  void setReceiver(int row) { receiver_ = row; }

  // A question started: the chosen cell goes dark (and is written). True
  // when that changed anything.
  bool questionBegan();
  // The engine's question ended: a played chosen cell is over. True when
  // that changed anything.
  bool questionEnded();

  // The chosen question of the grid, or null.
  const pack::Question* chosenQuestion() const;
  // The chosen cell's cost as the engine takes it: the theme's prices with
  // the cell's selected (a secret's own price in its place). Empty when none.
  struct Cost {
    std::vector<std::int32_t> prices;
    int position = 0;
    bool noRisk = false;
  };
  Cost chosenCost() const;

  // Everything the screens draw.
  PackView view() const;

 private:
  const pack::Round* round() const;
  bool cellExists(const pack::CellRef& c) const;
  bool played(const pack::CellRef& c) const;
  void clearQuestionExtras();
  // Drops what the pack does not hold (a file changed since it was remembered).
  void fitState();
  void save();
  PackQuestion gridQuestion(const pack::CellRef& c) const;
  PackQuestion listQuestion(int position) const;

  FileSystem& files_;
  std::string statePath_;
  std::ostream& out_;
  std::optional<pack::PackState> remembered_;
  std::shared_ptr<const pack::QuestionPack> pack_;
  std::shared_ptr<const pack::QuestionList> list_;
  pack::PackState state_;
  std::optional<std::int32_t> stake_;
  int receiver_ = -1;
  bool answerToHall_ = false;
  bool over_ = false;
  bool saveFailing_ = false;
};

}  // namespace buzz
