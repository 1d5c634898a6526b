#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/RowRebuilder.h"
#include "log/UndoJournal.h"
#include "teams/TeamRows.h"

namespace buzz {

class ScoreLog;

// The changes of scores, money, buttons and names the quiz master can take
// back ("Отменить") and bring again ("Вернуть"), one step at a time.
//
// The score log stays append-only and keeps its format: an undo appends the
// rows as they were before the step, a redo the rows as the step left them,
// as ordinary lines. The history is read from the log itself, line by line;
// the journal beside it (UndoJournal) says which lines an undo or a redo
// wrote and which lines one change wrote together, so after a crash and a
// restart undo and redo go on exactly where they were. The history never
// holds what a restart would read otherwise: a change whose opening journal
// record failed is taken as steps of its own, and a failed closing record is
// written before the next record. A change that altered nothing (the
// protocol page's snapshot) is no step. At most kMaxSteps steps are kept;
// older ones can no longer be taken back.
//
// The log and the journal are not owned and must outlive the history.
class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 1000;

  // One step: the rows it changed, as they were before it and after it.
  struct Step {
    std::vector<std::pair<int, TeamRecord>> before;
    std::vector<std::pair<int, TeamRecord>> after;
  };

  UndoHistory(ScoreLog& log, UndoJournal& journal);

  // Reads the log and the journal and rebuilds both stacks as the last
  // session left them; rows are rebuilt as the replay does for teamCount
  // active rows. A journal that does not fit the log (edited, replaced) is
  // passed over: every line then counts as a change of its own. A change left
  // open by a crash is closed in the journal. Throws ScoreLogError when the
  // log cannot be read; the history is then empty. Returns a short note when
  // the journal could not be read or written (the history works without it).
  std::optional<std::string> load(int teamCount);

  // The table is about to write a line; a change's second line has the
  // journal told first, so a crash right after the line landed still finds
  // the change whole. Never throws: without the journal the change's lines
  // are steps of their own.
  void lineComing();
  // The table wrote a line: these exact bytes, from offset start of the log.
  void lineAppended(int index, const TeamRecord& row, std::uint64_t start, std::string_view bytes);
  void beginChange();
  void endChange();

  // What wrote the log's last lines (a change, an undo or a redo, as load()
  // read them or as they were written since) and the rows as they stood
  // before it. None: no line follows the history's start (a new log, one
  // just saved).
  struct LastWrite {
    enum class Kind { None, Change, Undo, Redo };
    Kind kind = Kind::None;
    TeamRows before{};
  };
  const LastWrite& lastWrite() const { return lastWrite_; }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::size_t undoSteps() const { return undo_.size(); }
  std::size_t redoSteps() const { return redo_.size(); }

  // Writes the lines that take the last step back (or bring the last undone
  // one again) with one append, the journal told first, and returns the rows
  // the table must now hold. Throws ScoreLogError with nothing changed.
  TeamRows undo();
  TeamRows redo();

  // The log was replaced (the protocol page saved it): a new history begins at
  // its end. Throws ScoreLogError when the log cannot be read.
  std::optional<std::string> restart(int teamCount);

  // The rows as the log's lines build them now.
  const TeamRows& rows() const { return state_->rows(); }

 private:
  TeamRows apply(const std::vector<std::pair<int, TeamRecord>>& lines, char kind);
  void push(Step step);
  Step diff(const TeamRows& before, const TeamRows& after) const;
  std::string readLog(int teamCount);
  // Writes the record that ends the last change, if still owed. Throws
  // ScoreLogError, the record still owed.
  void closeChangeInJournal();
  // Writes the record that opens the change being written. Throws ScoreLogError.
  void openChangeInJournal();

  ScoreLog& log_;
  UndoJournal& journal_;
  int teamCount_ = 8;
  std::optional<RowRebuilder> state_;
  std::deque<Step> undo_;
  std::vector<Step> redo_;
  // The change being written: its depth, where it began, its lines so far,
  // and the rows before it.
  int depth_ = 0;
  std::uint64_t changeStart_ = 0;
  std::uint64_t changeEnd_ = 0;
  std::uint64_t changeHash_ = 0;   // of the change's bytes so far
  std::uint64_t firstLength_ = 0;  // bytes of its first line
  std::uint64_t firstHash_ = 0;
  int changeLines_ = 0;
  bool opened_ = false;  // the journal holds the record opening the change
  TeamRows changeBefore_{};
  // The journal missed the record that opens the change being written: its
  // lines are steps of their own, as a restart reads them.
  bool split_ = false;
  // The record ending the last change, which the journal has not taken yet.
  std::optional<UndoJournal::Record> pendingEnd_;
  LastWrite lastWrite_;
};

}  // namespace buzz
