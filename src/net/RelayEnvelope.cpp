/*
 * Turns the relay's JSON frames into checked RelayMessage values and builds the JSON frames the
 * console sends back. read() tests the size, then the JSON, then the type, then the fields that
 * type needs, and returns at the first failure with a Refused message whose why tells what was
 * wrong. The helpers ahead of it write their result only once the whole value has passed. Nothing
 * is kept between calls, so the order of frames is left to the caller to check.
 */
#include "RelayEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace buzznet {

namespace {

constexpr double kMaxPeer = 9007199254740992.0;  // 2^53: exact in a JSON number
constexpr double kMaxGraceMs = 86'400'000.0;     // a day

QString compact(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Starts from a fresh message, so fields filled before a later one failed do not reach the caller:
// a bad graceMs returns neither the room nor the secret read just before it.
RelayMessage refused(const char* why) {
  RelayMessage m;
  m.why = QString::fromLatin1(why);
  return m;
}

// A missing field, a null or a string such as "5" fails isDouble(); 1.5 fails the floor test; lo
// and hi themselves pass. This is what makes the casts to integers in read() exact.
bool wholeNumber(const QJsonValue& v, double lo, double hi, double& out) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
  out = d;
  return true;
}

// A string of min..max characters, each one allowed.
template <typename Allowed>
bool word(const QJsonValue& v, int min, int max, Allowed allowed, QString& out) {
  if (!v.isString()) return false;
  const QString s = v.toString();
  if (s.size() < min || s.size() > max) return false;
  for (const QChar c : s) {
    // The range test has to come before the cast: U+0161 narrowed to a char would become 0x61, an
    // 'a', and pass as a lowercase letter.
    if (c.unicode() > 0x7f || !allowed(static_cast<char>(c.unicode()))) return false;
  }
  out = s;
  return true;
}

bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool alnum(char c) {
  return lowerOrDigit(c) || (c >= 'A' && c <= 'Z');
}

}  // namespace

RelayMessage RelayEnvelope::read(const QString& frame) {
  // Measured before parsing: Qt's parser takes anything in memory.
  if (frame.size() > kMaxFrameChars) return refused("frame too large");
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(frame.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return refused("not an object");
  const QJsonObject o = doc.object();
  const QJsonValue type = o.value("type");
  if (!type.isString()) return refused("no type");
  const QString t = type.toString();
  RelayMessage m;
  if (t == "room" || t == "reclaimed") {
    if (!word(o.value("room"), 4, 64, lowerOrDigit, m.room)) return refused("room");
    if (t == "reclaimed") {
      m.kind = RelayMessage::Kind::Reclaimed;
      return m;
    }
    QString secret;
    if (!word(
            o.value("secret"), 16, 256, [](char c) { return alnum(c) || c == '-' || c == '_'; },
            secret))
      return refused("secret");
    m.secret = secret.toLatin1();
    double grace = 0;
    if (!wholeNumber(o.value("graceMs"), 0, kMaxGraceMs, grace)) return refused("graceMs");
    m.graceMs = static_cast<std::int64_t>(grace);
    m.kind = RelayMessage::Kind::Room;
    return m;
  }
  if (t == "error") {
    if (!word(
            o.value("code"), 1, 64, [](char c) { return lowerOrDigit(c) || c == '-'; }, m.code))
      return refused("error code");
    const QJsonValue text = o.value("text");
    // The text may be left out, but an explicit null is not undefined and is refused.
    if (!text.isUndefined() && (!text.isString() || text.toString().size() > 512))
      return refused("error text");
    m.why = text.toString();
    m.kind = RelayMessage::Kind::Error;
    return m;
  }
  double peer = 0;
  // Tested before the peer number, so that an unknown type is reported as such and not as a bad
  // peer.
  if (t != "open" && t != "text" && t != "closed") return refused("unknown type");
  if (!wholeNumber(o.value("peer"), 1, kMaxPeer, peer)) return refused("peer");
  m.peer = static_cast<std::uint64_t>(peer);
  if (t == "open") {
    const QJsonValue path = o.value("path");
    if (!path.isString()) return refused("path");
    const QString p = path.toString();
    if (p == "/ws") {
      m.purpose = PeerPurpose::Any;
    } else if (p == "/board") {
      m.purpose = PeerPurpose::Board;
    } else if (p == "/host") {
      m.purpose = PeerPurpose::Remote;
    } else {
      return refused("path");
    }
    if (!word(
            o.value("from"), 1, 64,
            [](char c) { return alnum(c) || c == '.' || c == ':' || c == '_' || c == '-'; },
            m.from))
      return refused("from");
    m.kind = RelayMessage::Kind::Open;
    return m;
  }
  if (t == "text") {
    const QJsonValue text = o.value("text");
    if (!text.isString()) return refused("text");
    m.text = text.toString();
    m.kind = RelayMessage::Kind::Text;
    return m;
  }
  const QJsonValue why = o.value("why");
  // Counted in UTF-8 bytes, not characters: 61 Cyrillic letters take 122 bytes and pass, 62 take
  // 124 and are refused.
  if (!why.isUndefined() && (!why.isString() || why.toString().toUtf8().size() > 123))
    return refused("why");
  m.why = why.toString();
  m.kind = RelayMessage::Kind::Closed;
  return m;
}

QString RelayEnvelope::create(const QString& language) {
  return compact(QJsonObject{{"type", "create"}, {"v", 1}, {"lang", language}});
}

QString RelayEnvelope::reclaim(const QString& room, const QByteArray& secret) {
  // Latin-1 gives the secret back unchanged, because read() lets only ASCII into it.
  return compact(QJsonObject{
      {"type", "reclaim"}, {"v", 1}, {"room", room}, {"secret", QString::fromLatin1(secret)}});
}

QString RelayEnvelope::send(std::uint64_t peer, const QString& text) {
  // QJsonValue takes signed 64-bit integers; peer numbers from read() stop at 2^53, so the cast
  // loses nothing.
  return compact(
      QJsonObject{{"type", "send"}, {"peer", static_cast<qint64>(peer)}, {"text", text}});
}

QString RelayEnvelope::close(std::uint64_t peer, int code, const QString& reason) {
  return compact(QJsonObject{
      {"type", "close"}, {"peer", static_cast<qint64>(peer)}, {"code", code}, {"reason", reason}});
}

QString RelayEnvelope::end() {
  return compact(QJsonObject{{"type", "end"}});
}

}  // namespace buzznet
