#pragma once

namespace buzz {

enum class ReportLanguage { Russian, English };

// Every word the reports print, in one table per language. UTF-8.
struct ReportWords {
  const char* title;        // the page's heading
  const char* standings;    // the standings table's heading
  const char* teamsTable;   // the per-team table's heading
  const char* scoreChart;   // the score-over-the-game chart's heading
  const char* spreadChart;  // the reaction-time spread's heading
  const char* place;
  const char* team;
  const char* score;
  const char* right;
  const char* wrong;
  const char* falseStarts;
  const char* firstPresses;
  const char* median;
  const char* best;
  const char* questions;      // "вопросы N–M" in the ranges' columns: the word before
  const char* oneQuestion;    // "вопрос N": a range of one question
  const char* questionCount;  // "(вопросов: 36)" after a game's name
  const char* game;
  const char* gameNamed;   // the games' heading: what a game's name is made of
  const char* gamesNamed;  // the same over several games
  const char* gamePoints;  // the standings CSV's column of one game's points: "<this> <name>"
  const char* total;
  const char* question;
  const char* row;  // CSV: what the row tells
  const char* press;
  const char* verdict;        // the CSV row of a verdict
  const char* verdictColumn;  // the CSV column of its word
  const char* source;
  const char* time;
  const char* reaction;
  const char* falseStart;
  const char* event;
  const char* points;
  const char* undone;
  const char* yes;
  const char* no;
  const char* cancel;
  // The built-in sources' words by their keys (SourceDescriptor::key); a
  // source none of them names is shown by its key (sourceWord).
  struct SourceWord {
    const char* key;
    const char* word;
  };
  SourceWord sourceWords[4];
  const char* ms;  // the unit after times
  const char* noData;
  char decimal;  // the language's decimal mark, on screen and in its spreadsheets
  // The headings of a question pack's points by round and by theme.
  const char* byRound;
  const char* byTheme;
};

const ReportWords& reportWords(ReportLanguage language);

}  // namespace buzz
