#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/RecordLine.h"

namespace buzz {

// One team's results over a game, or summed over several (by name).
struct TeamResult {
  std::string name;  // UTF-8
  std::int32_t score = 0;
  std::int32_t money = 0;
  int place = 0;  // 1 = best; equal scores share a place
  int right = 0;  // "Да" verdicts still standing (an undone one is taken off)
  int wrong = 0;  // "Нет" verdicts still standing
  int falseStarts = 0;
  int firstPresses = 0;  // questions where this team pressed first (or won the draw)
  // Reaction times after the signal, in 0.1 ms ticks: the team's first press
  // of each question that had a signal before it. Sorted ascending.
  std::vector<std::int64_t> reactions;
  // The median of reactions; of an even count, the mean of the two middle
  // values rounded to the nearest tick (a half up). None without reactions.
  std::optional<std::int64_t> medianReaction() const;
  std::optional<std::int64_t> bestReaction() const;
  // Points won in each range of questions (Results::rangeSize), and in each
  // game when several are summed (Results::games).
  std::vector<std::int32_t> pointsByRange;
  std::vector<std::int32_t> scoreByGame;
  // Points won in each theme and each round of a question pack
  // (Results::themes, Results::rounds), as many as there are.
  std::vector<std::int32_t> pointsByTheme;
  std::vector<std::int32_t> pointsByRound;
};

// A press or verdict as the report lists them, in record order.
struct ResultEvent {
  int game = 0;  // 0-based index into Results::games
  std::uint64_t q = 0;
  enum class Kind { Press, Verdict } kind = Kind::Press;
  std::string team;
  std::string source = "box";  // presses: the source's key
  std::uint32_t t = 0;         // presses
  std::uint32_t event = 0;     // presses
  bool falseStart = false;     // presses
  std::optional<std::int64_t> reaction;
  Verdict verdict = Verdict::Cancel;  // verdicts
  std::int32_t points = 0;            // verdicts: the score change they made
  bool undone = false;                // verdicts taken back by undo
};

// A point of a team's score over the game: after question q.
struct ScorePoint {
  std::uint64_t q = 0;
  std::int32_t score = 0;
};

struct Results {
  struct Game {
    std::string title;   // the record's file name, say ("game-record.jsonl")
    std::string folder;  // the name of the folder it is in ("Клуб-А"); may be empty
    // The local time its first session line started, as written there
    // ("2026-12-20T19:05:12+03:00"); empty in a record that has none.
    std::string started;
    // What every report calls the game: the folder and the start
    // ("Клуб-А/2026-12-20 19:05"), the title in place of a start the record
    // lacks ("Клуб-А/game-record.jsonl"); sumResults adds " (2)", " (3)"...
    // to a name an earlier game has.
    std::string name;
    std::string format = "brainzion";  // GameFormat::key
    std::uint64_t questions = 0;
  };
  std::vector<Game> games;
  int rangeSize = 10;                 // questions per range of pointsByRange
  std::vector<TeamResult> standings;  // by place, then name
  std::vector<ResultEvent> events;
  // series[i] is standings[i]'s score after every question, from question 0
  // (the start) on; over several games the questions are counted on from one
  // game to the next and the scores add up.
  std::vector<std::vector<ScorePoint>> series;
  // The question pack's themes ("Первый раунд: Реки") and rounds the
  // record's question lines name, in the order they were first played;
  // empty without a pack. Summed games merge them by name.
  std::vector<std::string> themes;
  std::vector<std::string> rounds;
};

// The results of one game from its record. title and folder: see Results::Game.
// rangeSize (at least 1): questions per range.
Results computeResults(const std::vector<RecordLine>& lines, std::string title, int rangeSize = 10,
                       std::string folder = {});
// The questions range i of pointsByRange holds, first and last, counted from
// 1: rangeSize of them, the last range only as far as the games went
// ("31–36" of 36 questions); a range past every question is first..first.
struct QuestionRange {
  std::uint64_t first = 1;
  std::uint64_t last = 1;
};
QuestionRange questionRange(const Results& results, std::size_t i);
// "2026-12-20 19:05" of a session's start ("2026-12-20T19:05:12+03:00");
// empty for anything else.
std::string startedMinute(const std::string& started);
// Several games summed per team name: scores, counts and reactions add up,
// scoreByGame holds each game's final score, places are recomputed, events
// keep their game. The series are the score over all games in turn (each
// game's questions counted on from the last).
Results sumResults(const std::vector<Results>& games);

}  // namespace buzz
