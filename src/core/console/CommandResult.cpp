#include "console/CommandResult.h"

namespace buzz {

std::string_view refusalWords(Refusal refusal) {
  switch (refusal) {
    case Refusal::None:
      return "";
    case Refusal::NotStarted:
      return "игра ещё не начата";
    case Refusal::VerdictPending:
      return "сначала дайте вердикт";
    case Refusal::FalseStartOpen:
      return "сначала закройте фальстарт";
    case Refusal::WrongPhase:
      return "вопрос уже в другой фазе";
    case Refusal::NoVerdict:
      return "вердикт не запрошен";
    case Refusal::NoFalseStart:
      return "фальстарта нет";
    case Refusal::Stale:
      return "поздно: уже отвечено";
    case Refusal::NoSuchValue:
      return "нет такого значения";
    case Refusal::NoCheckbox:
      return "в этой игре нет флажка";
    case Refusal::Unchanged:
      return "уже выбрано";
    case Refusal::NothingToUndo:
      return "нечего отменять";
    case Refusal::NothingToRedo:
      return "нечего вернуть";
  }
  return "";
}

}  // namespace buzz
