#pragma once

#include <string>

#include "engine/EngineState.h"
#include "engine/GameFormat.h"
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
  // and the format's count of active rows. The format must outlive the context.
  void fixGame(const GameFormat& f, std::string port) {
    format_ = &f;
    portName = std::move(port);
    keyboardMode = isKeyboardPort(portName);
    teams.setTeamCount(f.teamCount);
  }
  const GameFormat& format() const { return *format_; }

  std::string portName = "CON";  // "COM1", "COM2", "CON" or a device path
  bool keyboardMode = true;
  TeamTable teams;
  EngineState engine;

 private:
  const GameFormat* format_ = &FormatCatalog::builtIn(GameType::Brainzion);
};

}  // namespace buzz
