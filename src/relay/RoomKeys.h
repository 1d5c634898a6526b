#pragma once

#include <QByteArray>
#include <QString>

namespace buzzrelay {

// The two keys of a room: its code, which phones and boards name to reach it
// (shared with the players), and its secret, which only the console that
// opened it holds and shows to take the room back after a lost connection.
// Both come from the system's cryptographic random source.
class RoomKeys {
 public:
  // Characters of a code: lowercase letters and digits, without the ones
  // read alike (0/o, 1/l/i), so a code can be read out or typed.
  static constexpr const char* kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
  static constexpr int kCodeChars = 16;  // 31^16: about 79 bits
  static constexpr int kSecretBytes = 32;

  static QString newCode();
  // kSecretBytes random bytes as lowercase hex.
  static QByteArray newSecret();
  // A code as newCode makes them (length and alphabet); says nothing of
  // whether the room exists.
  static bool wellFormedCode(const QString& code);
  // Compares two secrets in time that depends on their lengths only.
  static bool sameSecret(const QByteArray& a, const QByteArray& b);
  // What replicas keep of a secret to check a reclaim (--nats): its SHA-256
  // as lowercase hex. A secret is 256 random bits, so the hash gives nothing
  // to guess from; compare two with sameSecret.
  static QByteArray check(const QByteArray& secret);
};

}  // namespace buzzrelay
