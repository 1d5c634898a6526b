#pragma once

#include <QString>

namespace buzzrelay {

// The relay's own words to a phone, in the room's language ("ru" or "en"),
// for the errors it sends itself; the game's words are the console's.
class RelayWords {
 public:
  // code: an error code of doc/relay-protocol.md ("console-away",
  // "room-gone", "bad-room", ...); an unknown one gives the code itself.
  static QString text(const QString& code, const QString& lang);
};

}  // namespace buzzrelay
