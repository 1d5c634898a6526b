#pragma once

// The question pack as the screens draw it: the round's grid ("Своя Игра")
// or the list's place, the question the hall is shown, and what only the
// quiz master's screens show (the answer, the comments, the sources). Plain
// data carried by fact::Pack and GameSnapshot::pack; texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/QuestionPack.h"

namespace buzz {

struct PackCell {
  std::int32_t price = 0;
  bool played = false;  // dark on every grid
  friend bool operator==(const PackCell&, const PackCell&) = default;
};

struct PackTheme {
  std::string name;
  std::vector<PackCell> cells;  // in the package's order
  friend bool operator==(const PackTheme&, const PackTheme&) = default;
};

// The question on play. The hall's screens show `content` (what the hall
// sees: pictures and texts placed on the screen) once `shown`; the rest is
// for the quiz master's screens.
struct PackQuestion {
  // "Своя Игра": the cell; -1 each for a list's question.
  int round = -1;
  int theme = -1;
  int question = -1;
  std::string themeName;
  std::int32_t price = 0;
  // A list's question: its number as the list counts (1-based); 0 in a grid.
  int number = 0;
  pack::Question::Kind kind = pack::Question::Kind::Simple;
  // What kind of question it is, in the console's words ("Кот в мешке",
  // "Вопрос со ставкой", "Вопрос без риска", or the package's own type
  // name); empty for a simple one. Shown on every screen.
  std::string mark;
  // The hall sees `content`: a grid's question as soon as it is picked, a
  // list's once the quiz master reveals it.
  bool shown = false;
  std::vector<pack::ContentItem> content;  // Placement::Screen and Background only
  // A list's picture, relative to the list's folder; empty for none.
  std::string picture;

  // --- The quiz master's screens only ---
  std::vector<std::string> spoken;  // texts the quiz master reads out (Placement::Replic)
  std::vector<std::string> rightAnswers;
  std::vector<std::string> wrongAnswers;
  std::string comment;      // may go to the hall with the answer
  std::string hostComment;  // never to the hall
  std::vector<std::string> authors;
  std::vector<std::string> sources;
  std::vector<pack::ContentItem> answerContent;
  // What the console's rules do not carry for this question, in words, so it
  // is never dropped without a word (a secret's price range, a sound).
  std::vector<std::string> notes;
  // The quiz master chose to show the answer and comment on the hall's screen.
  bool answerToHall = false;
  // The team the quiz master gave a secret or stake question to; -1: none yet.
  int receiver = -1;
  // The stake the quiz master entered for it, if any.
  std::optional<std::int32_t> stake;
  // The question was played to its end (a grid's): the hall's screen shows
  // the grid again, until the next cell is picked.
  bool over = false;
};

struct PackView {
  enum class Kind { None, Grid, List };
  Kind kind = Kind::None;
  std::string path;   // the file it was opened from
  std::string title;  // the package's or the list's own name; may be empty
  // Grid: the round shown.
  int round = 0;
  int roundCount = 0;
  std::string roundName;
  bool finalRound = false;
  std::vector<PackTheme> themes;
  // List: the 0-based place of the question on play (-1 before the first)
  // and how many there are.
  int listPosition = -1;
  int listCount = 0;
  std::optional<PackQuestion> question;
};

}  // namespace buzz
