/*
 * Wires a LanServer to a console: settles who owns the phones, gives the server a clock, and sets
 * the desk through which it works the console.
 */
#include "LanAttachment.h"

#include "ConsoleDesk.h"
#include "console/Console.h"
#include "link/TickUnwrap.h"
#include "platform/MillisClock.h"

namespace buzznet {

LanAttachment attachLan(buzz::Console& console, std::unique_ptr<PhoneButtons> phones,
                        std::ostream& out, LanAttachOptions options) {
  LanAttachment lan;
  if (options.phonesPlay) {
    // The console owns the phones from here on; lan.phones only points at them.
    lan.phones = static_cast<PhoneButtons*>(console.addSource(std::move(phones)));
  } else {
    lan.detached = std::move(phones);
    lan.phones = lan.detached.get();
  }
  LanServer::Clock clock = std::move(options.clock);
  if (!clock) {
    buzz::MillisClock& consoleClock = console.clock();
    // Ticks of 0.1 ms times 100 are microseconds: 25 ticks give 2500. unwrap keeps its state
    // between calls, hence mutable.
    clock = [&consoleClock, unwrap = buzz::TickUnwrap()]() mutable {
      return unwrap(consoleClock.nowTicks()) * 100;
    };
  }
  lan.server = std::make_unique<LanServer>(console.facts(), *lan.phones, out, std::move(clock),
                                           options.parent);
  lan.desk = std::make_unique<ConsoleDesk>(console);
  lan.server->setDesk(lan.desk.get());
  return lan;
}

}  // namespace buzznet
