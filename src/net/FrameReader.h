#pragma once

#include <QString>
#include <cstdint>

namespace buzznet {

// What a connection is to the server: nothing yet, a phone bound to a row, or a board.
enum class ClientRole { New, Phone, Board };

// One text frame from a phone or a board, read without trust: the checks of
// doc/lan-protocol.md ("Frames") that every frame passes before the server
// acts on it. Qt Core only, so the fuzzers drive the very code the server runs.
struct ClientMessage {
  enum class Kind { Join, Resume, Board, Seen, Press, Pong, Refused };
  Kind kind = Kind::Refused;
  QString code;              // Join: the join code as sent (not checked here)
  int row = 0;               // Join: an integer, not yet checked against the teams
  QString token;             // Resume: as sent (not checked here)
  std::int64_t frame = 0;    // Seen: 0..9e15
  std::uint32_t number = 0;  // Press: seq, 1..2^31-1; Pong: id
  double phoneMs = 0;        // Press, Pong: pt, finite, 0 <= pt < 1e12
  // Refused: the error's code and text for the client, and the close code
  // (0: the connection stays open).
  QString error;
  QString text;
  int closeCode = 0;
};

class FrameReader {
 public:
  // A client frame is at most this many bytes of UTF-8.
  static constexpr int kMaxFrameBytes = 1024;

  // Reads one text frame from a client in role. Never throws; anything it
  // does not accept comes back Refused with the words to send.
  static ClientMessage read(const QString& text, ClientRole role);
};

}  // namespace buzznet
