#include "ConsoleDesk.h"

#include <string_view>

#include "console/Console.h"
#include "engine/GameFormat.h"
#include "log/ScoreLogError.h"

namespace buzznet {

HostDesk::StartWord ConsoleDesk::startWord() const {
  // The format's own word for its start button; none: the page's "Вопрос".
  const std::string_view word = console_.format().words.start;
  if (word == "Старт") return StartWord::Start;
  if (word == "Время!") return StartWord::Time;
  return StartWord::Question;
}

bool ConsoleDesk::hasCallTime() const {
  return console_.format().callsTime;
}

namespace {

// The console's page shows a score log error in its box; a remote's command
// has no page to throw to, so the error comes back as words.
template <typename Command>
std::string failureOf(Command command) {
  try {
    command();
  } catch (const buzz::ScoreLogError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

std::string ConsoleDesk::startQuestion() {
  return failureOf([this] { console_.startQuestion(); });
}

std::string ConsoleDesk::callTime() {
  return failureOf([this] { console_.callTime(); });
}

std::string ConsoleDesk::resetQuestion() {
  return failureOf([this] { console_.resetQuestion(); });
}

bool ConsoleDesk::giveVerdict(buzz::Verdict verdict) {
  return console_.giveVerdict(verdict);
}

bool ConsoleDesk::dismissFalseStart() {
  return console_.dismissFalseStart();
}

}  // namespace buzznet
