/*
 * Keeps one NATS connection, over which a replica receives messages on its own subject and holds
 * room records in a key-value bucket. open() must succeed first: it connects, binds the bucket,
 * then subscribes. Messages and reconnects arrive on NATS threads, pass through a locked Mailbox
 * and are posted to the bridge's thread, where they become signals. A record's revision ties the
 * record calls together: claim() yields the first, and each renew() needs the latest and yields
 * the next.
 */
#include "NatsBridge.h"

#include <nats/nats.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <mutex>

namespace buzzrelay {

namespace {

// Its records are JSON (NatsBridge::Lease); the bucket of plain owner names
// that older relays used is another.
constexpr const char* kBucket = "buzzpanel-relay-rooms-v2";
constexpr int kRequestMs = 2000;

// What the delivery threads hand on: the bridge, reached only on its thread.
// It lives on the heap until the connection's last callback (closed), as
// NATS may still call one while the bridge is being taken down; from then
// on context is null and nothing more is posted.
struct Mailbox {
  std::mutex lock;
  QPointer<NatsBridge> bridge;  // read only under lock, while context is set
  QObject* context = nullptr;
};

void onMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
  auto* box = static_cast<Mailbox*>(closure);
  // Copied, as the data belongs to msg, which is freed before the early return below can skip it.
  const QByteArray data(natsMsg_GetData(msg), natsMsg_GetDataLength(msg));
  natsMsg_Destroy(msg);
  const std::lock_guard<std::mutex> held(box->lock);
  if (box->context == nullptr) return;
  QPointer<NatsBridge> bridge = box->bridge;
  // Posted while the lock is held, so the context cannot be destroyed between the test and the
  // call. The bridge is tested again when the lambda runs, as it may be gone by then.
  QMetaObject::invokeMethod(
      box->context,
      [bridge, data] {
        if (bridge != nullptr) emit bridge->message(data);
      },
      Qt::QueuedConnection);
}

void onReconnected(natsConnection*, void* closure) {
  auto* box = static_cast<Mailbox*>(closure);
  const std::lock_guard<std::mutex> held(box->lock);
  if (box->context == nullptr) return;
  QPointer<NatsBridge> bridge = box->bridge;
  QMetaObject::invokeMethod(
      box->context,
      [bridge] {
        if (bridge != nullptr) emit bridge->reconnected();
      },
      Qt::QueuedConnection);
}

// The connection's last callback: nothing reaches the mailbox after it.
void onClosed(natsConnection*, void* closure) {
  delete static_cast<Mailbox*>(closure);
}

}  // namespace

struct NatsBridge::Handles {
  natsConnection* nc = nullptr;
  natsSubscription* sub = nullptr;
  jsCtx* js = nullptr;
  kvStore* kv = nullptr;
  natsOptions* opts = nullptr;
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  Mailbox* box = new Mailbox;  // the connection's once it is made (onClosed)

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  // The order matters: posting is cut off first, then the subscription drains, then the stores go
  // before the connection they use. The context member outlives this body, so no callback can post
  // to a dead object.
  ~Handles() {
    {
      // Released before the drain: a handler waiting for this lock would otherwise keep the drain
      // waiting for it.
      const std::lock_guard<std::mutex> held(box->lock);
      box->context = nullptr;
    }
    if (sub != nullptr) {
      // Waits for a handler that runs now: none is left to reach the mailbox.
      if (natsSubscription_Drain(sub) == NATS_OK)
        natsSubscription_WaitForDrainCompletion(sub, 2000);
      natsSubscription_Destroy(sub);
    }
    if (kv != nullptr) kvStore_Destroy(kv);
    if (js != nullptr) jsCtx_Destroy(js);
    if (nc != nullptr) {
      // Leads to onClosed, which frees box; it must not be used from here on.
      natsConnection_Close(nc);
      natsConnection_Destroy(nc);
    } else {
      delete box;  // no connection, no callback to free it
    }
    if (opts != nullptr) natsOptions_Destroy(opts);
  }
};

