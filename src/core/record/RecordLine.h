#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/GameDialogs.h"
#include "engine/GameFact.h"
#include "engine/GameType.h"

namespace buzz {

// The lines of the game record, one event each (doc/game-record.md). Times
// are the console's clock in 0.1 ms ticks modulo 2^32 (SourcedEvent's
// consoleTicks); team names are UTF-8; q is the question number of the game,
// counted from 1, 0 before the first question.
// The version of the record this build writes, and the newest it reads. A new
// kind of line, or a field a reader must understand, takes the next number;
// a field a reader may ignore does not. Records without one are version 1.
inline constexpr int kRecordVersion = 2;

namespace rec {

// The console started on this record (once per process): the format, by its
// descriptor's key (GameFormat::key: "brainzion", or a format a catalog added).
// started: the local wall time, ISO 8601 with the offset from UTC
// ("2026-12-20T19:05:12+03:00"); empty where the console had no wall clock
// (or in a record of version 1).
struct Session {
  std::string format = "brainzion";
  std::uint32_t t = 0;
  int version = kRecordVersion;
  std::string started;
};
// A team row as it stands: written at a session's start for every named row
// and whenever a row's name or button changes.
struct Team {
  int row = -1;
  std::string name;
  int button = 0;
  std::int32_t score = 0;
  std::int32_t money = 0;
};
// A new question, with the stake, cost or speed the value box shows, and
// the question pack's question on play when a pack is open: its package or
// list, and its round, theme and price, or its number in the list. Older
// records have no pack fields: `pack` empty.
struct Question {
  std::uint64_t q = 0;
  std::string stake;
  bool doubled = false;
  std::uint32_t t = 0;
  std::string pack{};   // the package's or list's name (its file's when it has none)
  std::string round{};  // the round's name
  int roundNo = 0;      // 1-based; 0 for a list
  std::string theme{};
  std::optional<std::int32_t> price{};
  int number = 0;  // the list's question number; 0 in a grid
};
// "Время!": the quiz master called time.
struct TimeCalled {
  std::uint64_t q = 0;
  std::uint32_t t = 0;
};
// The signal of a 60 or 20 second window: reaction times count from it.
struct Signal {
  std::uint64_t q = 0;
  int seconds = 60;
  std::uint32_t t = 0;
};
// One press that passed the lock-out. event numbers the question's events;
// presses of one event are tied. reaction: ticks after the question's last
// signal, none before any signal (and for a false start).
struct Press {
  std::uint64_t q = 0;
  int row = -1;
  std::string team;
  int button = 0;
  // Its source's key (SourceDescriptor::key): "box", or whatever a source
  // that is none of the built-in ones calls itself; read back as written.
  std::string source = "box";
  std::uint32_t t = 0;
  std::uint32_t event = 0;
  bool eligible = false;
  bool falseStart = false;
  std::optional<std::int64_t> reaction;
};
// A press was judged: the verdict or false-start box opened for row. drawn:
// it won a draw among `tied` teams that pressed at once (tied 1: no draw).
struct Judged {
  std::uint64_t q = 0;
  int row = -1;
  std::string team;
  PressKind kind = PressKind::Answer;
  std::uint32_t event = 0;
  int tied = 1;
  std::optional<std::uint32_t> reactionMs;  // what the verdict box showed
};
struct VerdictLine {
  std::uint64_t q = 0;
  int row = -1;
  std::string team;
  Verdict verdict = Verdict::Cancel;
};
// Why a score line was written.
enum class Cause { Change, Undo, Redo };
// A row's score and money after a line reached the score log. step numbers
// the quiz master's changes (a verdict's lines share one); undo and redo take
// whole steps back and forth. recovered: written at start for a line the log
// holds but the record missed (the console was killed between the two).
struct Score {
  std::uint64_t q = 0;
  int row = -1;
  std::string team;
  std::int32_t score = 0;
  std::int32_t money = 0;
  Cause cause = Cause::Change;
  std::uint64_t step = 0;
  bool recovered = false;
};
struct Undo {};
struct Redo {};

}  // namespace rec

using RecordLine =
    std::variant<rec::Session, rec::Team, rec::Question, rec::TimeCalled, rec::Signal, rec::Press,
                 rec::Judged, rec::VerdictLine, rec::Score, rec::Undo, rec::Redo>;

}  // namespace buzz
