#include "ConsoleDesk.h"

#include "console/Console.h"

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

void ConsoleDesk::startQuestion() {
  console_.startQuestion();
}

void ConsoleDesk::callTime() {
  console_.callTime();
}

bool ConsoleDesk::giveVerdict(buzz::Verdict verdict) {
  return console_.giveVerdict(verdict);
}

}  // namespace buzznet
