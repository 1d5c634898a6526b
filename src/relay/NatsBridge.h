#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace buzzrelay {

// The relay's replicas meet through a NATS server: each replica has a
// subject of its own (buzzpanel.relay.REPLICA) that the others publish its
// rooms' traffic to, and a JetStream key-value bucket holds a lease per room,
// naming the one replica that owns it (the one its console is connected to).
// A lease lives leaseMs unless its owner renews it, so a replica that dies
// leaves no room behind.
//
// nats.c delivers on threads of its own; messages are handed to this object's
// thread (queued) and come out as message(). The key-value calls block for a
// round trip to the server. Not copyable; closes its connection when
// destroyed.
class NatsBridge : public QObject {
  Q_OBJECT
 public:
  NatsBridge(QString replica, std::int64_t leaseMs, QObject* parent = nullptr);
  ~NatsBridge() override;

  // Connects to url, binds (or makes) the bucket and subscribes to this
  // replica's subject; false with the reason in error.
  bool open(const QString& url, QString* error);
  const QString& replica() const { return replica_; }
  std::int64_t leaseMs() const { return leaseMs_; }

  // Takes the lease of room code for this replica if nobody holds it; the
  // lease's revision, 0 when another holds it or the server failed.
  std::uint64_t claim(const QString& code);
  // Renews the lease this replica holds at revision; the new revision, 0
  // when it was lost (another took it, or it expired).
  std::uint64_t renew(const QString& code, std::uint64_t revision);
  // The replica that holds room code's lease; empty when nobody does.
  QString owner(const QString& code);
  // Gives the lease up.
  void release(const QString& code);
  // Publishes one message to replica's subject.
  void publish(const QString& replica, const QByteArray& message);

 signals:
  // One message published to this replica's subject, on this object's thread.
  void message(const QByteArray& data);

 private:
  struct Handles;
  static QByteArray subject(const QString& replica);

  QString replica_;
  std::int64_t leaseMs_;
  std::unique_ptr<Handles> h_;
};

}  // namespace buzzrelay
