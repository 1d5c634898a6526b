#pragma once

#include <QString>
#include <cstdint>

namespace buzznet {

// What a connection is to the server: nothing yet, a phone bound to a row, a
// board, or the quiz master's remote.
enum class ClientRole { New, Phone, Board, Host };

// The remote's answer to a verdict, as the console's box offers it.
enum class VerdictChoice { Yes, No, Cancel };

// One text frame from a phone or a board, read without trust: the checks of
// doc/lan-protocol.md ("Frames") that every frame passes before the server
// acts on it. Qt Core only, so the fuzzers drive the very code the server runs.
struct ClientMessage {
  enum class Kind {
    Join,
    Resume,
    Board,
    Seen,
    Press,
    Pong,
    Host,           // the remote asks in
    Verdict,        // the remote's answer to verdict number `frame`
    Dismiss,        // the remote's OK to false start number `frame`
    StartQuestion,  // the remote's start button
    CallTime,       // the remote's "Время!"
    ResetQuestion,  // the remote's "Сбросить"
    Refused
  };
  Kind kind = Kind::Refused;
  QString code;            // Join, Host: the code as sent (not checked here)
  int row = 0;             // Join: an integer, not yet checked against the teams
  QString token;           // Resume: as sent (not checked here)
  std::int64_t frame = 0;  // Seen: 0..9e15; Verdict, Dismiss: the box's number, 0..9e15
  VerdictChoice choice = VerdictChoice::Cancel;  // Verdict
  std::uint32_t number = 0;                      // Press: seq, 1..2^31-1; Pong: id
  double phoneMs = 0;                            // Press, Pong: pt, finite, 0 <= pt < 1e12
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
  // The refusal of a frame of bytes over kMaxFrameBytes (bad-frame, 1009),
  // whoever measured it.
  static ClientMessage tooLarge(qint64 bytes);
};

}  // namespace buzznet
