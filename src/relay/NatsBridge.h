#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace buzzrelay {

// The relay's replicas meet through a NATS server: each replica has a
// subject of its own (buzzpanel.relay.REPLICA) that the others publish its
// rooms' traffic to, and a JetStream key-value bucket holds a record per
// room: the replica that owns it (the one its console is connected to) and
// what any replica needs to let the console take the room over. The owner
// renews it; one that stops renewing (it died) has lapsed after leaseMs, and
// the record is gone leaseMs + graceMs after its last renewal (the bucket's
// age limit), so a replica that dies leaves its rooms for graceMs to whoever
// its consoles come back to.
//
// nats.c delivers on threads of its own; messages are handed to this object's
// thread (queued) and come out as message(). The key-value calls block for a
// round trip to the server (at most about 2 s), and fail at once while the
// connection is down; nats.c reconnects by itself, without end. Not copyable;
// closes its connection when destroyed.
class NatsBridge : public QObject {
  Q_OBJECT
 public:
  // A room's record. Never the secret: check is RoomKeys::check of it.
  struct Lease {
    QString owner;  // the replica; written as this one's
    QByteArray check;
    QString lang;
    std::int64_t graceMs = 0;     // the owner's grace period
    std::uint64_t revision = 0;   // read: the record's revision
    std::int64_t renewedMs = -1;  // read: ms since its last write, by the server's stamp
  };
  enum class Found { Yes, No, Unknown };  // Unknown: the server did not answer

  NatsBridge(QString replica, std::int64_t leaseMs, std::int64_t graceMs,
             QObject* parent = nullptr);
  ~NatsBridge() override;

  // Connects to url, binds (or makes) the bucket and subscribes to this
  // replica's subject; false with the reason in error.
  bool open(const QString& url, QString* error);
  const QString& replica() const { return replica_; }
  std::int64_t leaseMs() const { return leaseMs_; }
  bool connected() const;
  // After a reconnect: binds the bucket again, making it if the server lost
  // it (a server without its store), so the rooms' owners write theirs anew.
  void rebind();

  // Writes lease as this replica's for room code if no record is there; the
  // record's revision, 0 when one is there or the server failed.
  std::uint64_t claim(const QString& code, const Lease& lease);
  // Writes lease as this replica's over the record at revision (compare and
  // set: of two writers of one revision exactly one wins); the new revision,
  // 0 when the record is at another (someone wrote since) or the server failed.
  std::uint64_t renew(const QString& code, const Lease& lease, std::uint64_t revision);
  // Room code's record into lease.
  Found find(const QString& code, Lease* lease);
  // Removes the record if this replica still owns it.
  void release(const QString& code);
  // Publishes one message to replica's subject.
  void publish(const QString& replica, const QByteArray& message);

 signals:
  // One message published to this replica's subject, on this object's thread.
  void message(const QByteArray& data);
  // The connection is back after it was lost (on this object's thread):
  // messages of the gap may be lost.
  void reconnected();

 private:
  struct Handles;
  static QByteArray subject(const QString& replica);
  QByteArray encode(const Lease& lease) const;
  int bindBucket();  // a natsStatus

  QString replica_;
  std::int64_t leaseMs_;
  std::int64_t graceMs_;
  std::unique_ptr<Handles> h_;
};

}  // namespace buzzrelay
