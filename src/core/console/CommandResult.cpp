/*
 * Maps each refusal code to a fixed Russian phrase through one switch, with no state and no
 * allocation.
 */
#include "console/CommandResult.h"

namespace buzz {

// The view points into a string literal, so it stays valid for the whole run; a phrase built in a
// local string would dangle.
std::string_view refusalWords(Refusal refusal) {
  // There is no default label, so a compiler that checks enum switches can point out a newly added
  // reason left without words.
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
    // With box 5 the last one asked, an answer to box 4 gets this, while id 0 never does.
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
    case Refusal::NoPack:
      return "пакет вопросов не открыт";
    case Refusal::WrongPack:
      return "этот пакет не для этой игры";
    case Refusal::QuestionRunning:
      return "сначала закончите вопрос";
    case Refusal::NoSuchRound:
      return "нет такого раунда";
    case Refusal::NoSuchCell:
      return "нет такого вопроса";
    case Refusal::CellPlayed:
      return "этот вопрос уже сыгран";
    case Refusal::EndOfList:
      return "вопросы кончились";
    case Refusal::NoQuestion:
      return "вопрос не выбран";
    case Refusal::NoStake:
      return "такой ставки нет";
    case Refusal::NoSuchTeam:
      return "нет такой команды";
  }
  // Reached only by a value outside the cases, such as a cast integer; without it the function
  // would run off its end, which is undefined.
  return "";
}

}  // namespace buzz
