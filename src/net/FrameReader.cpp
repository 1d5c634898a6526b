/*
 * Turns one text frame into a ClientMessage, or into a refusal carrying the words and close code
 * for the client. read checks the size, then the JSON, then the pair of role and type; each
 * accepted pair checks its own fields before filling in the message. A message is valid only for
 * the role that may send it, so the same text can be accepted from one connection and refused from
 * another. Fields a kind doesn't use keep their defaults.
 */
#include "FrameReader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace buzznet {

namespace {

// Close codes of RFC 6455.
constexpr int kClosePolicy = 1008;
constexpr int kCloseTooBig = 1009;

// kind isn't set here: a new ClientMessage is already Refused, so a message counts as accepted
// only where read names another kind.
ClientMessage refused(const QString& error, const QString& text, int closeCode) {
  ClientMessage m;
  m.error = error;
  m.text = text;
  m.closeCode = closeCode;
  return m;
}

ClientMessage badFrame(const QString& text, int closeCode = kClosePolicy) {
  return refused(QStringLiteral("bad-frame"), text, closeCode);
}

// JSON numbers arrive as doubles, so 3.0 passes as an integer while 3.5 and the string "3" don't.
// Both bounds are inclusive, and callers choose them so that the cast that follows can't overflow.
bool isInteger(const QJsonValue& v, double lo, double hi) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

bool isTime(const QJsonValue& v) {
  return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() >= 0 &&
         v.toDouble() < 1e12;  // performance.now() of a page open for 30 years
}

}  // namespace

// The words are the server's, in its translation context.
ClientMessage FrameReader::tooLarge(qint64 bytes) {
  return badFrame(
      QCoreApplication::translate("buzznet::LanServer", "кадр больше 1 КиБ (%1 байт)").arg(bytes),
      kCloseTooBig);
}

