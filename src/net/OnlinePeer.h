#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

#include "PeerConnection.h"

namespace buzznet {

class RelayListener;

// A phone, board or remote that reached the console through the relay: a
// virtual connection inside the console's one link (RelayListener), named by
// the relay's number for it. Its origin is the relay's label for the device
// (address and label), its purpose the relay's, transport "online".
//
// What it sends goes into the link as the relay's "send"; a close or an abort
// asks the relay to close the peer and ends the connection at once (the relay
// finishes the close with the peer). A frame of the peer over
// FrameReader::kMaxFrameBytes of UTF-8 is reported TooLarge, as on the LAN.
// It is gone when the relay says the peer left, when the link drops, or when
// the listener stops. Runs on the UI thread.
class OnlinePeer : public PeerConnection {
 public:
  static constexpr const char* kTransport = "online";

  // link: the listener whose link carries it (it may go first: then nothing
  // is sent). linkSerial: which of the listener's links.
  OnlinePeer(RelayListener& link, std::uint64_t linkSerial, std::uint64_t peer, PeerOrigin origin);
  // Destroyed before it ended, it asks the relay to close the peer.
  ~OnlinePeer() override;

  std::uint64_t peer() const { return peer_; }
  std::uint64_t linkSerial() const { return serial_; }

  void send(const QString& text) override;
  void close(int code, const QString& reason) override;
  void abort() override;

  // For the listener: one frame of the peer; the peer or its link is gone.
  void deliver(const QString& text);
  void left();

 private:
  void closePeer(int code, const QString& reason);

  QPointer<RelayListener> link_;
  std::uint64_t serial_;
  std::uint64_t peer_;
  bool closed_ = false;
};

}  // namespace buzznet
