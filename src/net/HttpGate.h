#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "HttpRequest.h"
#include "HttpRoute.h"
#include "PackMediaRoute.h"
#include "ResultsRoute.h"

class QTcpServer;
class QTcpSocket;

namespace buzznet {

// The LAN server's port: takes TCP connections, reads each request head
// within its bounds (HttpRequest, HttpRoute), answers refusals and the
// embedded pages itself, and hands a WebSocket upgrade on with its bytes
// untouched. Past maxPending heads at once, connections wait in the
// listening queue.
//
// The LAN server's table of routes (HttpRoute::of) and its connections,
// LanSockets from a LanTcpServer, are the defaults; another server (the
// relay) gives its own table and listening port. Runs on the UI thread.
// Sockets it answers delete themselves; a socket it hands on belongs to the
// receiver.
class HttpGate : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<std::int64_t()>;              // microseconds, monotonic
  using StatusLine = std::function<void(const QString&)>;   // a refusal, for the quiz master
  using Upgrade = std::function<void(QTcpSocket* socket)>;  // a WebSocket to take over
  // Decides on one head (HttpRoute::of's contract); called for every head.
  using Router = std::function<HttpRoute(const HttpRequest&, HttpRequest::State)>;
  // Makes the listening port, owned by parent; its connections' bytes are the
  // requests in the clear (a TLS port decrypts before the gate reads).
  using ServerFactory = std::function<QTcpServer*(QObject* parent)>;

  // clock, status and upgrade must stay callable while the gate listens.
  HttpGate(Clock clock, StatusLine status, Upgrade upgrade, QObject* parent = nullptr);
  ~HttpGate() override;

  // false with Qt's reason in error when the port cannot be had.
  bool listen(const QHostAddress& address, quint16 port, int maxPending, int headTimeoutMs,
              QString* error);
  // Drops every head still being read and closes the port.
  void close();
  bool listening() const;
  quint16 port() const;
  // Closes the connections whose head did not come within the timeout.
  void expire(std::int64_t nowUs);
  // Set before listen; empty restores the default.
  void setRouter(Router router) { router_ = std::move(router); }
  void setServerFactory(ServerFactory factory) { factory_ = std::move(factory); }
  // Serves "/results.json" from route (not owned, outlives the gate); null: 404.
  void setResultsRoute(const ResultsRoute* route) { results_ = route; }
  // Serves "/pack/media/..." from route (not owned, outlives the gate); null: 404.
  void setPackMediaRoute(const PackMediaRoute* route) { media_ = route; }

 private:
  struct Pending {
    QPointer<QTcpSocket> socket;
    std::int64_t deadlineUs = 0;
  };

  void onNewConnection();
  void onReadable(QTcpSocket* socket);
  void respond(QTcpSocket* socket, int status, const QByteArray& reason,
               const QByteArray& contentType, const QByteArray& body, bool head);
  void drop(QTcpSocket* socket);
  void closeHead(QTcpSocket* socket);
  void forget(QTcpSocket* socket);

  Clock clock_;
  StatusLine status_;
  Upgrade upgrade_;
  Router router_;
  ServerFactory factory_;
  QTcpServer* tcp_ = nullptr;
  int maxPending_ = 32;
  int headTimeoutMs_ = 5000;
  std::vector<Pending> pending_;
  const ResultsRoute* results_ = nullptr;
  const PackMediaRoute* media_ = nullptr;
};

}  // namespace buzznet
