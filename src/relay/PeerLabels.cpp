/*
 * Turns an address into a label by HMAC-SHA256 under a random key, cut to 8 bytes, or 16 hex
 * digits.
 */
#include "PeerLabels.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace buzzrelay {

PeerLabels::PeerLabels() : key_(32, '\0') {
  // Eight 32-bit words fill the 32 bytes exactly.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key_.data()), 8);
}

QString PeerLabels::label(const std::string& address) const {
  const QByteArray name = QByteArray::fromStdString(address);
  const QByteArray mac = QMessageAuthenticationCode::hash(name, key_, QCryptographicHash::Sha256);
  return QString::fromLatin1(mac.left(8).toHex());
}

}  // namespace buzzrelay
