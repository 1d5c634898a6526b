#include "console/UndoHistory.h"

#include <memory>

#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "platform/MemoryFile.h"

namespace buzz {
namespace {

bool sameFields(const TeamRecord& a, const TeamRecord& b) {
  return a.name == b.name && a.button == b.button && a.money == b.money && a.score == b.score;
}

// A span of the log that one journal record speaks for.
struct Span {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  char kind = 'G';
};

}  // namespace

UndoHistory::UndoHistory(ScoreLog& log, UndoJournal& journal) : log_(log), journal_(journal) {}

std::string UndoHistory::readLog(int teamCount) {
  teamCount_ = teamCount;
  std::unique_ptr<SequentialFile> file;
  if (const IoStatus s = log_.fileSystem().openSequential(log_.path(), true, file); !s.ok()) {
    throw ScoreLogError(log_.path(), s.text());
  }
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    std::size_t got = 0;
    if (const IoStatus s = file->read(chunk, sizeof chunk, got); !s.ok()) {
      throw ScoreLogError(log_.path(), s.text());
    }
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  return bytes;
}

std::optional<std::string> UndoHistory::load(int teamCount) {
  undo_.clear();
  redo_.clear();
  depth_ = 0;
  split_ = false;
  opened_ = false;
  pendingEnd_.reset();
  lastWrite_ = {};
  state_.emplace(TeamRows{}, teamCount);
  const std::string bytes = readLog(teamCount);
  std::optional<std::string> note;

  std::vector<UndoJournal::Record> records;
  try {
    records = journal_.load();
  } catch (const ScoreLogError& e) {
    note = std::string("undo history without its journal: ") + e.what();
  }

  // Where the history begins: a journal whose start does not match the log
  // speaks of another log, and none of its records count.
  std::uint64_t historyStart = 0;
  for (const UndoJournal::Record& r : records) {
    if (r.kind != 'H') continue;
    if (r.offset <= bytes.size() &&
        UndoJournal::hash(std::string_view(bytes).substr(0, r.offset)) == r.hash) {
      historyStart = r.offset;
    } else {
      records.clear();
      historyStart = 0;
      break;
    }
  }

  // The spans the records speak for, in log order.
  // Every record is checked against the bytes it speaks for: one that does
  // not match them speaks of other bytes and counts for nothing.
  const std::string_view all(bytes);
  auto holds = [&all](std::uint64_t from, std::uint64_t length, std::uint64_t hash) {
    return from <= all.size() && length <= all.size() - from &&
           UndoJournal::hash(all.substr(from, length)) == hash;
  };
  std::vector<Span> spans;
  bool isOpen = false;
  std::uint64_t open = 0;
  bool dangling = false;
  for (const UndoJournal::Record& r : records) {
    switch (r.kind) {
      case 'U':
      case 'R':
        // Written before its bytes: only bytes that are there, whole, count.
        if (holds(r.offset, r.length, r.hash))
          spans.push_back({r.offset, r.offset + r.length, r.kind});
        break;
      case 'G':
        isOpen = holds(r.offset, r.length, r.hash);
        open = r.offset;
        break;
      case 'E':
        if (isOpen && r.offset >= open && holds(open, r.offset - open, r.hash))
          spans.push_back({open, r.offset, 'G'});
        isOpen = false;
        break;
      default:
        break;
    }
  }
  if (isOpen) {
    // A change a crash cut short: it ends where the log ends.
    spans.push_back({open, bytes.size(), 'G'});
    dangling = true;
  }

  LogLineReader reader(std::make_unique<MemoryFile>(bytes), log_.path(), kMaxReplayLineBytes);
  std::string_view text;
  LogLine::Fields fields;
  std::uint64_t lineStart = 0;
  // The operation the lines being read belong to: the span, or a single line.
  const Span* current = nullptr;
  bool inOp = false;
  char opKind = 'S';
  TeamRows before{};
  auto finish = [&] {
    if (!inOp) return;
    inOp = false;
    if (opKind == 'P') return;
    lastWrite_.kind = opKind == 'U'   ? LastWrite::Kind::Undo
                      : opKind == 'R' ? LastWrite::Kind::Redo
                                      : LastWrite::Kind::Change;
    lastWrite_.before = before;
    Step step = diff(before, state_->rows());
    if (opKind == 'U' && !undo_.empty()) {
      redo_.push_back(std::move(undo_.back()));
      undo_.pop_back();
    } else if (opKind == 'R' && !redo_.empty()) {
      undo_.push_back(std::move(redo_.back()));
      redo_.pop_back();
    } else {
      push(std::move(step));
    }
  };
  std::size_t nextSpan = 0;
  for (;;) {
    const auto got = reader.next(text);
    if (got == LogLineReader::Result::End) break;
    const std::uint64_t start = lineStart;
    lineStart = reader.endOffset();

    // Which operation this line belongs to.
    while (nextSpan < spans.size() && spans[nextSpan].to <= start) ++nextSpan;
    const Span* span = nullptr;
    for (std::size_t k = nextSpan; k < spans.size() && spans[k].from <= start; ++k) {
      if (start < spans[k].to) {
        span = &spans[k];
        break;
      }
    }
    const char kind = start < historyStart ? 'P' : (span != nullptr ? span->kind : 'S');
    if (!inOp || kind == 'S' || kind != opKind || span != current) {
      finish();
      inOp = true;
      opKind = kind;
      current = span;
      if (kind != 'P') before = state_->rows();
    }

    if (got != LogLineReader::Result::Line || text.empty()) continue;
    if (LogLine::cut(text, fields, reader.lineMayHoldNul()) != LogLine::Fault::None) continue;
    if (fields.index < 0 || fields.index >= kTeamRows) continue;
    state_->apply(fields);
  }
  finish();

  if (dangling) {
    try {
      UndoJournal::Record e;
      e.kind = 'E';
      e.offset = bytes.size();
      e.hash = UndoJournal::hash(all.substr(spans.back().from));
      journal_.append(e);
    } catch (const ScoreLogError& err) {
      note = std::string("undo journal not closed: ") + err.what();
    }
  }
  return note;
}

std::optional<std::string> UndoHistory::restart(int teamCount) {
  const std::string bytes = readLog(teamCount);
  undo_.clear();
  redo_.clear();
  lastWrite_ = {};
  depth_ = 0;
  split_ = false;
  opened_ = false;
  pendingEnd_.reset();
  state_.emplace(TeamRows{}, teamCount);
  LogLineReader reader(std::make_unique<MemoryFile>(bytes), log_.path(), kMaxReplayLineBytes);
  std::string_view text;
  LogLine::Fields fields;
  for (;;) {
    const auto got = reader.next(text);
    if (got == LogLineReader::Result::End) break;
    if (got != LogLineReader::Result::Line || text.empty()) continue;
    if (LogLine::cut(text, fields, reader.lineMayHoldNul()) != LogLine::Fault::None) continue;
    if (fields.index < 0 || fields.index >= kTeamRows) continue;
    state_->apply(fields);
  }
  try {
    journal_.restart(bytes.size(), UndoJournal::hash(bytes));
  } catch (const ScoreLogError& e) {
    return std::string("undo journal not restarted: ") + e.what();
  }
  return std::nullopt;
}

void UndoHistory::closeChangeInJournal() {
  if (!pendingEnd_) return;
  journal_.append(*pendingEnd_);
  pendingEnd_.reset();
}

void UndoHistory::lineComing() {
  if (!state_ || depth_ == 0 || split_ || changeLines_ != 1 || opened_) return;
  // The change's second line: the journal hears of the change before the line
  // lands, so a crash right after it finds the two lines one change (the
  // game record goes by that to tell whose they were).
  try {
    closeChangeInJournal();
  } catch (const ScoreLogError&) {
    // Tried again with the next record.
  }
  try {
    openChangeInJournal();
  } catch (const ScoreLogError&) {
    // Without the record a restart reads the change's lines as steps of their
    // own, so the history takes them so too: the first line now, the rest
    // as they come.
    push(diff(changeBefore_, state_->rows()));
    split_ = true;
  }
}

void UndoHistory::openChangeInJournal() {
  UndoJournal::Record g;
  g.kind = 'G';
  g.offset = changeStart_;
  g.length = firstLength_;
  g.hash = firstHash_;
  journal_.append(g);
  opened_ = true;
}

void UndoHistory::lineAppended(int index, const TeamRecord& row, std::uint64_t start,
                               std::string_view bytes) {
  if (!state_) return;
  // A line alone, or the first of a change, begins what a restart reads last.
  if (depth_ == 0 || split_) {
    lastWrite_ = {LastWrite::Kind::Change, state_->rows()};
  } else if (changeLines_ == 0) {
    lastWrite_ = {LastWrite::Kind::Change, changeBefore_};
  }
  try {
    closeChangeInJournal();
  } catch (const ScoreLogError&) {
    // Tried again with the next record.
  }
  auto ownStep = [&] {
    const TeamRows before = state_->rows();
    state_->apply(index, row);
    push(diff(before, state_->rows()));
  };
  if (depth_ == 0 || split_) {
    ownStep();
    return;
  }
  if (++changeLines_ == 1) {
    changeStart_ = start;
    changeHash_ = UndoJournal::kHashSeed;
    firstLength_ = bytes.size();
    firstHash_ = UndoJournal::hash(bytes);
  } else if (changeLines_ == 2 && !opened_) {
    // Only a change of several lines needs the journal. It hears of it before
    // the second line (lineComing), else once that line has landed; a crash
    // before the end leaves the change marked open, and the next start
    // closes it where the log ends.
    try {
      openChangeInJournal();
    } catch (const ScoreLogError&) {
      // Without the record a restart reads the change's lines as steps of
      // their own, so the history takes them so too: the first line, this
      // one, and the rest of the change.
      push(diff(changeBefore_, state_->rows()));
      split_ = true;
      lastWrite_ = {LastWrite::Kind::Change, state_->rows()};
      ownStep();
      return;
    }
  }
  changeHash_ = UndoJournal::hash(bytes, changeHash_);
  changeEnd_ = start + bytes.size();
  state_->apply(index, row);
}

void UndoHistory::beginChange() {
  if (!state_) return;
  if (depth_++ == 0) {
    changeLines_ = 0;
    opened_ = false;
    changeBefore_ = state_->rows();
  }
}

void UndoHistory::endChange() {
  if (!state_ || depth_ == 0) return;
  if (--depth_ != 0) return;
  if (split_) {
    split_ = false;
    return;
  }
  if (changeLines_ == 0) return;
  // A change the journal heard begin ends there, also one whose second line
  // never landed.
  if (opened_) {
    opened_ = false;
    UndoJournal::Record e;
    e.kind = 'E';
    e.offset = changeEnd_;
    e.hash = changeHash_;
    pendingEnd_ = e;
    try {
      closeChangeInJournal();
    } catch (const ScoreLogError&) {
      // Left open, a start would end the change where the log ends, taking
      // in later lines: the record goes first with the next one written.
      // A start before then finds the log ending where the change does.
    }
  }
  push(diff(changeBefore_, state_->rows()));
}

TeamRows UndoHistory::undo() {
  if (undo_.empty()) return state_->rows();
  const TeamRows rows = apply(undo_.back().before, 'U');
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return rows;
}

TeamRows UndoHistory::redo() {
  if (redo_.empty()) return state_->rows();
  const TeamRows rows = apply(redo_.back().after, 'R');
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return rows;
}

TeamRows UndoHistory::apply(const std::vector<std::pair<int, TeamRecord>>& lines, char kind) {
  // A record of this step must not land inside a change still open.
  closeChangeInJournal();
  // The journal hears of the exact bytes first: if they never reach the log,
  // its record does not match the log and counts for nothing.
  const TeamRows before = state_->rows();
  log_.appendLogLines(lines, [this, kind](std::uint64_t offset, std::string_view bytes) {
    UndoJournal::Record r;
    r.kind = kind;
    r.offset = offset;
    r.length = bytes.size();
    r.hash = UndoJournal::hash(bytes);
    journal_.append(r);
  });
  for (const auto& [index, row] : lines) state_->apply(index, row);
  lastWrite_ = {kind == 'U' ? LastWrite::Kind::Undo : LastWrite::Kind::Redo, before};
  return state_->rows();
}

void UndoHistory::push(Step step) {
  // A change that altered nothing (a snapshot of the scores) is no step.
  if (step.before.empty()) return;
  undo_.push_back(std::move(step));
  if (undo_.size() > kMaxSteps) undo_.pop_front();
  redo_.clear();
}

UndoHistory::Step UndoHistory::diff(const TeamRows& before, const TeamRows& after) const {
  Step s;
  for (int i = 0; i < kTeamRows; ++i) {
    const TeamRecord& a = before[static_cast<std::size_t>(i)];
    const TeamRecord& b = after[static_cast<std::size_t>(i)];
    if (sameFields(a, b)) continue;
    s.before.emplace_back(i, a);
    s.after.emplace_back(i, b);
  }
  return s;
}

}  // namespace buzz
