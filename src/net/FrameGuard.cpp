/*
 * Cuts a byte stream that arrives in arbitrary pieces into WebSocket frames and decides on each
 * from its head alone. feed first spends new bytes on a frame being dropped, then appends the rest
 * to held_, where nextFrame walks with at_. An unfinished frame waits in held_ for the next call,
 * so the bytes must come in stream order.
 */
#include "FrameGuard.h"

#include <algorithm>

namespace buzznet {

namespace {

constexpr quint8 kFin = 0x80;
constexpr quint8 kControl = 0x08;
constexpr quint8 kContinuation = 0x00;
constexpr quint8 kMasked = 0x80;
constexpr quint64 kMaxControlPayload = 125;

}  // namespace

QByteArray FrameGuard::feed(const QByteArray& bytes) {
  QByteArray out;
  qsizetype at = 0;
  // The rest of a dropped frame is skipped, never held.
  if (dropping_ > 0) {
    // With 5000 bytes left to drop and 1400 arriving, all 1400 are skipped and dropping_ becomes
    // 3600. held_ is empty whenever dropping_ is above zero, so nothing is overtaken.
    const qsizetype skip =
        static_cast<qsizetype>(std::min<quint64>(dropping_, static_cast<quint64>(bytes.size())));
    dropping_ -= static_cast<quint64>(skip);
    at = skip;
  }
  held_.append(bytes.constData() + at, bytes.size() - at);
  at_ = 0;
  while (dropping_ == 0 && nextFrame(out)) {
  }
  held_.remove(0, at_);
  return out;
}

bool FrameGuard::nextFrame(QByteArray& out) {
  const qsizetype left = held_.size() - at_;
  if (left < 2) return false;
  const auto byte = [this](qsizetype i) { return static_cast<quint8>(held_[at_ + i]); };
  const quint8 opcode = byte(0) & 0x0f;
  const bool fin = (byte(0) & kFin) != 0;
  qsizetype head = 2;
  quint64 length = byte(1) & 0x7f;
  if (length == 126) {
    if (left < 4) return false;
    length = (quint64{byte(2)} << 8) | byte(3);
    head = 4;
  } else if (length == 127) {
    if (left < 10) return false;
    length = 0;
    for (qsizetype i = 2; i < 10; ++i) length = (length << 8) | byte(i);
    head = 10;
  }
  if ((byte(1) & kMasked) != 0) head += 4;
  if (left < head) return false;

  const bool control = (opcode & kControl) != 0;
  // What the message would hold with this frame, saturated: a claimed length
  // may be anything up to 2^64 - 1.
  const quint64 before = !control && opcode == kContinuation ? static_cast<quint64>(message_) : 0;
  // Tested by subtraction before adding: a sum that wrapped past 2^64 would look small and pass
  // the limit.
  const quint64 total = length > UINT64_MAX - before ? UINT64_MAX : before + length;
  const bool tooLarge = control ? length > kMaxControlPayload : total > static_cast<quint64>(max_);
  if (tooLarge || (!control && refused_ >= 0)) {
    if (tooLarge && refused_ < 0)
      refused_ = static_cast<qint64>(std::min<quint64>(total, INT64_MAX));
    // Dropped with its payload, of which some may be held already.
    const quint64 heldPayload = static_cast<quint64>(left - head);
    if (heldPayload >= length) {
      at_ += head + static_cast<qsizetype>(length);
    } else {
      dropping_ = length - heldPayload;
      at_ = held_.size();
    }
    if (!control) message_ = 0;
    return true;
  }
  // Under the limit: passed on once whole.
  const qsizetype whole = head + static_cast<qsizetype>(length);
  if (left < whole) return false;
  out.append(held_.constData() + at_, whole);
  at_ += whole;
  // Control frames may come between fragments, so they leave the sum alone: fragments of 600 and
  // 300 bytes count as 900 with a ping between them.
  if (!control) message_ = fin ? 0 : static_cast<qint64>(total);
  return true;
}

}  // namespace buzznet
