#pragma once

#include <functional>
#include <memory>

#include "PeerConnection.h"

namespace buzznet {

// Where the server's connections come from: the LAN's port (LanListener), a
// link that carries many peers (each one a connection of its own), or memory
// in the tests. Each new connection is handed out once, to the receiver set
// last; the receiver owns it from then on. With no receiver, a new
// connection is destroyed (which ends it). Runs on the UI thread.
class PeerListener {
 public:
  using Incoming = std::function<void(std::unique_ptr<PeerConnection> connection)>;

  virtual ~PeerListener() = default;

  // Where new connections go; empty: nowhere.
  void setIncoming(Incoming incoming) { incoming_ = std::move(incoming); }

 protected:
  // For implementations: a new connection, already able to send.
  void handOut(std::unique_ptr<PeerConnection> connection) {
    if (incoming_) incoming_(std::move(connection));
  }

 private:
  Incoming incoming_;
};

}  // namespace buzznet
