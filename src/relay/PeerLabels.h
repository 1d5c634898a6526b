#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace buzzrelay {

// What the console is told of where a peer comes from: a label that is the
// same for every connection from one address while the relay runs (so the
// console can count failed joins per address, as on the LAN), but does not
// name the address: a keyed hash, with a key drawn when the relay starts
// and never written anywhere.
class PeerLabels {
 public:
  PeerLabels();
  // address: how the relay names an address (its per-address key). 16
  // lowercase hex digits.
  QString label(const std::string& address) const;

 private:
  QByteArray key_;
};

}  // namespace buzzrelay
