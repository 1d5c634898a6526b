#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "console/Console.h"
#include "engine/GameFormat.h"
#include "support/FakeBytePort.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"

namespace buzz::testing {

// A "Брейн-Ринг" console on COM1 over a real link to a fake box that answers
// stop and restart, for tests that need the box's own stamps and its clock.
// The time command's answer, in box ticks, is the test's. Not started: the
// test adds its sources and teams first.
struct BoxLinkedConsole {
  explicit BoxLinkedConsole(std::function<std::uint32_t()> boxTicks)
      : console(settings(), ConsolePorts{clock, random, sounds, beeper, &opener, files, out}) {
    dev->onWrite = [this, boxTicks = std::move(boxTicks)](std::uint8_t c) {
      if (c == 's') dev->send(ev(MCR_EV_STOP, 0, 0));
      if (c == 'r') dev->send(ev(MCR_EV_RESTART, 0, 0));
      // Read as the command comes in; the reply is on the wire for 2 ms.
      if (c == 't') dev->sendAt(clock.now + 2, ev(MCR_EV_TIME, 0, boxTicks()));
    };
  }

  static ConsoleSettings settings() {
    ConsoleSettings s;
    s.format = &FormatCatalog::builtIn(GameType::BrainRing);
    s.portName = "COM1";
    s.logPath = "scores.log";
    return s;
  }

  FakeClock clock;
  std::shared_ptr<FakeDevice> dev = std::make_shared<FakeDevice>(clock);
  FakeOpener opener{clock, dev};
  ScriptedRandom random;
  FakeSounds sounds;
  FakeBeeper beeper;
  MemoryFileSystem files;
  std::ostringstream out;
  FakePage page;
  FakeTimers timers{&clock};
  Console console;
};

}  // namespace buzz::testing
