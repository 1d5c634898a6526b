#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <set>
#include <string>

#include "RateLimiter.h"

namespace buzzrelay {

// One game on the relay, while its console is connected and for the grace
// period after: its keys, its console's link and its peers, by the relay's
// connection ids. Nothing of the game itself: no names, scores or frames.
class Room {
 public:
  Room(QString code, QByteArray secret, QString lang, std::string owner, std::uint64_t serial)
      : code_(std::move(code)),
        secret_(std::move(secret)),
        lang_(std::move(lang)),
        owner_(std::move(owner)),
        serial_(serial) {}

  const QString& code() const { return code_; }
  const QByteArray& secret() const { return secret_; }
  const QString& lang() const { return lang_; }
  // The address of the console that opened it, for the rooms-per-address bound.
  const std::string& owner() const { return owner_; }
  // A number for the relay's log, which never holds the code.
  std::uint64_t serial() const { return serial_; }

  std::uint64_t console = 0;      // its link's id; 0 while away
  std::int64_t awaySinceUs = 0;   // when the console went away
  std::set<std::uint64_t> peers;  // local connections and other replicas' (--nats)
  std::uint64_t lease = 0;        // --nats: the lease's revision this replica holds
  std::int64_t renewedUs = 0;
  // New peers of this room, whoever they are: a burst of 64, then 8 a second.
  buzznet::RateLimiter joins{64, 8};

 private:
  QString code_;
  QByteArray secret_;
  QString lang_;
  std::string owner_;
  std::uint64_t serial_;
};

}  // namespace buzzrelay