ClientMessage FrameReader::read(const QString& text, ClientRole role) {
  const QByteArray bytes = text.toUtf8();
  // Measured in UTF-8, not in QString's characters: 600 Cyrillic letters take 1200 bytes and are
  // refused. The test comes before parsing, so the parser gets at most kMaxFrameBytes.
  if (bytes.size() > kMaxFrameBytes) return tooLarge(bytes.size());
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    return badFrame(QCoreApplication::translate("buzznet::LanServer", "кадр не JSON-объект"));
  const QJsonObject o = doc.object();
  // A missing type, or one that isn't a string, reads as an empty string, matches no branch below
  // and ends in the final refusal.
  const QString type = o.value("type").toString();
  ClientMessage m;
  if (role == ClientRole::New && type == "join") {
    const QJsonValue code = o.value("code");
    const QJsonValue row = o.value("row");
    if (!code.isString() || !isInteger(row, -1e9, 1e9))
      return badFrame(
          QCoreApplication::translate("buzznet::LanServer", "join без кода или строки"));
    m.kind = ClientMessage::Kind::Join;
    m.code = code.toString();
    // The bounds of ±1e9 fit an int, so toInt gives the number as sent. A negative row gets
    // through here; whether the row exists is for the caller to check.
    m.row = row.toInt();
    return m;
  }
  if (role == ClientRole::New && type == "resume") {
    const QJsonValue token = o.value("token");
    if (!token.isString())
      return badFrame(QCoreApplication::translate("buzznet::LanServer", "resume без токена"));
    m.kind = ClientMessage::Kind::Resume;
    m.token = token.toString();
    return m;
  }
  if (role == ClientRole::New && type == "board") {
    m.kind = ClientMessage::Kind::Board;
    return m;
  }
  if (role == ClientRole::New && type == "host") {
    const QJsonValue code = o.value("code");
    if (!code.isString())
      return badFrame(QCoreApplication::translate("buzznet::LanServer", "host без кода"));
    m.kind = ClientMessage::Kind::Host;
    m.code = code.toString();
    return m;
  }
  if (role == ClientRole::Host && type == "verdict") {
    const QJsonValue n = o.value("n");
    const QString choice = o.value("choice").toString();
    if (!isInteger(n, 0, 9e15) || (choice != "yes" && choice != "no" && choice != "cancel"))
      return badFrame(
          QCoreApplication::translate("buzznet::LanServer", "verdict без номера или ответа"));
    m.kind = ClientMessage::Kind::Verdict;
    // The limit 9e15 lies below 2^53 (about 9.007e15), up to which a double holds every integer
    // exactly, so the number comes back unchanged.
    m.frame = static_cast<std::int64_t>(n.toDouble());
    m.choice = choice == "yes"  ? VerdictChoice::Yes
               : choice == "no" ? VerdictChoice::No
                                : VerdictChoice::Cancel;
    return m;
  }
  if (role == ClientRole::Host && type == "dismiss") {
    const QJsonValue n = o.value("n");
    if (!isInteger(n, 0, 9e15))
      return badFrame(QCoreApplication::translate("buzznet::LanServer", "dismiss без номера"));
    m.kind = ClientMessage::Kind::Dismiss;
    m.frame = static_cast<std::int64_t>(n.toDouble());
    return m;
  }
  // These three carry no number or other field, so nothing beyond the type is checked.
  if (role == ClientRole::Host && (type == "start" || type == "time" || type == "reset")) {
    m.kind = type == "start"  ? ClientMessage::Kind::StartQuestion
             : type == "time" ? ClientMessage::Kind::CallTime
                              : ClientMessage::Kind::ResetQuestion;
    return m;
  }
  if (role == ClientRole::Board && type == "seen") {
    const QJsonValue n = o.value("n");
    if (!isInteger(n, 0, 9e15))
      return badFrame(QCoreApplication::translate("buzznet::LanServer", "seen без номера"));
    m.kind = ClientMessage::Kind::Seen;
    m.frame = static_cast<std::int64_t>(n.toDouble());
    return m;
  }
  // A phone that presses or answers a ping before joining gets close code 0, not a policy close,
  // so it can still join on the same connection. Other misplaced types fall through to the final
  // refusal.
  if (role == ClientRole::New && (type == "press" || type == "pong"))
    return refused(QStringLiteral("not-joined"),
                   QCoreApplication::translate("buzznet::LanServer", "Сначала войдите в игру"), 0);
  if (role == ClientRole::Phone && type == "press") {
    const QJsonValue seq = o.value("seq");
    const QJsonValue pt = o.value("pt");
    if (!isInteger(seq, 1, 2147483647.0) || !isTime(pt))
      return badFrame(QCoreApplication::translate("buzznet::LanServer", "press без seq или pt"));
    m.kind = ClientMessage::Kind::Press;
    // seq starts at 1 and ends at 2^31 - 1, so 0, the field's default, never stands for a press
    // that was read.
    m.number = static_cast<std::uint32_t>(seq.toDouble());
    m.phoneMs = pt.toDouble();
    return m;
  }
  if (role == ClientRole::Phone && type == "pong") {
    const QJsonValue id = o.value("id");
    const QJsonValue pt = o.value("pt");
    if (!isInteger(id, 0, 4294967295.0) || !isTime(pt))
      return badFrame(QCoreApplication::translate("buzznet::LanServer", "pong без id или pt"));
    m.kind = ClientMessage::Kind::Pong;
    // 4294967295 is 2^32 - 1, the largest value number can hold, so each id that passes the check
    // fits.
    m.number = static_cast<std::uint32_t>(id.toDouble());
    m.phoneMs = pt.toDouble();
    return m;
  }
  // Known types sent in the wrong role end here too, such as "press" from a board. Only the first
  // 24 characters of the type are quoted back, which keeps the answer short.
  return badFrame(QCoreApplication::translate("buzznet::LanServer", "неизвестное сообщение \"%1\"")
                      .arg(type.left(24)));
}

}  // namespace buzznet
