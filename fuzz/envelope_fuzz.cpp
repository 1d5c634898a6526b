// Drives the console's reading of the relay's frames (RelayEnvelope) with
// arbitrary text, as a hostile relay could send it. Checks that a frame over
// the bound is refused, that every member taken lies within its documented
// bounds and alphabet, and that an envelope taken, written again, reads back
// the same.

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdlib>
#include <cstring>

#include "RelayEnvelope.h"

namespace {

// Aborts instead of using assert, so a failed check still ends the run in a build with NDEBUG, and
// libFuzzer reports the input as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

using buzznet::PeerPurpose;
using buzznet::RelayEnvelope;
using buzznet::RelayMessage;
using Kind = RelayMessage::Kind;

// An empty string passes, so callers that need content test the size too. The 0x7f test must come
// before the cast to char, which would drop the high bits: U+0161 would pass as 'a' (0x61).
bool only(const QString& s, const char* allowed) {
  for (const QChar c : s) {
    if (c.unicode() > 0x7f || std::strchr(allowed, static_cast<char>(c.unicode())) == nullptr)
      return false;
  }
  return true;
}

const char* kLowerDigits = "abcdefghijklmnopqrstuvwxyz0123456789";

// Rebuilds the frame from the fields its kind carries, for the second read. Numbers go in as
// double, exact for a peer up to 2^53.
QJsonObject written(const RelayMessage& m) {
  switch (m.kind) {
    case Kind::Room:
      return {{"type", "room"},
              {"room", m.room},
              {"secret", QString::fromLatin1(m.secret)},
              {"graceMs", static_cast<double>(m.graceMs)}};
    case Kind::Reclaimed:
      return {{"type", "reclaimed"}, {"room", m.room}};
    case Kind::Open: {
      // The message keeps a purpose, not the path, so the path is derived back from it; whatever
      // is neither Board nor Remote becomes "/ws".
      const char* path = m.purpose == PeerPurpose::Board    ? "/board"
                         : m.purpose == PeerPurpose::Remote ? "/host"
                                                            : "/ws";
      return {{"type", "open"},
              {"peer", static_cast<double>(m.peer)},
              {"path", path},
              {"from", m.from}};
    }
    case Kind::Text:
      return {{"type", "text"}, {"peer", static_cast<double>(m.peer)}, {"text", m.text}};
    case Kind::Closed:
      return {{"type", "closed"}, {"peer", static_cast<double>(m.peer)}, {"why", m.why}};
    case Kind::Error:
      return {{"type", "error"}, {"code", m.code}, {"text", m.why}};
    case Kind::Refused:
      break;
  }
  return {};
}

// Compares every kind's fields, so those a kind doesn't use must also come out alike in both
// reads.
bool same(const RelayMessage& a, const RelayMessage& b) {
  return a.kind == b.kind && a.room == b.room && a.secret == b.secret && a.graceMs == b.graceMs &&
         a.peer == b.peer && a.purpose == b.purpose && a.from == b.from && a.text == b.text &&
         a.code == b.code && a.why == b.why;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string rest = in.ConsumeRemainingBytesAsString();
  const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
  const RelayMessage m = RelayEnvelope::read(text);
  // One way only: a frame within the bound may still be refused for its content.
  if (text.size() > RelayEnvelope::kMaxFrameChars) check(m.kind == Kind::Refused);
  switch (m.kind) {
    case Kind::Refused:
      check(!m.why.isEmpty());
      return 0;
    case Kind::Room:
      check(m.secret.size() >= 16 && m.secret.size() <= 256);
      check(only(QString::fromLatin1(m.secret),
                 "abcdefghijklmnopqrstuvwxyz"
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"));
      check(m.graceMs >= 0 && m.graceMs <= 86'400'000);
      [[fallthrough]];
    case Kind::Reclaimed:
      check(m.room.size() >= 4 && m.room.size() <= 64 && only(m.room, kLowerDigits));
      break;
    case Kind::Open:
      check(!m.from.isEmpty() && m.from.size() <= 64 &&
            only(m.from, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._:-"));
      // Open carries a peer as well, so it shares the range check below.
      [[fallthrough]];
    case Kind::Text:
    case Kind::Closed:
      check(m.peer >= 1 && m.peer <= (std::uint64_t{1} << 53));
      // A WebSocket close frame holds 125 bytes, two of them the code. The limit is in UTF-8
      // bytes: 100 Cyrillic letters take 200.
      if (m.kind == Kind::Closed) check(m.why.toUtf8().size() <= 123);
      break;
    case Kind::Error:
      check(!m.code.isEmpty() && m.code.size() <= 64 &&
            only(m.code, "abcdefghijklmnopqrstuvwxyz0123456789-"));
      check(m.why.size() <= 512);
      break;
  }
  const QByteArray again = QJsonDocument(written(m)).toJson(QJsonDocument::Compact);
  // Escaping can lengthen the text: a control character may become six. Bytes are never fewer than
  // UTF-16 units, so whatever passes here is within the reader's bound.
  if (again.size() <= RelayEnvelope::kMaxFrameChars)
    check(same(RelayEnvelope::read(QString::fromUtf8(again)), m));
  return 0;
}
