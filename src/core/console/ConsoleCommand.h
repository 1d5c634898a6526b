#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/GameFact.h"
#include "engine/Verdict.h"
#include "pack/QuestionList.h"
#include "pack/QuestionPack.h"

namespace buzz {

// What a screen asks of the console (Console::command): each names what it
// answers, so one that comes twice or too late is refused and changes nothing.
namespace cmd {

// The start button ("Старт", "Вопрос", "Время!" in "Своя Игра"). expect: the
// phase the screen saw when it was pressed; none: whatever phase it is.
struct StartQuestion {
  std::optional<Phase> expect;
};
// The restart button "Время!" of "Брейн-Ринг" and "Мультибрейн".
struct CallTime {
  std::optional<Phase> expect;
};
// "Сбросить".
struct ResetQuestion {
  std::optional<Phase> expect;
};
// The answer to verdict request requestId (fact::VerdictRequested::id).
struct GiveVerdict {
  std::uint64_t requestId = 0;
  Verdict verdict = Verdict::Cancel;
};
// The OK of false-start box requestId (fact::FalseStartOpened::id).
struct DismissFalseStart {
  std::uint64_t requestId = 0;
};
// The question-value box's item at position (0-based).
struct ChooseValue {
  int position = 0;
};
// The x2 / "блиц" checkbox set to checked.
struct ToggleDouble {
  bool checked = false;
};
// "Отменить" and "Вернуть".
struct Undo {};
struct Redo {};

// "Пакет вопросов…": the pack read from the file at path (UTF-8), exactly
// one of `pack` ("Своя Игра") and `list` (the other formats). Opening the
// file the console remembers (Console::packToResume) goes on where the game
// stood; any other starts at its first round or before its first question.
struct OpenPack {
  std::shared_ptr<const pack::QuestionPack> pack;
  std::shared_ptr<const pack::QuestionList> list;
  std::string path;
};
// A cell of the grid the screen showed: `round` is the round it saw, so a
// click on a grid that has since changed rounds is stale.
struct PickCell {
  int round = 0;
  int theme = 0;
  int question = 0;
};
// The next or previous round: from the round the screen showed to `to`.
struct ChangeRound {
  int from = 0;
  int to = 0;
};
// "Вопрос" of a list: the question after `from`, the place the screen showed
// (PackView::listPosition; -1 before the first).
struct NextQuestion {
  int from = -1;
};
// The hall sees the text of the list's question at `position`.
struct RevealQuestion {
  int position = 0;
};
// The answer and comment of the question on play to the hall's screen (or back off it).
struct AnswerToHall {
  bool shown = true;
};
// The stake the quiz master entered for the question on play (a stake
// question, the final round): its cost from now on, in the pack's points.
struct EnterStake {
  std::int32_t points = 0;
};
// The team (row 0..7) a secret or stake question goes to: only it may answer.
struct GiveQuestion {
  int row = -1;
};

}  // namespace cmd

using ConsoleCommand =
    std::variant<cmd::StartQuestion, cmd::CallTime, cmd::ResetQuestion, cmd::GiveVerdict,
                 cmd::DismissFalseStart, cmd::ChooseValue, cmd::ToggleDouble, cmd::Undo, cmd::Redo,
                 cmd::OpenPack, cmd::PickCell, cmd::ChangeRound, cmd::NextQuestion,
                 cmd::RevealQuestion, cmd::AnswerToHall, cmd::EnterStake, cmd::GiveQuestion>;

}  // namespace buzz