NatsBridge::NatsBridge(QString replica, std::int64_t leaseMs, std::int64_t graceMs, QObject* parent)
    : QObject(parent), replica_(std::move(replica)), leaseMs_(leaseMs), graceMs_(graceMs) {}

// Defined here because unique_ptr needs Handles to be complete to delete it.
NatsBridge::~NatsBridge() = default;

QByteArray NatsBridge::subject(const QString& replica) {
  return "buzzpanel.relay." + replica.toLatin1();
}

bool NatsBridge::open(const QString& url, QString* error) {
  auto h = std::make_unique<Handles>();
  const auto fail = [error](const char* what, natsStatus s) {
    if (error != nullptr)
      *error = QStringLiteral("%1: %2 (%3)")
                   .arg(QLatin1String(what), QLatin1String(natsStatus_GetText(s)),
                        QString::fromUtf8(nats_GetLastError(nullptr)));
    return false;
  };
  h->box->bridge = this;
  h->box->context = h->context.get();
  // Queued calls run on the context's thread, so it must be the bridge's own, even when open() is
  // called from another.
  h->context->moveToThread(thread());
  natsStatus s = natsOptions_Create(&h->opts);
  if (s == NATS_OK) s = natsOptions_SetURL(h->opts, url.toUtf8().constData());
  // A server that restarts is waited for without end; the rooms live on here.
  if (s == NATS_OK) s = natsOptions_SetMaxReconnect(h->opts, -1);
  if (s == NATS_OK) s = natsOptions_SetReconnectWait(h->opts, 250);
  if (s == NATS_OK) s = natsOptions_SetReconnectedCB(h->opts, onReconnected, h->box);
  if (s == NATS_OK) s = natsOptions_SetClosedCB(h->opts, onClosed, h->box);
  if (s == NATS_OK) s = natsOptions_SetTimeout(h->opts, kRequestMs);
  if (s == NATS_OK) s = natsConnection_Connect(&h->nc, h->opts);
  if (s != NATS_OK) return fail("cannot connect to NATS", s);
  jsOptions jo;
  jsOptions_Init(&jo);
  jo.Wait = kRequestMs;
  s = natsConnection_JetStream(&h->js, h->nc, &jo);
  if (s != NATS_OK) return fail("no JetStream", s);
  // Lent to h_ because bindBucket works on it, then taken back so that a failed subscription still
  // cleans up on return.
  h_ = std::move(h);
  s = static_cast<natsStatus>(bindBucket());
  if (s != NATS_OK) {
    h_.reset();
    return fail("no key-value bucket", s);
  }
  h = std::move(h_);
  s = natsConnection_Subscribe(&h->sub, h->nc, subject(replica_).constData(), onMessage, h->box);
  // Waits for the server's answer, so messages published after open() returns find the
  // subscription in place.
  if (s == NATS_OK) s = natsConnection_Flush(h->nc);
  if (s != NATS_OK) return fail("cannot subscribe", s);
  h_ = std::move(h);
  return true;
}

int NatsBridge::bindBucket() {
  kvStore* kv = nullptr;
  natsStatus s = js_KeyValue(&kv, h_->js, kBucket);
  if (s == NATS_NOT_FOUND) {
    kvConfig cfg;
    kvConfig_Init(&cfg);
    cfg.Bucket = kBucket;
    cfg.History = 1;
    // For example, a 15000 ms lease and 60000 ms grace make 75000 ms, or 75,000,000,000 ns. Set
    // only when the bucket is made here; one that exists keeps its own limit.
    cfg.TTL = (leaseMs_ + graceMs_) * 1'000'000;  // nanoseconds
    s = js_CreateKeyValue(&kv, h_->js, &cfg);
  }
  if (s != NATS_OK) return s;
  // Only a successful bind replaces the old handle; a failed rebind leaves it in place.
  if (h_->kv != nullptr) kvStore_Destroy(h_->kv);
  h_->kv = kv;
  return NATS_OK;
}

