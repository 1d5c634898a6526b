/*
 * Turns game facts and score log lines into record lines and appends them to one file. Everything
 * goes through write, which opens the file on demand and keeps size_ at the end of the last whole
 * line, so that a partial append can be cut off. open first brings an older record level with the
 * log, then starts a session; after that onFact and lineAppended add lines as the game goes on.
 * Both update known_, the rows as last told, which keeps a score reported by the log from being
 * written again when the table follows. cause_ and step_ say what each score line belongs to. I/O
 * failures are counted and reported by fail and do not reach the caller.
 */
#include "record/GameRecord.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <tuple>
#include <type_traits>

#include "log/ScoreLogError.h"
#include "platform/FileSystem.h"
#include "platform/MillisClock.h"
#include "platform/PathParts.h"
#include "platform/WallClock.h"
#include "platform/WritableFile.h"
#include "record/RecordCodec.h"
#include "record/RecordReader.h"

namespace buzz {

namespace {

// How far back a torn last line is looked for its start, at a time.
constexpr std::uint64_t kTailBlock = 4096;

}  // namespace

// Touches no file; the first write opens it.
GameRecord::GameRecord(std::string path, FileSystem& fs, MillisClock& clock, std::ostream& out,
                       std::string formatKey, WallClock* wall)
    : path_(std::move(path)),
      fs_(fs),
      clock_(clock),
      out_(out),
      wall_(wall),
      format_(std::move(formatKey)) {}

// Syncs before closing so that the last lines reach the disk. The results are dropped, as there is
// no later line to retry with.
GameRecord::~GameRecord() {
  if (file_ == nullptr) return;
  (void)file_->sync();
  (void)file_->close();
}

void GameRecord::open(const TeamLines& rows, int teamCount, const std::optional<LogTail>& log) {
  // A restart mid-game numbers its questions on from the record's last one
  // (read before the record holds the file open).
  if (file_ == nullptr) {
    // A record that cannot be read counts as a failure, yet the session below is still written.
    try {
      const RecordContents before = readGameRecord(fs_, path_);
      for (const RecordLine& line : before.lines)
        if (const auto* q = std::get_if<rec::Question>(&line)) question_ = q->q;
      // Needs question_ from the loop above, since the recovered lines carry it. It runs before
      // the session line, so they still belong to the interrupted session.
      if (log) catchUp(before.lines, rows, teamCount, *log);
    } catch (const ScoreLogError& e) {
      fail(e.cause());
    }
  }
  write(rec::Session{format_, clock_.nowTicks(), kRecordVersion,
                     wall_ != nullptr ? wall_->localNow() : std::string()});
  writeRows(rows, teamCount);
  sync();
}

void GameRecord::clear(const TeamLines& rows, int teamCount) {
  if (ensureOpen()) {
    const IoStatus cut = file_->truncate(0);
    if (cut.ok()) {
      // write cuts back to size_ after a failed append, so it has to follow the truncation.
      size_ = 0;
    } else {
      fail(cut.text());
    }
  }
  question_ = 0;
  pressesWritten_ = 0;
  signalAt_.reset();
  fromSignal_ = false;
  step_ = 1;
  stepUsed_ = false;
  // Without a log nothing is recovered: the reset rows are meant to differ from the old ones.
  open(rows, teamCount);
}

// Compares the rows as the record last told them with the log's rows, then writes a score line for
// each one that is behind. Example: the last step is 4, the record tells a row at 300, the log has
// 500 and had 300 before. The record saw nothing of that write, so the line gets step 5. Had
// another row of the same write already been told, it would get step 4.
void GameRecord::catchUp(const std::vector<RecordLine>& lines, const TeamLines& rows, int teamCount,
                         const LogTail& log) {
  // Each row as the record last told it.
  struct Told {
    // A row the record has not told gives nothing to compare and is left alone.
    bool seen = false;
    std::string name;
    std::int32_t score = 0;
    std::int32_t money = 0;
  };
  std::array<Told, std::tuple_size_v<TeamLines>> told;
  std::uint64_t lastStep = 0;  // the last session's highest change step
  const RecordLine* last = nullptr;
  for (const RecordLine& line : lines) {
    last = &line;
    if (std::holds_alternative<rec::Session>(line)) {
      // A new GameRecord counts its steps from 1 again, so numbers from an earlier session do not
      // compare.
      lastStep = 0;
    } else if (const auto* t = std::get_if<rec::Team>(&line)) {
      told[static_cast<std::size_t>(t->row)] = {true, t->name, t->score, t->money};
    } else if (const auto* s = std::get_if<rec::Score>(&line)) {
      told[static_cast<std::size_t>(s->row)] = {true, s->team, s->score, s->money};
      if (s->cause == rec::Cause::Change && s->step > lastStep) lastStep = s->step;
    }
  }
  const auto differ = [](const Told& a, const TeamLine& b) {
    return a.score != b.score || a.money != b.money;
  };
  const int count = std::min<int>(teamCount, static_cast<int>(rows.size()));
  std::vector<int> behind;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (told[at].seen && differ(told[at], rows[at])) behind.push_back(i);
  }
  if (behind.empty()) return;

