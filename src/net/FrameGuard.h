#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace buzznet {

// The WebSocket frames a client sends (RFC 6455), read off the connection's
// raw bytes before Qt's WebSocket layer sees them, so a frame over the limit
// is refused with the server's own error whatever size it claims: Qt's own
// bound would close the connection without a word, and only after buffering
// up to that bound.
//
// Frames are passed on whole and in order, each as it was sent. A data frame
// whose message (with the fragments before it) would hold more than
// maxMessageBytes, or a control frame of more than 125 bytes, is refused: it
// is dropped with its payload, and so is every data frame after it (the
// server closes the connection; control frames still pass, so the peer's
// answer to the close reaches Qt). What is held back is at most one frame
// under the limit. Qt Core only, so the fuzzers drive it; never throws.
class FrameGuard {
 public:
  explicit FrameGuard(qint64 maxMessageBytes) : max_(maxMessageBytes) {}

  // Takes the next bytes of the stream; returns the whole frames they
  // complete, which may be none.
  QByteArray feed(const QByteArray& bytes);
  // The size the first refused message claimed (its fragments so far and the
  // frame's declared payload), in bytes; -1 while none was refused.
  qint64 refusedBytes() const { return refused_; }

 private:
  // Passes or drops the frame at at_ in held_, if its head is whole (and,
  // to pass it, the frame); false when more bytes are needed.
  bool nextFrame(QByteArray& out);

  qint64 max_;
  QByteArray held_;       // the start of a frame not yet whole
  qsizetype at_ = 0;      // within held_, while feed walks it
  quint64 dropping_ = 0;  // payload bytes of a dropped frame still to come
  qint64 message_ = 0;    // payload of the fragmented message passed so far
  qint64 refused_ = -1;
};

}  // namespace buzznet
