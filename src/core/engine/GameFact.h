#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/PackView.h"
#include "engine/PressOrder.h"
#include "engine/Verdict.h"
#include "platform/Rgb.h"

namespace buzz {

// Where the current question stands, as the hall would put it in words.
enum class Phase {
  Idle,        // no question runs (also the pause after a "Своя Игра" time-out)
  Question,    // "Вопрос": announced and being read, or the auction's price falling
  TimeCalled,  // "Время!": the signal or the answer window
  FalseStart,  // "Фальстарт: <команда>": the false-start box is open
  Answering,   // "Отвечает: <команда>": the verdict box is open
};

// What a team's press was taken as.
enum class PressKind {
  Answer,      // an answer the quiz master judges
  FalseStart,  // pressed before the signal
  Purchase,    // "Брейнцион": bought the question at the price shown
};

// One team row as the hall sees it: names in UTF-8.
struct TeamLine {
  std::string name;  // empty: no team in this row
  std::int32_t button = 0;
  std::int32_t money = 0;
  std::int32_t score = 0;
  friend bool operator==(const TeamLine&, const TeamLine&) = default;
};

using TeamLines = std::array<TeamLine, 8>;

namespace fact {

// A new question: its press order starts empty.
struct QuestionStarted {};
// The question moved on. row is the team of FalseStart and Answering, else -1;
// blitzQuestion is the "Брейнцион" blitz question 1..3, 0 outside a blitz.
struct PhaseChanged {
  Phase phase = Phase::Idle;
  int row = -1;
  int blitzQuestion = 0;
};
// The one-second signal of a 60 or 20 second window.
struct Signal {
  int seconds = 60;
};
// The big clock now shows value (-1: blank) in colour.
struct Clock {
  int value = -1;
  Rgb colour;
};
// A team's press was judged: the verdict or false-start box opens next.
// reactionMs is the time the verdict box's caption shows, when it shows one.
struct PressJudged {
  int row = -1;
  PressKind kind = PressKind::Answer;
  std::optional<std::uint32_t> reactionMs;
  PressOrder presses;  // every press of this question so far
};
// More presses came that no judgement carries: late ones while a box is
// open, or ones no box follows (a team that may not answer).
struct PressesChanged {
  PressOrder presses;
};
// The engine is judging row's answer and waits for the quiz master's
// verdict, from whichever screen gives it first (Console::command). text
// and caption are exactly what the console's verdict box shows (UTF-8);
// choices are the words of "Да", "Нет" and "Отмена" in the console's language,
// "" for a choice not offered. id names this request: the number of this
// fact (GameSnapshot::sequence), which a verdict answering it quotes.
struct VerdictRequested {
  std::uint64_t id = 0;
  int row = -1;
  std::string caption;
  std::string text;
  std::array<std::string, 3> choices;  // indexed by Verdict
  friend bool operator==(const VerdictRequested&, const VerdictRequested&) = default;
};
// The quiz master's answer for row: verdict request id is over.
struct VerdictGiven {
  int row = -1;
  Verdict verdict = Verdict::Cancel;
  std::uint64_t id = 0;
};
// The false-start box opened for row: text and caption are exactly what the
// console's box shows (UTF-8). It waits for its OK from whichever screen
// gives it first (Console::command). id names this box: the number of this
// fact, which its OK quotes.
struct FalseStartOpened {
  int row = -1;
  std::string caption;
  std::string text;
  std::uint64_t id = 0;
  friend bool operator==(const FalseStartOpened&, const FalseStartOpened&) = default;
};
// The false-start box id of row was closed: the question goes on.
struct FalseStartDismissed {
  int row = -1;
  std::uint64_t id = 0;
};
// The teams' names, buttons, money or scores changed (or were replayed).
struct Teams {
  TeamLines rows;
  int teamCount = 8;
};
// Bit i set: row i may answer now; clear: greyed.
struct MayAnswer {
  std::uint8_t rows = 0;
};
// The question-value box: the stake, cost or speed selected, and the checkbox.
struct Stake {
  std::string value;  // the selected item's text, "" when none
  bool doubled = false;
};
// What "Отменить" and "Вернуть" can do now.
struct History {
  bool canUndo = false;
  bool canRedo = false;
};
// The question pack opened, moved (a round, a cell, the list's next
// question, the hall shown the text or the answer) or a cell went dark: the
// whole view as it stands now.
struct Pack {
  PackView view;
};

}  // namespace fact

using GameFact = std::variant<fact::QuestionStarted, fact::PhaseChanged, fact::Signal, fact::Clock,
                              fact::PressJudged, fact::PressesChanged, fact::VerdictRequested,
                              fact::VerdictGiven, fact::FalseStartOpened, fact::FalseStartDismissed,
                              fact::Teams, fact::MayAnswer, fact::Stake, fact::History, fact::Pack>;

}  // namespace buzz