  // Did the record see any line of the log's last write? Not if it still
  // tells every row that write changed as it stood before.
  bool sawNone = true;
  // Without the earlier rows sawNone stays true, and the last write is taken as one the record has
  // not seen.
  if (log.before) {
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const TeamLine& was = (*log.before)[at];
      const bool changed = was.score != rows[at].score || was.money != rows[at].money;
      // A changed row that the record no longer tells with its old values shows that a line of
      // this write got through.
      if (changed && told[at].seen && differ(told[at], was)) sawNone = false;
    }
  }
  std::uint64_t step = 0;
  if (log.cause == rec::Cause::Change) {
    // A change the record saw begin goes on in its step (the last one); else
    // it is the step the record would have given it next.
    step = sawNone ? lastStep + 1 : std::max<std::uint64_t>(lastStep, 1);
  } else {
    // The undo or redo line comes after the log's lines, before the rows.
    const bool undo = log.cause == rec::Cause::Undo;
    // undoing and redoing write their line ahead of the rows. So it is there if any row of the
    // write got through, or if it is itself the record's last line.
    const bool marked =
        !sawNone || (last != nullptr && (undo ? std::holds_alternative<rec::Undo>(*last)
                                              : std::holds_alternative<rec::Redo>(*last)));
    if (!marked) write(undo ? RecordLine{rec::Undo{}} : RecordLine{rec::Redo{}});
  }
  for (const int i : behind) {
    const auto at = static_cast<std::size_t>(i);
    // The name is the one the record last told; score and money are the log's.
    rec::Score line{question_,      i,         told[at].name, rows[at].score,
                    rows[at].money, log.cause, step,          true};
    write(line);
  }
}

void GameRecord::writeRows(const TeamLines& rows, int teamCount) {
  teamCount_ = teamCount;
  // Takes over unnamed rows too, though they get no line, so that followTeams compares against the
  // full table.
  known_ = rows;
  for (int i = 0; i < teamCount; ++i) {
    const TeamLine& r = rows[static_cast<std::size_t>(i)];
    if (!r.name.empty()) write(rec::Team{i, r.name, r.button, r.score, r.money});
  }
}

// Picks the branch by the fact's type at compile time; a fact of a type not listed writes nothing.
void GameRecord::onFact(const GameFact& fact, const GameSnapshot& now) {
  std::visit(
      [&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, fact::QuestionStarted>) {
          // The lines of the question before are on disk before this one starts.
          sync();
          // Raised before questionLine reads it, so the question line and all that follows carry
          // the new number.
          ++question_;
          pressesWritten_ = 0;
          signalAt_.reset();
          fromSignal_ = false;
          write(questionLine(now));
        } else if constexpr (std::is_same_v<T, fact::PhaseChanged>) {
          // Only the step into TimeCalled counts; the same phase told again adds no second line.
          if (f.phase == Phase::TimeCalled && phase_ != Phase::TimeCalled) {
            const std::uint32_t t = clock_.nowTicks();
            write(rec::TimeCalled{question_, t});
            if (!fromSignal_ && !signalAt_) signalAt_ = t;
          }
          phase_ = f.phase;
        } else if constexpr (std::is_same_v<T, fact::Signal>) {
          const std::uint32_t t = clock_.nowTicks();
          // A later signal replaces an earlier one, and also a start taken from TimeCalled.
          signalAt_ = t;
          fromSignal_ = true;
          write(rec::Signal{question_, f.seconds, t});
        } else if constexpr (std::is_same_v<T, fact::PressJudged>) {
          writePresses(f.presses, &f);
        } else if constexpr (std::is_same_v<T, fact::PressesChanged>) {
          writePresses(f.presses, nullptr);
        } else if constexpr (std::is_same_v<T, fact::VerdictGiven>) {
          // The row indexes known_ below; the return leaves just this lambda.
          if (f.row < 0 || f.row >= static_cast<int>(known_.size())) return;
          write(rec::VerdictLine{question_, f.row, known_[static_cast<std::size_t>(f.row)].name,
                                 f.verdict});
        } else if constexpr (std::is_same_v<T, fact::Teams>) {
          followTeams(f);
        }
      },
      fact);
}

