#include "PeerLabels.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace buzzrelay {

PeerLabels::PeerLabels() : key_(32, '\0') {
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key_.data()), 8);
}

QString PeerLabels::label(const QHostAddress& address) const {
  // An IPv4 peer of a dual-stack port is the same address either way.
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  const QByteArray name =
      v4 ? QHostAddress(ip4).toString().toLatin1() : address.toString().toLatin1();
  const QByteArray mac = QMessageAuthenticationCode::hash(name, key_, QCryptographicHash::Sha256);
  return QString::fromLatin1(mac.left(8).toHex());
}

}  // namespace buzzrelay
