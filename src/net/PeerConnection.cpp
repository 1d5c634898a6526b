/*
 * Holds text frames until the owner sets handlers, then replays them in order, and reports the end
 * once even if it came first.
 */
#include "PeerConnection.h"

namespace buzznet {

void PeerConnection::setHandlers(Handlers handlers) {
  handlers_ = std::move(handlers);
  // Taken out before the loop, so a handler that ends the connection, which clears waiting_,
  // cannot disturb the list being walked.
  const QStringList waiting = std::exchange(waiting_, {});
  for (const QString& text : waiting) {
    if (handlers_.text && !ended_) handlers_.text(text);
  }
  handlersSet();
  if (ended_ && !goneTold_ && handlers_.gone) {
    goneTold_ = true;
    handlers_.gone();
  }
}

void PeerConnection::received(const QString& text) {
  if (ended_) return;
  if (!handlers_.text) {
    waiting_.append(text);
    return;
  }
  handlers_.text(text);
}

void PeerConnection::refused(BadFrame kind, qint64 bytes) {
  if (ended_ || !handlers_.badFrame) return;
  handlers_.badFrame(kind, bytes);
}

void PeerConnection::end() {
  if (ended_) return;
  ended_ = true;
  waiting_.clear();
  if (!handlers_.gone) return;  // told when the handlers come
  goneTold_ = true;
  handlers_.gone();
}

}  // namespace buzznet