rec::Question GameRecord::questionLine(const GameSnapshot& now) const {
  rec::Question line{question_, now.stake, now.doubled, clock_.nowTicks()};
  const PackView& pack = now.pack;
  // A question without a pack gets its number, stake, doubling and time, and nothing more.
  if (pack.kind == PackView::Kind::None || !pack.question) return line;
  line.pack = pack.title;
  if (line.pack.empty()) line.pack = PathParts::of(pack.path).name;
  const PackQuestion& q = *pack.question;
  if (pack.kind == PackView::Kind::Grid) {
    // Rounds are written from 1, so the pack's round 0 becomes 1.
    line.roundNo = q.round + 1;
    line.round = pack.roundName;
    line.theme = q.themeName;
    // A stake set on the question goes before its listed price.
    line.price = q.stake ? *q.stake : q.price;
  } else {
    line.number = q.number;
  }
  return line;
}

// The order holds all presses of the question so far, and pressesWritten_ marks how many have
// lines: with 2 written and 3 present, only index 2 is new. The new presses go first, then the
// judgement, so that its press is already in the record.
void GameRecord::writePresses(const PressOrder& presses, const fact::PressJudged* judged) {
  const auto& all = presses.presses();
  // A press order that shrank belongs to a question the record did not see start.
  if (all.size() < pressesWritten_) pressesWritten_ = 0;
  std::optional<std::size_t> judgedAt;
  if (judged != nullptr) {
    // Searches from the end, as the same row may have been judged earlier in the question. Testing
    // before the decrement lets the unsigned index stop at 0.
    for (std::size_t i = all.size(); i-- > 0;) {
      if (all[i].judged && all[i].row == judged->row) {
        judgedAt = i;
        break;
      }
    }
  }
  for (std::size_t i = pressesWritten_; i < all.size(); ++i) {
    const PressRecord& p = all[i];
    rec::Press line;
    line.q = question_;
    line.row = p.row;
    if (p.row >= 0 && p.row < static_cast<int>(known_.size()))
      line.team = known_[static_cast<std::size_t>(p.row)].name;
    line.button = p.button;
    line.source = std::string(p.source.key);
    line.t = p.consoleTicks;
    line.event = p.event;
    // The record's word is whether the press could have been taken.
    line.eligible = p.eligible && !p.boxOpen;
    // An empty judgedAt equals no index, so judged is read only when it is not null.
    line.falseStart = judgedAt == i && judged->kind == PressKind::FalseStart;
    if (signalAt_ && !line.falseStart) {
      // The signed difference stays right when the 32-bit counter wraps: a signal at 4294967290
      // and a press at 10 give 16 ticks. A press before the signal comes out negative and gets no
      // reaction time.
      const auto gap = static_cast<std::int32_t>(p.consoleTicks - *signalAt_);
      if (gap >= 0) line.reaction = gap;
    }
    write(line);
  }
  // Counts lines that write had to drop as well; they are not tried again.
  pressesWritten_ = all.size();
  if (judged == nullptr || judged->row < 0 || judged->row >= static_cast<int>(known_.size()))
    return;
  rec::Judged line;
  line.q = question_;
  line.row = judged->row;
  line.team = known_[static_cast<std::size_t>(judged->row)].name;
  line.kind = judged->kind;
  line.reactionMs = judged->reactionMs;
  if (judgedAt) {
    line.event = all[*judgedAt].event;
    // Counts the presses of the same event that could have been taken, the judged one included.
    // With three in the event and a box open on one, the result is 2; it is at least 1 even if
    // none qualifies.
    int tied = 0;
    for (const PressRecord& p : all)
      if (p.event == line.event && p.eligible && !p.boxOpen) ++tied;
    line.tied = tied < 1 ? 1 : tied;
  }
  write(line);
}

// Writes just what differs from known_. Rows that lineAppended has already told match and are
// passed over.
void GameRecord::followTeams(const fact::Teams& teams) {
  teamCount_ = teams.teamCount;
  bool changed = false;
  for (int i = 0; i < static_cast<int>(teams.rows.size()); ++i) {
    const TeamLine& now = teams.rows[static_cast<std::size_t>(i)];
    TeamLine& was = known_[static_cast<std::size_t>(i)];
    // The team line carries score and money too, so a row that changes both ways needs no score
    // line. A row whose name was cleared gets no line but is still taken over.
    if (now.name != was.name || now.button != was.button) {
      if (!now.name.empty()) write(rec::Team{i, now.name, now.button, now.score, now.money});
      was = now;
      continue;
    }
    // Scores the log did not tell line by line: undo, redo, a replay.
    if (now.score != was.score || now.money != was.money) {
      if (!now.name.empty())
        write(rec::Score{question_, i, now.name, now.score, now.money, cause_,
                         cause_ == rec::Cause::Change ? step_ : 0});
      if (cause_ == rec::Cause::Change) stepUsed_ = changed = true;
      was = now;
    }
  }
  // A replay's rows are a step of their own, not the next change's.
  if (changed) changeDone();
}

