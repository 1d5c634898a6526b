#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace buzzrelay {

// One frame the console sends on its link, read without trust (whoever can
// reach the relay can open a room): doc/relay-protocol.md.
struct ConsoleMessage {
  enum class Kind { Create, Reclaim, Send, Close, End, Refused };
  Kind kind = Kind::Refused;
  QString lang;            // Create: "ru" or "en" (anything else: "ru")
  QString room;            // Reclaim: the code as sent (not checked here)
  QByteArray secret;       // Reclaim: as sent (not checked here)
  std::uint64_t peer = 0;  // Send, Close: 1..2^53
  QString text;            // Send: the frame for the peer, at most kMaxPeerText
  int closeCode = 0;       // Close: a code a server may send (1000..4999, see read)
  QString reason;          // Close: at most 123 bytes of UTF-8
  QString error;           // Refused: why, for the error frame
};

// The console link's frames both ways. Qt Core only, so the fuzzer drives
// the very code the relay runs; never throws.
class ConsoleEnvelope {
 public:
  // A frame for one peer, in UTF-16 code units: a board's hall fits many
  // times over.
  static constexpr int kMaxPeerText = 65536;
  // A console frame as a whole (the guard's limit on the link), in bytes.
  static constexpr qint64 kMaxFrameBytes = 256 * 1024;

  // inRoom: the link holds a room (else only create and reclaim are read).
  static ConsoleMessage read(const QString& frame, bool inRoom);

  // The relay's frames to the console.
  static QString room(const QString& code, const QByteArray& secret, std::int64_t graceMs,
                      int maxPeers);
  static QString reclaimed(const QString& code);
  static QString opened(std::uint64_t peer, const QString& path, const QString& from);
  static QString text(std::uint64_t peer, const QString& text);
  static QString closed(std::uint64_t peer, const QString& why);
  static QString error(const QString& code, const QString& text);
  // Close codes a console may ask for on a peer.
  static bool sendableCloseCode(int code);
};

}  // namespace buzzrelay
