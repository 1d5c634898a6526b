#pragma once

#include <QObject>
#include <iosfwd>
#include <memory>

#include "HostDesk.h"
#include "LanServer.h"
#include "PhoneButtons.h"

namespace buzz {
class Console;
}

namespace buzznet {

struct LanAttachOptions {
  // The server's clock; empty: the console's own (its 0.1 ms ticks, unwrapped,
  // as microseconds), the clock the phones' presses are stamped against. A
  // console on a fake clock passes a real one, for the server's time-outs.
  LanServer::Clock clock;
  // false: the phones' presses reach no engine (the console plays with its box alone).
  bool phonesPlay = true;
  QObject* parent = nullptr;
};

// The LAN server on a console, and what it needs there.
struct LanAttachment {
  PhoneButtons* phones = nullptr;          // among the console's sources, or in detached
  std::unique_ptr<PhoneButtons> detached;  // when the phones do not play
  std::unique_ptr<HostDesk> desk;          // the quiz master's remote's, on the console
  std::unique_ptr<LanServer> server;
};

// Builds the LAN server on console: phones becomes one of the console's button
// sources and the server's sink, the server follows the console's facts, and
// the quiz master's remote (/host) works the console's own buttons.
// The server does not listen yet (LanServer::start). console and out must
// outlive the attachment.
LanAttachment attachLan(buzz::Console& console, std::unique_ptr<PhoneButtons> phones,
                        std::ostream& out, LanAttachOptions options = {});

}  // namespace buzznet
