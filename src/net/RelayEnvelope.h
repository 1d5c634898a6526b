#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "PeerConnection.h"

namespace buzznet {

// One frame the relay sent on the console's link (doc/relay-protocol.md),
// read without trust: a relay is a server somewhere on the internet, and
// whatever it says is bounded and checked here before the console acts on it.
struct RelayMessage {
  enum class Kind {
    Room,       // the room is open: room, secret, graceMs
    Reclaimed,  // the room is this link's again: room
    Open,       // a peer joined the room: peer, purpose, from
    Text,       // one text frame of a peer: peer, text
    Closed,     // a peer left: peer, why
    Error,      // the relay refuses something (its close follows): code, text
    Refused     // not a frame of the protocol: why
  };
  Kind kind = Kind::Refused;
  QString room;                            // Room, Reclaimed: 4..64 lowercase letters and digits
  QByteArray secret;                       // Room: 16..256 ASCII letters, digits, '-' and '_'
  std::int64_t graceMs = 0;                // Room: 0..86 400 000
  std::uint64_t peer = 0;                  // Open, Text, Closed: 1..2^53
  PeerPurpose purpose = PeerPurpose::Any;  // Open, from its path
  QString from;  // Open: 1..64 of [A-Za-z0-9._:-], the same for one device
  QString text;  // Text: as sent, its size not checked here
  QString code;  // Error: 1..64 of [a-z0-9-]
  QString why;   // Closed: at most 123 bytes; Error: its text, at most 512
                 // characters; Refused: what was wrong, for the log
};

// The console's side of the relay's protocol: the relay's frames read, and
// the console's frames written. Qt Core only, so the fuzzer drives the very
// code the console runs; never throws.
class RelayEnvelope {
 public:
  // A relay frame as a whole, in UTF-16 code units: a peer's frame of 1 KiB
  // fits many times over with its escapes.
  static constexpr int kMaxFrameChars = 16 * 1024;
  // The most a frame for one peer may hold (UTF-16 code units), as the relay
  // takes it.
  static constexpr int kMaxPeerText = 65536;

  static RelayMessage read(const QString& frame);

  static QString create(const QString& language);
  static QString reclaim(const QString& room, const QByteArray& secret);
  static QString send(std::uint64_t peer, const QString& text);
  static QString close(std::uint64_t peer, int code, const QString& reason);
  static QString end();
};

}  // namespace buzznet
