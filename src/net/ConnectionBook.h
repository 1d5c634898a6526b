#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>

#include "ClientSession.h"
#include "FrameReader.h"
#include "PeerConnection.h"
#include "RateLimiter.h"

namespace buzznet {

// The server's connections, whatever listener they came from: who is
// connected and as what, their frames read without trust and handed to the
// job they belong to, the deadlines, and the quiz master's status lines.
//
// - A new connection past maxConnections is told "full" and closed; any
//   other is greeted and kept (ClientSession), numbered from 1, never reused.
// - Each text frame passes the flood limit (40 a second), FrameReader and the
//   connection's purpose (one opened for phones becomes no board) before
//   `route` gets it; a frame that fails is refused with its error, and so is
//   one its transport could not take (binary: 1003, too large: 1009).
// - Gone connections are erased between events, never inside a send or a
//   loop over the connections: `left` is told of each first.
// - expire(): one that never said what it is within 60 s, a phone that
//   answered no ping for 10 s, and a close the peer did not answer in 2 s.
// - Status lines go to out ("LAN: ...") and to `line`, at most 20 in 5 s;
//   the lines skipped are counted in the next one. They never hold a token
//   or a code.
//
// Times are microseconds on the server's clock. Runs on the UI thread.
class ConnectionBook {
  // The words are the server's, in its translation context.
  Q_DECLARE_TR_FUNCTIONS(buzznet::LanServer)

 public:
  using Clients = std::map<PhoneId, std::unique_ptr<ClientSession>>;
  using Clock = std::function<std::int64_t()>;
  using Greet = std::function<void(ClientSession&)>;  // the first frames of a new connection
  using Route = std::function<void(ClientSession&, const ClientMessage&)>;
  using Left = std::function<void(ClientSession&)>;  // before a gone connection is erased
  using Line = std::function<void(const QString&)>;
  using Changed = std::function<void()>;  // who is connected changed

  struct Jobs {
    Greet greet;
    Route route;
    Left left;
    Line line;
    Changed changed;
  };

  // out and owner must outlive the book; owner runs its queued clean-ups.
  ConnectionBook(std::ostream& out, Clock clock, Jobs jobs, QObject& owner);

  void setMaxConnections(int n) { maxConnections_ = n; }

  // A new connection from any listener.
  void accept(std::unique_ptr<PeerConnection> peer);
  // The open connection id; null when it is closing, gone or unknown.
  ClientSession* client(PhoneId id);
  const Clients& clients() const { return clients_; }
  // Open connections in role.
  int count(ClientRole role) const;
  int size() const { return static_cast<int>(clients_.size()); }

  // A status line, within the limit.
  void status(const QString& line);
  // Tells c why it is refused (a status line, the error) and, with a close
  // code, closes it.
  void reject(ClientSession& c, const QString& code, const QString& text, int closeCode);
  // The deadlines at nowUs; then erases what is gone.
  void expire(std::int64_t nowUs);
  void reap();
  // Tells every connection the server stopped (error "stopped", close 1001)
  // and lets go of them all; `left` is told of none.
  void closeAll(const Left& before);

 private:
  void onText(ClientSession& c, const QString& text);
  void onBadFrame(ClientSession& c, PeerConnection::BadFrame kind, qint64 bytes);
  void onGone(PhoneId id);

  std::ostream& out_;
  Clock clock_;
  Jobs jobs_;
  QObject& owner_;
  Clients clients_;
  PhoneId nextId_ = 1;
  int maxConnections_ = 128;
  bool reapQueued_ = false;
  RateLimiter statusLines_{20, 5};
  std::uint64_t statusSkipped_ = 0;
};

}  // namespace buzznet
