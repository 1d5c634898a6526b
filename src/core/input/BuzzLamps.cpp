/*
 * Turns phase changes and question starts into lightHandsetOf calls, each setting every lamp anew,
 * so no lit state is kept here.
 */
#include "input/BuzzLamps.h"

#include <optional>

#include "input/InputDeviceSource.h"

namespace buzz {

void BuzzLamps::onFact(const GameFact& fact, const GameSnapshot& now) {
  const auto* phase = std::get_if<fact::PhaseChanged>(&fact);
  if (phase == nullptr) {
    if (std::holds_alternative<fact::QuestionStarted>(fact)) source_.lightHandsetOf(std::nullopt);
    return;
  }
  // Stays empty for a row outside teams or button 0, putting all lamps out.
  std::optional<int> button;
  if (phase->phase == Phase::Answering && phase->row >= 0 &&
      phase->row < static_cast<int>(now.teams.size())) {
    const int b = now.teams[static_cast<std::size_t>(phase->row)].button;
    if (b > 0) button = b;
  }
  source_.lightHandsetOf(button);
}

}  // namespace buzz
