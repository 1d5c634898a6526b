#include "NatsBridge.h"

#include <nats/nats.h>

#include <QMetaObject>
#include <QPointer>

namespace buzzrelay {

namespace {

constexpr const char* kBucket = "buzzpanel-relay-rooms";

// What the delivery threads hand on: the bridge, reached only on its thread.
struct Mailbox {
  QPointer<NatsBridge> bridge;
  QObject* context = nullptr;
};

void onMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
  auto* box = static_cast<Mailbox*>(closure);
  const QByteArray data(natsMsg_GetData(msg), natsMsg_GetDataLength(msg));
  natsMsg_Destroy(msg);
  QPointer<NatsBridge> bridge = box->bridge;
  QMetaObject::invokeMethod(
      box->context,
      [bridge, data] {
        if (bridge != nullptr) emit bridge->message(data);
      },
      Qt::QueuedConnection);
}

}  // namespace

struct NatsBridge::Handles {
  natsConnection* nc = nullptr;
  natsSubscription* sub = nullptr;
  jsCtx* js = nullptr;
  kvStore* kv = nullptr;
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  Mailbox box;

  ~Handles() {
    if (sub != nullptr) {
      // Waits for a handler that runs now: none is left to reach the mailbox.
      if (natsSubscription_Drain(sub) == NATS_OK)
        natsSubscription_WaitForDrainCompletion(sub, 2000);
      natsSubscription_Destroy(sub);
    }
    if (kv != nullptr) kvStore_Destroy(kv);
    if (js != nullptr) jsCtx_Destroy(js);
    if (nc != nullptr) {
      natsConnection_Close(nc);
      natsConnection_Destroy(nc);
    }
  }
};

NatsBridge::NatsBridge(QString replica, std::int64_t leaseMs, QObject* parent)
    : QObject(parent), replica_(std::move(replica)), leaseMs_(leaseMs) {}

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
  natsStatus s = natsConnection_ConnectTo(&h->nc, url.toUtf8().constData());
  if (s != NATS_OK) return fail("cannot connect to NATS", s);
  s = natsConnection_JetStream(&h->js, h->nc, nullptr);
  if (s != NATS_OK) return fail("no JetStream", s);
  s = js_KeyValue(&h->kv, h->js, kBucket);
  if (s == NATS_NOT_FOUND) {
    kvConfig cfg;
    kvConfig_Init(&cfg);
    cfg.Bucket = kBucket;
    cfg.History = 1;
    cfg.TTL = leaseMs_ * 1'000'000;  // nanoseconds
    s = js_CreateKeyValue(&h->kv, h->js, &cfg);
  }
  if (s != NATS_OK) return fail("no key-value bucket", s);
  h->box.bridge = this;
  h->box.context = h->context.get();
  h->context->moveToThread(thread());
  s = natsConnection_Subscribe(&h->sub, h->nc, subject(replica_).constData(), onMessage, &h->box);
  if (s == NATS_OK) s = natsConnection_Flush(h->nc);
  if (s != NATS_OK) return fail("cannot subscribe", s);
  h_ = std::move(h);
  return true;
}

std::uint64_t NatsBridge::claim(const QString& code) {
  if (h_ == nullptr) return 0;
  std::uint64_t rev = 0;
  const QByteArray owner = replica_.toLatin1();
  const natsStatus s = kvStore_Create(&rev, h_->kv, code.toLatin1().constData(), owner.constData(),
                                      static_cast<int>(owner.size()));
  return s == NATS_OK ? rev : 0;
}

std::uint64_t NatsBridge::renew(const QString& code, std::uint64_t revision) {
  if (h_ == nullptr) return 0;
  std::uint64_t rev = 0;
  const QByteArray owner = replica_.toLatin1();
  const natsStatus s = kvStore_Update(&rev, h_->kv, code.toLatin1().constData(), owner.constData(),
                                      static_cast<int>(owner.size()), revision);
  return s == NATS_OK ? rev : 0;
}

QString NatsBridge::owner(const QString& code) {
  if (h_ == nullptr) return {};
  kvEntry* e = nullptr;
  if (kvStore_Get(&e, h_->kv, code.toLatin1().constData()) != NATS_OK || e == nullptr) return {};
  const QString who =
      QString::fromLatin1(static_cast<const char*>(kvEntry_Value(e)), kvEntry_ValueLen(e));
  kvEntry_Destroy(e);
  return who;
}

void NatsBridge::release(const QString& code) {
  if (h_ != nullptr) kvStore_Purge(h_->kv, code.toLatin1().constData(), nullptr);
}

void NatsBridge::publish(const QString& replica, const QByteArray& message) {
  if (h_ == nullptr) return;
  natsConnection_Publish(h_->nc, subject(replica).constData(), message.constData(),
                         static_cast<int>(message.size()));
}

}  // namespace buzzrelay
