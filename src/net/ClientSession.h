#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

#include "FrameReader.h"
#include "PeerConnection.h"
#include "PressSink.h"
#include "RateLimiter.h"

namespace buzznet {

// One connection of the server and what the server knows of it: a phone
// bound to one row once it joined, or a board, or a remote, or neither yet.
// Owns its PeerConnection, whatever transport carries it.
//
// Nothing here ever ends the client's life: a send or a close only changes
// its state, and the server erases a Gone client between events, never inside
// a send or a loop over its clients (a transport may report the end from
// inside the call that ended it).
class ClientSession {
 public:
  using Role = ClientRole;
  // Open: frames are read and sent. Closing: the server said why it closes and
  // sent the close; the peer's frames are no longer read, and the connection
  // ends when the peer answers the close (or the server aborts it). Gone: the
  // connection ended, or the peer stopped reading; the server erases it.
  enum class State { Open, Closing, Gone };

  // peer is never null; nowUs on the server's clock.
  ClientSession(PhoneId id, std::unique_ptr<PeerConnection> peer, std::int64_t nowUs);

  PhoneId id() const { return id_; }
  PeerConnection& connection() const { return *peer_; }
  // The key its failed joins are counted by (PeerOrigin::address).
  const QString& address() const { return peer_->origin().address; }
  // "192.168.1.23:51022 (Совы)": for status lines; never holds a token.
  QString describe() const;

  State state() const { return state_; }
  bool open() const { return state_ == State::Open; }
  // When the close was sent (Closing), microseconds on the server's clock.
  std::int64_t closingSinceUs() const { return closingSinceUs_; }
  // The connection ended: nothing more is sent.
  void markGone() { state_ = State::Gone; }

  Role role = Role::New;
  int row = -1;      // Phone: the row it joined; it presses for no other
  QString token;     // Phone: the player it stands for
  QString teamName;  // Phone: for status lines
  std::int64_t connectedUs = 0;
  std::int64_t lastPongUs = 0;
  RateLimiter frames{40, 40};  // every frame: flooding closes the connection
  RateLimiter presses{3, 5};   // presses: over the limit they are dropped

  // The clock sync's pings.
  std::uint32_t nextPingId = 1;
  std::int64_t nextPingUs = 0;
  std::int64_t lastPingUs = 0;
  int burstLeft = 0;
  std::map<std::uint32_t, std::int64_t> pingsOut;  // id -> sent
  double lastRttMs = -1;

  QJsonObject lastPhase;  // the last phase message sent, to send only changes
  QJsonObject lastTeams;
  QJsonObject lastDesk;  // Host: the last desk message sent

  // Sends one JSON object as a text frame while Open. A peer the transport
  // gave up on (one that stopped reading) is Gone instead: it gets nothing more.
  void send(const QJsonObject& message);
  // Sends an error. With a close code, also the close frame with that code and
  // the error's code as its reason, and the client is Closing: the connection
  // stays open for reading until the peer answers the close, so the peer's
  // last frames never make the close a reset that loses the error.
  void fail(const QString& code, const QString& text, int closeCode, std::int64_t nowUs);
  // Ends the connection at once, dropping what was not sent.
  void abort();

 private:
  PhoneId id_;
  std::unique_ptr<PeerConnection> peer_;
  State state_ = State::Open;
  std::int64_t closingSinceUs_ = 0;
};

}  // namespace buzznet
