#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <iosfwd>
#include <map>

#include "PeerListener.h"
#include "RelayEnvelope.h"

class QTimer;
class QWebSocket;

namespace buzznet {

class OnlinePeer;

struct RelayOptions {
  // The relay's address as the quiz master gives it: "wss://relay.example.org",
  // "https://relay.example.org:8443" (the same), or ws:// / http:// to a
  // loopback address only. The link goes to its "/console".
  QUrl url;
  // Certificates trusted besides the system's (a test's own CA); TLS is
  // always verified, host name included.
  QList<QSslCertificate> caCertificates;
  // The room's language for the relay's own words: "ru" or "en".
  QString language = QStringLiteral("ru");
  // Reconnection: the first wait after a drop, doubled up to the most.
  int firstRetryMs = 500;
  int maxRetryMs = 30'000;
  // A link silent this long (no frame, no pong to the console's pings) is
  // taken for dropped. Pings go every third of it.
  int silentMs = 15'000;
  // Peers at once; the relay's "open" past it is closed at once.
  int maxPeers = 512;
};

// The console's way online: a PeerListener whose connections come from the
// relay (doc/relay-protocol.md) over one WebSocket the console dials out,
// each phone, board or remote of the console's room an OnlinePeer.
//
// It opens the room and keeps its secret in memory only (never in a log,
// a status line or on screen). When the link drops, every peer of it is
// gone, and it dials again with a growing wait; back within the relay's
// grace period it takes the room back with the secret, so the code phones
// hold stays good (the relay announces them again and each resumes with its
// token). A room the relay no longer knows is opened anew, with a new code.
//
// Everything the relay sends is hostile: frames are bounded at the socket
// and checked by RelayEnvelope; a frame that breaks the protocol drops the
// link (and a dial follows, after the wait). Status lines go to the signal
// and to out. Runs on the UI thread.
class RelayListener : public QObject, public PeerListener {
  Q_OBJECT
 public:
  enum class State {
    Off,         // not started, or stopped
    Connecting,  // dialing, or waiting for the room
    Online,      // the room is open on this link
    Waiting,     // the link dropped; dialing again after a wait
    Refused,     // the relay gave the room to another console: no more dials
  };

  // out is not owned and must outlive the listener.
  explicit RelayListener(std::ostream& out, QObject* parent = nullptr);
  ~RelayListener() override;

  // Whether url may be dialed (wss, or ws to loopback); why not in why.
  static bool acceptable(const QUrl& url, QString* why = nullptr);

  // Dials; false with the reason in error when the address is not one to dial.
  bool start(const RelayOptions& options, QString* error = nullptr);
  // Ends the room on the relay, closes the link, and every peer is gone. The
  // secret is forgotten.
  void stop();
  State state() const { return state_; }
  bool started() const { return state_ != State::Off; }
  const RelayOptions& options() const { return options_; }

  // The room's code for phones; empty before the first room.
  const QString& roomCode() const { return room_; }
  // "relay.example.org" or "relay.example.org:8443": the relay as phones name it.
  QString relayAddress() const;
  // The address a phone opens: the relay's player page for this room; empty
  // before the first room.
  QUrl phoneUrl() const;
  QUrl boardUrl() const;
  QUrl remoteUrl() const;
  int peerCount() const { return static_cast<int>(peers_.size()); }

  // For OnlinePeer: its frame and its close into the link; false when its
  // link is gone or the frame is more than the relay takes.
  bool sendFor(const OnlinePeer& peer, const QString& text);
  void closeFor(const OnlinePeer& peer, int code, const QString& reason);
  void forget(const OnlinePeer& peer);

 signals:
  void statusLine(const QString& line);
  // The state, the room or the count of peers changed.
  void changed();

 private:
  void dial();
  void onConnected();
  void onFrame(const QString& frame);
  void onDropped();
  void onError(const RelayMessage& m);
  void opened(const RelayMessage& m);
  // Drops the link for a broken frame; a dial follows.
  void broken(const QString& why);
  void endPeers();
  void retryLater();
  void checkAlive();
  void status(const QString& line);
  QUrl pageUrl(const QString& path) const;

  std::ostream& out_;
  RelayOptions options_;
  State state_ = State::Off;
  QWebSocket* socket_ = nullptr;
  std::uint64_t serial_ = 0;  // the link's number; a peer of an older one is gone
  bool inRoom_ = false;       // this link holds the room
  QString room_;
  QByteArray secret_;
  std::int64_t graceMs_ = 0;
  QElapsedTimer away_;   // since the last link with the room dropped
  QElapsedTimer heard_;  // since the link's last frame or pong
  int retryMs_ = 0;
  QTimer* retry_ = nullptr;
  QTimer* alive_ = nullptr;
  std::map<std::uint64_t, OnlinePeer*> peers_;  // this link's, owned by the server
};

}  // namespace buzznet
