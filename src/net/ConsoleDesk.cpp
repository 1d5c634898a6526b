#include "ConsoleDesk.h"

#include "console/Console.h"
#include "engine/GameFormat.h"
#include "log/ScoreLogError.h"

namespace buzznet {

std::string_view ConsoleDesk::startWord() const {
  // A format without a word of its own keeps the page's template text.
  const std::string_view word = console_.format().words.start;
  return word.empty() ? std::string_view("Вопрос") : word;
}

bool ConsoleDesk::hasCallTime() const {
  return console_.format().callsTime;
}

HostDesk::Outcome ConsoleDesk::command(const buzz::ConsoleCommand& command) {
  // The console's page shows a score log error in its box; a remote's command
  // has no page to throw to, so the error comes back as words.
  try {
    return {console_.command(command), {}};
  } catch (const buzz::ScoreLogError& e) {
    return {{}, e.what()};
  }
}

}  // namespace buzznet
