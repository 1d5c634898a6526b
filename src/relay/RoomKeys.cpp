/*
 * Makes and checks the keys of a room. Codes and secrets are drawn from the system random
 * generator, a code's shape is tested without looking up a room, and secrets or their hashes are
 * compared in full.
 */
#include "RoomKeys.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <cstring>

namespace buzzrelay {

QString RoomKeys::newCode() {
  const int n = static_cast<int>(std::strlen(kAlphabet));
  QString code;
  code.reserve(kCodeChars);
  // bounded() draws without bias from the system's source.
  for (int i = 0; i < kCodeChars; ++i)
    code += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(n)]);
  return code;
}

QByteArray RoomKeys::newSecret() {
  QByteArray bytes(kSecretBytes, '\0');
  // fillRange counts 32-bit words: 32 / 4 = 8. kSecretBytes must stay a multiple of 4, or the last
  // bytes stay zero.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kSecretBytes / 4);
  return bytes.toHex();
}

bool RoomKeys::wellFormedCode(const QString& code) {
  if (code.size() != kCodeChars) return false;
  for (const QChar c : code) {
    // strchr also finds the string's terminating zero, so a NUL character needs its own test.
    if (c.unicode() > 0x7f || std::strchr(kAlphabet, c.toLatin1()) == nullptr || c.isNull())
      return false;
  }
  return true;
}

bool RoomKeys::sameSecret(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace buzzrelay

namespace buzzrelay {

QByteArray RoomKeys::check(const QByteArray& secret) {
  return QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex();
}

}  // namespace buzzrelay
