#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QWebSocket>
#include <cstdint>

#include "RateLimiter.h"

namespace buzzrelay {

// One WebSocket of the relay: a console's link, or a phone, board or remote
// (a peer) of a room. Holds the socket's state and counters; the server owns
// it and the socket.
//
// Nothing here ends the connection's life: a send or a close only changes
// its state, and the server erases a Gone one between events (Qt reports a
// socket's end from inside the call that ended it).
class RelayPeer {
 public:
  enum class Kind { Console, Peer };
  // As LanClient's: Open, Closing (the close is sent; nothing more is read or
  // sent; the connection ends when the peer answers, or is cut), Gone.
  enum class State { Open, Closing, Gone };

  // tcp: the connection under the WebSocket, for the close; may be null.
  // maxUnsentBytes: unsent bytes past which a peer that does not read is cut off.
  RelayPeer(std::uint64_t id, Kind kind, QWebSocket* socket, QTcpSocket* tcp, std::int64_t nowUs,
            qint64 maxUnsentBytes);

  std::uint64_t id() const { return id_; }
  Kind kind() const { return kind_; }
  QWebSocket* socket() const { return socket_; }
  QTcpSocket* tcp() const { return tcp_; }
  QHostAddress address() const { return address_; }
  State state() const { return state_; }
  bool open() const { return state_ == State::Open; }
  std::int64_t openedUs() const { return openedUs_; }
  std::int64_t closingSinceUs() const { return closingSinceUs_; }
  void markGone() { state_ = State::Gone; }

  QString room;                         // the room's code, empty while in none
  QString owner;                        // --nats: the replica that owns room, when another does
  bool held = false;                    // --nats: room's owner lapsed; waits for a new one
  bool opened = false;                  // --nats: the owner answered its open
  std::int64_t openSentUs = 0;          // --nats: when the open was sent
  QString lang = QStringLiteral("ru");  // the room's, for the relay's own words
  bool announced = false;               // Peer: the room's console was told it opened
  std::int64_t lastHeardUs = 0;         // Console: its last frame or pong
  std::int64_t lastPingUs = 0;          // Console: the relay's last ping
  buzznet::RateLimiter frames;

  // Sends one text frame while Open; false when it was not sent. A peer that
  // left more than maxUnsentBytes unread is Gone instead.
  bool sendText(const QString& text);
  // Sends the error frame {"type":"error",...}, then the close with closeCode
  // and code as its reason; the peer is Closing.
  void fail(const QString& code, const QString& text, int closeCode, std::int64_t nowUs);
  // The close alone.
  void closeWith(int closeCode, const QString& reason, std::int64_t nowUs);
  // Ends the connection at once, dropping what was not sent.
  void abort();

 private:
  std::uint64_t id_;
  Kind kind_;
  qint64 maxUnsent_;
  QPointer<QWebSocket> socket_;
  QPointer<QTcpSocket> tcp_;
  QHostAddress address_;
  State state_ = State::Open;
  std::int64_t openedUs_ = 0;
  std::int64_t closingSinceUs_ = 0;
};

}  // namespace buzzrelay