void NatsBridge::rebind() {
  if (connected()) bindBucket();
}

bool NatsBridge::connected() const {
  return h_ != nullptr && natsConnection_Status(h_->nc) == NATS_CONN_STATUS_CONNECTED;
}

QByteArray NatsBridge::encode(const Lease& lease) const {
  // The owner is this replica whatever lease.owner says; revision and age are left out, as find()
  // takes them from the server's entry.
  return QJsonDocument(QJsonObject{{"owner", replica_},
                                   {"check", QString::fromLatin1(lease.check)},
                                   {"lang", lease.lang},
                                   {"graceMs", static_cast<qint64>(lease.graceMs)}})
      .toJson(QJsonDocument::Compact);
}

std::uint64_t NatsBridge::claim(const QString& code, const Lease& lease) {
  if (!connected()) return 0;
  std::uint64_t rev = 0;
  const QByteArray value = encode(lease);
  const natsStatus s = kvStore_Create(&rev, h_->kv, code.toLatin1().constData(), value.constData(),
                                      static_cast<int>(value.size()));
  return s == NATS_OK ? rev : 0;
}

std::uint64_t NatsBridge::renew(const QString& code, const Lease& lease, std::uint64_t revision) {
  // 0 is what a failed claim or renewal returns. As an expected revision it would mean that no
  // record exists, so NATS could create one instead of replacing it.
  if (!connected() || revision == 0) return 0;
  std::uint64_t rev = 0;
  const QByteArray value = encode(lease);
  const natsStatus s = kvStore_Update(&rev, h_->kv, code.toLatin1().constData(), value.constData(),
                                      static_cast<int>(value.size()), revision);
  return s == NATS_OK ? rev : 0;
}

NatsBridge::Found NatsBridge::find(const QString& code, Lease* lease) {
  // An outage is kept apart from No, so that a caller need not take a room for free while the
  // server is silent.
  if (!connected()) return Found::Unknown;
  kvEntry* e = nullptr;
  const natsStatus s = kvStore_Get(&e, h_->kv, code.toLatin1().constData());
  if (s == NATS_NOT_FOUND) return Found::No;
  if (s != NATS_OK || e == nullptr) return Found::Unknown;
  // A value that is not a JSON object becomes an empty one, so its owner is empty and the record
  // counts as No below.
  const QJsonObject o =
      QJsonDocument::fromJson(
          QByteArray(static_cast<const char*>(kvEntry_Value(e)), kvEntry_ValueLen(e)))
          .object();
  Lease l;
  l.owner = o.value("owner").toString();
  l.check = o.value("check").toString().toLatin1();
  l.lang = o.value("lang").toString();
  l.graceMs = o.value("graceMs").toInteger();
  l.revision = kvEntry_Revision(e);
  // The server's stamp is in nanoseconds and is set against the local clock, so a clock behind the
  // server's can give a negative age.
  l.renewedMs = QDateTime::currentMSecsSinceEpoch() - kvEntry_Created(e) / 1'000'000;
  kvEntry_Destroy(e);
  if (l.owner.isEmpty()) return Found::No;  // not a record of ours
  if (lease != nullptr) *lease = l;
  return Found::Yes;
}

void NatsBridge::release(const QString& code) {
  Lease l;
  // Another replica's by now (its console took it there): not ours to remove.
  if (find(code, &l) != Found::Yes || l.owner != replica_) return;
  kvStore_Purge(h_->kv, code.toLatin1().constData(), nullptr);
}

void NatsBridge::publish(const QString& replica, const QByteArray& message) {
  if (h_ == nullptr) return;
  // Not held back while disconnected: nats.c buffers messages until it reconnects. The result is
  // ignored, so delivery is not assured.
  natsConnection_Publish(h_->nc, subject(replica).constData(), message.constData(),
                         static_cast<int>(message.size()));
}

}  // namespace buzzrelay