// Updates known_ even if the write fails, so the following Teams fact does not repeat the row.
void GameRecord::lineAppended(int index, std::int32_t score, std::int32_t money) {
  if (index < 0 || index >= static_cast<int>(known_.size())) return;
  TeamLine& was = known_[static_cast<std::size_t>(index)];
  was.score = score;
  was.money = money;
  write(rec::Score{question_, index, was.name, score, money, cause_,
                   cause_ == rec::Cause::Change ? step_ : 0});
  if (cause_ == rec::Cause::Change) stepUsed_ = true;
}

// A change that wrote no score leaves the number free, so steps run on without gaps.
void GameRecord::changeDone() {
  if (!stepUsed_) return;
  ++step_;
  stepUsed_ = false;
}

// The line has to precede the rows it explains; catchUp relies on that order. cause_ then marks
// the coming score lines until historyDone.
void GameRecord::undoing() {
  write(rec::Undo{});
  cause_ = rec::Cause::Undo;
}

void GameRecord::redoing() {
  write(rec::Redo{});
  cause_ = rec::Cause::Redo;
}

// Until this runs, later changes would be recorded as part of the undo or redo, with step 0.
void GameRecord::historyDone() {
  cause_ = rec::Cause::Change;
}

// Gives a file ready for appending, with size_ at the end of its last whole line. On failure file_
// is null again, and the next write starts over.
bool GameRecord::ensureOpen() {
  if (file_ != nullptr) return true;
  bool created = false;
  IoStatus st = fs_.openAppendable(path_, file_, created);
  if (!st.ok()) {
    file_.reset();
    fail(st.text());
    return false;
  }
  // Makes the new directory entry durable too; a failure here does not stop the writing.
  if (created) (void)fs_.syncFolder(PathParts::of(path_).folder);
  st = file_->size(size_);
  if (st.ok() && cutTail_ && size_ > 0) {
    // Find the end of the last whole line; whatever follows was torn.
    std::uint64_t end = size_;
    // Stays 0 if no newline is found, and then the whole file is cut.
    std::uint64_t keep = 0;
    std::string block;
    while (end > 0 && st.ok()) {
      // Walks back block by block: a file of 10000 bytes is read from 5904, then 1808, then 0.
      const std::uint64_t from = end > kTailBlock ? end - kTailBlock : 0;
      block.resize(static_cast<std::size_t>(end - from));
      std::size_t got = 0;
      st = file_->readAt(from, block.data(), block.size(), got);
      if (!st.ok()) break;
      // Looks only at bytes that were really read; the rest of block is filler.
      const auto nl = block.rfind('\n', got == 0 ? 0 : got - 1);
      if (got > 0 && nl != std::string::npos) {
        // The newline itself is kept: found at index 4000 of the block from 5904, it gives 9905.
        // If it is the file's last byte, keep equals size_ and nothing is cut.
        keep = from + nl + 1;
        break;
      }
      end = from;
    }
    if (st.ok() && keep != size_) {
      st = file_->truncate(keep);
      if (st.ok()) st = file_->sync();
      if (st.ok()) size_ = keep;
    }
  }
  if (!st.ok()) {
    // Sets cutTail_ again, so the next attempt repeats the search.
    dropFile();
    fail(st.text());
    return false;
  }
  cutTail_ = false;
  return true;
}

// The line is either wholly in the file or dropped; it is not queued for another try.
void GameRecord::write(const RecordLine& line) {
  if (!ensureOpen()) return;
  const std::string bytes = encodeRecordLine(line);
  const IoStatus st = file_->append(bytes);
  if (!st.ok()) {
    // Part of the line may be there: cut it off now, or at the next open.
    if (file_->truncate(size_).ok()) {
      cutTail_ = false;
    } else {
      dropFile();
    }
    fail(st.text());
    return;
  }
  // Moves on only after a full append, so a failed one can be cut back to this point.
  size_ += bytes.size();
  // Ends a run of failures, so the next one is reported again.
  failing_ = false;
}

void GameRecord::sync() {
  if (file_ == nullptr) return;
  const IoStatus st = file_->sync();
  if (!st.ok()) {
    // The next write then opens the file anew and checks its tail.
    dropFile();
    fail(st.text());
  }
}

// No call may follow close, whatever it returns, so the pointer is reset at once.
void GameRecord::dropFile() {
  if (file_ != nullptr) (void)file_->close();
  file_.reset();
  cutTail_ = true;
}

// Counts failed reads, cuts and syncs as well as dropped lines, but prints only the first of a
// run, so a full disk does not flood the stream.
void GameRecord::fail(const std::string& what) {
  ++failures_;
  if (failing_) return;
  failing_ = true;
  out_ << "Game record not written: " << path_ << ": " << what << "\n" << std::flush;
}

}  // namespace buzz
