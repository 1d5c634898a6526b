#pragma once

#include <QByteArray>

namespace fairness {

// WebSocket frames as the benches' proxies see them on the wire (RFC 6455,
// section 5.2): whole frames only, no extensions.

// Bytes of the frame at the head of buf, or 0 while it is incomplete.
inline qsizetype frameSize(const QByteArray& buf) {
  if (buf.size() < 2) return 0;
  const auto b1 = static_cast<unsigned char>(buf[1]);
  qsizetype head = 2;
  quint64 len = b1 & 0x7F;
  if (len == 126) {
    if (buf.size() < 4) return 0;
    len = (static_cast<quint64>(static_cast<unsigned char>(buf[2])) << 8) |
          static_cast<unsigned char>(buf[3]);
    head = 4;
  } else if (len == 127) {
    if (buf.size() < 10) return 0;
    len = 0;
    for (int i = 2; i < 10; ++i) len = (len << 8) | static_cast<unsigned char>(buf[i]);
    head = 10;
  }
  if ((b1 & 0x80) != 0) head += 4;
  const auto total = head + static_cast<qsizetype>(len);
  return buf.size() >= total ? total : 0;
}

// The unmasked payload of one whole frame.
inline QByteArray payloadOf(const QByteArray& frame) {
  const auto b1 = static_cast<unsigned char>(frame[1]);
  qsizetype head = 2;
  if ((b1 & 0x7F) == 126) head = 4;
  if ((b1 & 0x7F) == 127) head = 10;
  QByteArray key;
  if ((b1 & 0x80) != 0) {
    key = frame.mid(head, 4);
    head += 4;
  }
  QByteArray p = frame.mid(head);
  for (qsizetype i = 0; i < p.size() && !key.isEmpty(); ++i)
    p[i] = static_cast<char>(p[i] ^ key[i % 4]);
  return p;
}

// A client's byte stream cut into frames' payloads, after its HTTP upgrade.
class FrameSplitter {
 public:
  template <typename F>
  void feed(const QByteArray& bytes, F&& payload) {
    buf_ += bytes;
    if (!headDone_) {
      const qsizetype end = buf_.indexOf("\r\n\r\n");
      if (end < 0) return;
      buf_.remove(0, end + 4);
      headDone_ = true;
    }
    while (const qsizetype n = frameSize(buf_)) {
      payload(payloadOf(buf_.left(n)));
      buf_.remove(0, n);
    }
  }

 private:
  QByteArray buf_;
  bool headDone_ = false;
};

}  // namespace fairness
