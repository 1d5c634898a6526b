#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>
#include <cstdint>
#include <map>

#include "PressSink.h"
#include "RateLimiter.h"

namespace buzznet {

// One WebSocket of the LAN server and what the server knows of it: a phone
// bound to one row once it joined, or a board, or neither yet. Owns nothing
// but its counters; the server owns the socket.
class LanClient {
 public:
  enum class Role { New, Phone, Board };
  // Unsent bytes past which a peer that does not read is cut off.
  static constexpr qint64 kMaxUnsentBytes = 1 << 20;

  LanClient(PhoneId id, QWebSocket* socket, std::int64_t nowUs);

  PhoneId id() const { return id_; }
  QWebSocket* socket() const { return socket_; }
  QHostAddress peer() const { return peer_; }
  // "192.168.1.23:51022 (Совы)": for status lines; never holds a token.
  QString describe() const;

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

  // Sends one JSON object as a text frame.
  void send(const QJsonObject& message);
  // Sends an error, then closes with code (0: stays open).
  void fail(const QString& code, const QString& text, int closeCode = 0);

 private:
  PhoneId id_;
  QPointer<QWebSocket> socket_;
  QHostAddress peer_;
  quint16 peerPort_ = 0;
};

}  // namespace buzznet
