#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace buzznet {

// What a connection was opened for. On the LAN the upgrade's path says it:
// "/ws" serves phones, boards and remotes alike (Any); a transport that
// carries only one kind says which, and the server lets it become nothing
// else.
enum class PeerPurpose { Any, Phone, Board, Remote };

// Where a connection comes from, fixed for its life. Never holds a token or
// a code.
struct PeerOrigin {
  // The key failed joins are counted by: every connection of one device (on
  // the LAN, one IP address) has the same one. "192.168.1.23"
  QString address;
  // For status lines: tells this connection apart. "192.168.1.23:51022"
  QString label;
  PeerPurpose purpose = PeerPurpose::Any;
  // Which transport carried it: "lan", ... for the console to mark what came
  // from where. ASCII, short.
  QString transport;
};

// One peer of the server's protocol (doc/lan-protocol.md) on whatever
// carries its text frames: a WebSocket on the LAN (LanPeer), a virtual
// connection inside another link, or memory in the tests. The protocol code
// talks to this and nothing under it: no socket, no TCP address, no Qt
// WebSocket class.
//
// Its owner (the server) sets the handlers once; the transport reports
// through them. A transport may report `gone` at any time, also from inside
// send(), close() or abort(), and never more than once; the owner must not
// destroy the connection from inside a handler. What a transport reports
// before the handlers are set waits for them. After `gone` the connection
// delivers nothing more and sends nothing.
//
// Destroying a connection ends it without a handler being called: at once,
// unless close() was called before, in which case the transport finishes the
// close on its own (the peer's answer, or a time limit of its own).
// Runs on the UI thread.
class PeerConnection {
 public:
  // A frame the transport took in but cannot hand over as text.
  enum class BadFrame {
    Binary,    // a binary message
    TooLarge,  // over the protocol's limit; bytes: the size its header claimed
  };
  struct Handlers {
    std::function<void(const QString& text)> text;              // one whole text frame
    std::function<void(BadFrame kind, qint64 bytes)> badFrame;  // bytes: the frame's size
    std::function<void()> gone;                                 // the connection ended
  };

  explicit PeerConnection(PeerOrigin origin) : origin_(std::move(origin)) {}
  virtual ~PeerConnection() = default;
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  const PeerOrigin& origin() const { return origin_; }
  bool ended() const { return ended_; }

  // Sets where reports go and hands over what waited for them.
  void setHandlers(Handlers handlers);

  // Sends one text frame (UTF-8 on the wire), behind those sent before.
  // Nothing after close() or gone. A peer that stopped reading may be
  // reported gone from inside this call.
  virtual void send(const QString& text) = 0;
  // A close behind what was sent, with the code (RFC 6455's numbers) and the
  // reason (at most 123 bytes of UTF-8). The peer's frames after it are no
  // longer delivered; `gone` comes when the peer answered it or the transport
  // gave up. A second close does nothing.
  virtual void close(int code, const QString& reason) = 0;
  // Ends the connection at once, dropping what was not sent.
  virtual void abort() = 0;

 protected:
  // For implementations: report a frame, a bad frame, the end (once).
  void received(const QString& text);
  void refused(BadFrame kind, qint64 bytes);
  void end();
  // The handlers were just set (and what waited was handed over): a chance to
  // report what the transport knew before.
  virtual void handlersSet() {}

 private:
  PeerOrigin origin_;
  Handlers handlers_;
  bool ended_ = false;
  bool goneTold_ = false;
  QStringList waiting_;  // frames that came before the handlers
};

}  // namespace buzznet
