// Drives FrameGuard, which reads a WebSocket client's raw bytes before Qt
// does, with arbitrary bytes arriving in up to eight pieces. Checks that
// what it passes on is whole frames only, none of a message over the limit
// nor a control frame over 125 bytes, no data frame after a refusal, never
// more than came in, and the same however the bytes were split.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FrameGuard.h"

namespace {

constexpr qint64 kLimit = 1024;

void check(bool ok) {
  if (!ok) std::abort();
}

// Walks passed, which must be whole frames, checking each against the limits.
void checkFrames(const QByteArray& passed, bool refused) {
  qsizetype at = 0;
  qint64 message = 0;
  while (at < passed.size()) {
    check(passed.size() - at >= 2);
    const auto byte = [&](qsizetype i) { return static_cast<quint8>(passed[at + i]); };
    const quint8 opcode = byte(0) & 0x0f;
    const bool fin = (byte(0) & 0x80) != 0;
    qsizetype head = 2;
    quint64 length = byte(1) & 0x7f;
    if (length == 126) {
      check(passed.size() - at >= 4);
      length = (quint64{byte(2)} << 8) | byte(3);
      head = 4;
    } else if (length == 127) {
      check(passed.size() - at >= 10);
      length = 0;
      for (qsizetype i = 2; i < 10; ++i) length = (length << 8) | byte(i);
      head = 10;
    }
    if ((byte(1) & 0x80) != 0) head += 4;
    check(length <= static_cast<quint64>(kLimit));
    check(passed.size() - at >= head + static_cast<qsizetype>(length));
    if ((opcode & 0x08) != 0) {
      check(length <= 125);
    } else {
      check(!refused);  // not one data frame after the refusal
      message = (opcode == 0 ? message : 0) + static_cast<qint64>(length);
      check(message <= kLimit);
      if (fin) message = 0;
    }
    at += head + static_cast<qsizetype>(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int pieces = in.ConsumeIntegralInRange(1, 8);
  std::vector<std::size_t> cuts;
  for (int i = 1; i < pieces; ++i) cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(0, 4096));
  const std::string rest = in.ConsumeRemainingBytesAsString();
  const QByteArray stream(rest.data(), static_cast<qsizetype>(rest.size()));

  buzznet::FrameGuard whole(kLimit);
  const QByteArray atOnce = whole.feed(stream);

  buzznet::FrameGuard split(kLimit);
  QByteArray inPieces;
  qsizetype at = 0;
  bool refusedSoFar = false;
  for (std::size_t cut : cuts) {
    const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(cut), stream.size() - at);
    const QByteArray out = split.feed(stream.mid(at, n));
    // What a refusal cuts off stays cut off.
    if (refusedSoFar) checkFrames(out, true);
    refusedSoFar = split.refusedBytes() >= 0;
    inPieces += out;
    at += n;
  }
  inPieces += split.feed(stream.mid(at));

  check(atOnce == inPieces);
  check(whole.refusedBytes() == split.refusedBytes());
  check(atOnce.size() <= stream.size());
  // A refusal names a size over a limit: the message's, or a control frame's 125.
  check(whole.refusedBytes() < 0 || whole.refusedBytes() > 125);
  checkFrames(atOnce, false);
  return 0;
}
