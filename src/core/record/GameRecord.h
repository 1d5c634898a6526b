#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FactListener.h"
#include "engine/GameType.h"
#include "record/RecordLine.h"

namespace buzz {

class FileSystem;
class MillisClock;
class WallClock;
class WritableFile;

// Writes the game record beside the score log: follows the game facts and the
// lines that reached the log, and appends one line per event (RecordCodec).
//
// Every line is written to the file at once (a crash of the process loses
// none that were written), and the file is synced when a question starts and
// when the game is cleared, so a verdict never waits for the disk twice. A
// failure to write never reaches the game: the line is dropped and counted,
// the first failure after a good write is told on out (the console's
// diagnostic stream), and the next line tries the file afresh.
//
// On open, a torn last line (a crash mid-write) is cut off. fs, clock, out
// and wall (null: sessions carry no start time) are not owned and outlive the
// record.
class GameRecord : public FactListener {
 public:
  // The score log as the start-up replay read it: what wrote its last lines
  // (a change, an undo or a redo) and the rows before them, if known.
  struct LogTail {
    rec::Cause cause = rec::Cause::Change;
    std::optional<TeamLines> before;
  };

  GameRecord(std::string path, FileSystem& fs, MillisClock& clock, std::ostream& out,
             std::string formatKey, WallClock* wall = nullptr);
  ~GameRecord() override;
  GameRecord(const GameRecord&) = delete;
  GameRecord& operator=(const GameRecord&) = delete;

  const std::string& path() const { return path_; }

  // A session line and the named rows as they stand (after the start-up
  // replay); questions are numbered on from the last one the record holds.
  //
  // log: the rows are the score log's. The log's line is written before the
  // record's, so a kill between them leaves the record behind: a row whose
  // score or money the record tells otherwise first gets `score` lines marked
  // recovered, before the session line, in the step the record would have
  // given them (the interrupted verdict's, an undo's or a redo's, with its
  // `undo` or `redo` line if that is missing too). None: the rows are not the
  // log's (it could not be read), and the record is left as it is.
  void open(const TeamLines& rows, int teamCount, const std::optional<LogTail>& log = {});
  // The quiz master reset the scores for a new game: the record starts empty,
  // with a session line and the rows as now.
  void clear(const TeamLines& rows, int teamCount);

  void onFact(const GameFact& fact, const GameSnapshot& now) override;
  // A line reached the score log: row index with its score and money now.
  void lineAppended(int index, std::int32_t score, std::int32_t money);
  // A change of the quiz master's is complete (the log's one undo step).
  void changeDone();
  // The console's undo or redo has appended its lines; the table follows next.
  void undoing();
  void redoing();
  // After undo or redo returned (or threw).
  void historyDone();
  // Calls historyDone() when it goes out of scope.
  class HistoryScope {
   public:
    explicit HistoryScope(GameRecord& record) : record_(record) {}
    ~HistoryScope() { record_.historyDone(); }
    HistoryScope(const HistoryScope&) = delete;
    HistoryScope& operator=(const HistoryScope&) = delete;

   private:
    GameRecord& record_;
  };

  // Lines dropped because the file could not be written.
  std::uint64_t failures() const { return failures_; }

 private:
  void write(const RecordLine& line);
  void sync();
  bool ensureOpen();
  void writeRows(const TeamLines& rows, int teamCount);
  // Brings the record read at start (lines) level with the log's rows.
  void catchUp(const std::vector<RecordLine>& lines, const TeamLines& rows, int teamCount,
               const LogTail& log);
  // The presses not written yet; judged: the fact that judged one of them.
  // The question line, naming the pack's question on play.
  rec::Question questionLine(const GameSnapshot& now) const;
  void writePresses(const PressOrder& presses, const fact::PressJudged* judged);
  void followTeams(const fact::Teams& teams);
  void fail(const std::string& what);
  void dropFile();

  std::string path_;
  FileSystem& fs_;
  MillisClock& clock_;
  std::ostream& out_;
  WallClock* wall_;
  std::string format_;  // GameFormat::key
  std::unique_ptr<WritableFile> file_;
  std::uint64_t size_ = 0;  // bytes of whole lines in the file
  bool cutTail_ = true;     // the next open cuts a torn last line
  bool failing_ = false;    // the last write failed
  TeamLines known_;         // the rows as the record last told them
  int teamCount_ = 8;
  Phase phase_ = Phase::Idle;
  std::uint64_t question_ = 0;
  std::size_t pressesWritten_ = 0;
  // Where this question's reaction times count from: its last signal, or
  // "Время!" in a format without one.
  std::optional<std::uint32_t> signalAt_;
  bool fromSignal_ = false;
  rec::Cause cause_ = rec::Cause::Change;
  std::uint64_t step_ = 1;
  bool stepUsed_ = false;
  std::uint64_t failures_ = 0;
};

}  // namespace buzz
