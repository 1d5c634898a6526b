#pragma once

#include <string>

#include "engine/EngineState.h"
#include "engine/GameType.h"
#include "link/PortNames.h"
#include "teams/TeamTable.h"

namespace buzz {

class Beeper;
class LogSink;

// The one application context: what the start-up fixes, the teams and the
// question engine's state. The console owns one for its whole life; tests
// build fresh ones. The log sink and the beeper are not owned and must
// outlive the context.
struct AppContext {
  AppContext(LogSink& log, Beeper& beeper) : teams(log, beeper) {}
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // Fixes the format and the port once at start-up: keyboard mode for "CON",
  // and two active rows for "Брейн-Ринг".
  void fixGame(GameType type, std::string port) {
    gameType = type;
    portName = std::move(port);
    keyboardMode = isKeyboardPort(portName);
    teams.setTeamCount(type == GameType::BrainRing ? 2 : TeamTable::kRows);
  }

  GameType gameType = GameType::Brainzion;
  std::string portName = "CON";  // "COM1", "COM2", "CON" or a device path
  bool keyboardMode = true;
  TeamTable teams;
  EngineState engine;
};

}  // namespace buzz
