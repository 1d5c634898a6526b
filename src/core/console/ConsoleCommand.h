#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "engine/GameFact.h"
#include "engine/Verdict.h"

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

}  // namespace cmd

using ConsoleCommand =
    std::variant<cmd::StartQuestion, cmd::CallTime, cmd::ResetQuestion, cmd::GiveVerdict,
                 cmd::DismissFalseStart, cmd::ChooseValue, cmd::ToggleDouble, cmd::Undo, cmd::Redo>;

}  // namespace buzz
