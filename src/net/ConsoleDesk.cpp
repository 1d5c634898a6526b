#include "ConsoleDesk.h"

#include "console/Console.h"
#include "log/ScoreLogError.h"

namespace buzznet {

HostDesk::StartWord ConsoleDesk::startWord() const {
  switch (console_.gameType()) {
    case buzz::GameType::Brainzion:
      return StartWord::Start;
    case buzz::GameType::OwnGame:
      return StartWord::Time;
    case buzz::GameType::BrainRing:
    case buzz::GameType::MultiBrain:
      break;
  }
  return StartWord::Question;
}

bool ConsoleDesk::hasCallTime() const {
  return console_.gameType() == buzz::GameType::BrainRing ||
         console_.gameType() == buzz::GameType::MultiBrain;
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

bool ConsoleDesk::giveVerdict(buzz::Verdict verdict) {
  return console_.giveVerdict(verdict);
}

}  // namespace buzznet
