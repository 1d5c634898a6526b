#include "OnlinePeer.h"

#include "FrameReader.h"
#include "RelayListener.h"

namespace buzznet {

namespace {
constexpr int kCloseGoingAway = 1001;
}

OnlinePeer::OnlinePeer(RelayListener& link, std::uint64_t linkSerial, std::uint64_t peer,
                       PeerOrigin origin)
    : PeerConnection(std::move(origin)), link_(&link), serial_(linkSerial), peer_(peer) {}

OnlinePeer::~OnlinePeer() {
  if (!ended() && !closed_) closePeer(kCloseGoingAway, QStringLiteral("gone"));
  if (link_ != nullptr) link_->forget(*this);
}

void OnlinePeer::send(const QString& text) {
  if (ended() || closed_ || link_ == nullptr) return;
  if (!link_->sendFor(*this, text)) {
    // Too large for the relay, or the link is gone: nothing more reaches it.
    closePeer(kCloseGoingAway, QStringLiteral("gone"));
    end();
  }
}

void OnlinePeer::close(int code, const QString& reason) {
  if (ended() || closed_) return;
  closePeer(code, reason);
  // The relay finishes the close with the peer and tells nothing more of it.
  end();
}

void OnlinePeer::abort() {
  if (ended()) return;
  if (!closed_) closePeer(kCloseGoingAway, QStringLiteral("gone"));
  end();
}

void OnlinePeer::deliver(const QString& text) {
  if (ended() || closed_) return;
  // Measured as the LAN's guard measures a frame: its UTF-8 bytes (the
  // envelope bounded the text already).
  const qint64 bytes = text.toUtf8().size();
  if (bytes > FrameReader::kMaxFrameBytes) {
    refused(BadFrame::TooLarge, bytes);
    return;
  }
  received(text);
}

void OnlinePeer::left() {
  end();
}

void OnlinePeer::closePeer(int code, const QString& reason) {
  closed_ = true;
  if (link_ != nullptr) link_->closeFor(*this, code, reason);
}

}  // namespace buzznet
