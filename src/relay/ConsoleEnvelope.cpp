/*
 * Turns a console's JSON frame into a checked ConsoleMessage and builds the JSON frames sent back.
 * Reading is a chain of gates: size, JSON object, type, then that type's fields; the first gate
 * that fails ends it with a Refused message and a short reason. Which types are let through
 * depends on whether the link already holds a room, which the caller must say, as nothing is
 * remembered between calls. The builders only serialise what they are given; limits are checked on
 * the way in alone.
 */
#include "ConsoleEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace buzzrelay {

namespace {

constexpr double kMaxPeer = 9007199254740992.0;  // 2^53: exact in a JSON number

QString compact(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Starts from a fresh message, whose kind is Refused by default, so fields read before the failing
// check never reach the caller.
ConsoleMessage refused(const char* why) {
  ConsoleMessage m;
  m.error = QString::fromLatin1(why);
  return m;
}

// A whole number in [lo, hi], or false.
bool wholeNumber(const QJsonValue& v, double lo, double hi, double& out) {
  // A missing field is Undefined and "5" is a string, so both fail here.
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  // 5.0 passes and 5.5 does not; out is written only on success.
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
  out = d;
  return true;
}

}  // namespace

bool ConsoleEnvelope::sendableCloseCode(int code) {
  // RFC 6455 7.4: 1004-1006 and 1015 are never sent; 1012-2999 are not ours.
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) ||
         (code >= 3000 && code <= 4999);
}

ConsoleMessage ConsoleEnvelope::read(const QString& frame, bool inRoom) {
  // Measured before parsing: Qt's parser takes anything in memory.
  if (frame.size() > kMaxFrameBytes) return refused("too large");
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(frame.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return refused("not an object");
  const QJsonObject o = doc.object();
  const QJsonValue type = o.value("type");
  if (!type.isString()) return refused("no type");
  const QString t = type.toString();
  ConsoleMessage m;
  if (!inRoom) {
    if (t == "create") {
      const QJsonValue lang = o.value("lang");
      if (!lang.isUndefined() && !lang.isString()) return refused("lang");
      // A missing lang reads as an empty string and so becomes "ru", as does "de".
      m.lang = lang.toString() == "en" ? QStringLiteral("en") : QStringLiteral("ru");
      m.kind = ConsoleMessage::Kind::Create;
      return m;
    }
    if (t == "reclaim") {
      const QJsonValue room = o.value("room");
      const QJsonValue secret = o.value("secret");
      if (!room.isString() || !secret.isString()) return refused("room or secret");
      if (room.toString().size() > 64 || secret.toString().size() > 256)
        return refused("room or secret");
      m.room = room.toString();
      m.secret = secret.toString().toLatin1();
      m.kind = ConsoleMessage::Kind::Reclaim;
      return m;
    }
    return refused("not before a room");
  }
  // This type names no peer, so it is settled before the peer check.
  if (t == "end") {
    m.kind = ConsoleMessage::Kind::End;
    return m;
  }
  double peer = 0;
  if (t != "send" && t != "close") return refused("unknown type");
  // At most 2^53, so the double holds the number exactly and the cast below loses nothing; peer 0
  // is refused.
  if (!wholeNumber(o.value("peer"), 1, kMaxPeer, peer)) return refused("peer");
  m.peer = static_cast<std::uint64_t>(peer);
  if (t == "send") {
    const QJsonValue text = o.value("text");
    if (!text.isString() || text.toString().size() > kMaxPeerText) return refused("text");
    m.text = text.toString();
    m.kind = ConsoleMessage::Kind::Send;
    return m;
  }
  double code = 0;
  // The range check comes first and makes the cast to int well defined. 1005 lies within 1000 to
  // 4999 but is refused by the second check.
  if (!wholeNumber(o.value("code"), 1000, 4999, code) || !sendableCloseCode(static_cast<int>(code)))
    return refused("code");
  const QJsonValue reason = o.value("reason");
  // Counted in UTF-8 bytes, as a WebSocket control frame carries at most 125 bytes and the code
  // takes 2: 61 Cyrillic letters (122 bytes) fit, 62 do not.
  if (!reason.isUndefined() && (!reason.isString() || reason.toString().toUtf8().size() > 123))
    return refused("reason");
  m.closeCode = static_cast<int>(code);
  m.reason = reason.toString();
  m.kind = ConsoleMessage::Kind::Close;
  return m;
}

QString ConsoleEnvelope::room(const QString& code, const QByteArray& secret, std::int64_t graceMs,
                              int maxPeers) {
  return compact(QJsonObject{{"type", "room"},
                             {"v", 1},
                             {"room", code},
                             {"secret", QString::fromLatin1(secret)},
                             {"graceMs", static_cast<qint64>(graceMs)},
                             {"maxPeers", maxPeers}});
}

QString ConsoleEnvelope::reclaimed(const QString& code) {
  return compact(QJsonObject{{"type", "reclaimed"}, {"v", 1}, {"room", code}});
}

QString ConsoleEnvelope::opened(std::uint64_t peer, const QString& path, const QString& from) {
  // QJsonValue has no unsigned 64-bit form, hence the cast; peer numbers up to 2^53 pass through
  // it unchanged.
  return compact(QJsonObject{
      {"type", "open"}, {"peer", static_cast<qint64>(peer)}, {"path", path}, {"from", from}});
}

QString ConsoleEnvelope::text(std::uint64_t peer, const QString& text) {
  return compact(
      QJsonObject{{"type", "text"}, {"peer", static_cast<qint64>(peer)}, {"text", text}});
}

QString ConsoleEnvelope::closed(std::uint64_t peer, const QString& why) {
  return compact(
      QJsonObject{{"type", "closed"}, {"peer", static_cast<qint64>(peer)}, {"why", why}});
}

QString ConsoleEnvelope::error(const QString& code, const QString& text) {
  return compact(QJsonObject{{"type", "error"}, {"code", code}, {"text", text}});
}

}  // namespace buzzrelay
