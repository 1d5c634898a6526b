#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "LanSettings.h"
#include "PackMediaRoute.h"
#include "PeerListener.h"
#include "ResultsRoute.h"

class QTcpSocket;
class QWebSocketServer;

namespace buzznet {

class HttpGate;

// The LAN's listener: the server's TCP port (HttpGate: the embedded pages,
// the request heads within their bounds, the hand-over of upgrades), and
// each WebSocket that completes its handshake handed out as a LanPeer. Every
// byte a peer sends passes the LanSocket's FrameGuard before Qt reads it.
//
// The sockets are its children. Runs on the UI thread.
class LanListener : public QObject, public PeerListener {
  Q_OBJECT
 public:
  using Clock = std::function<std::int64_t()>;             // microseconds, the server's
  using StatusLine = std::function<void(const QString&)>;  // a refusal, for the quiz master

  // clock and status must stay callable while it listens.
  LanListener(Clock clock, StatusLine status, QObject* parent = nullptr);
  ~LanListener() override;

  // Listens on settings' address and port; false with Qt's reason in error.
  bool listen(const LanSettings& settings, QString* error);
  // Closes the port and drops the connections not handed out yet. Those
  // handed out stay their owner's.
  void close();
  bool listening() const;
  quint16 port() const;
  // Closes the connections whose request head did not come in time; nowUs on clock.
  void expire(std::int64_t nowUs);
  // Serves "/results.json" from route (not owned, outlives the listener); null: 404.
  void setResultsRoute(const ResultsRoute* route);
  // Serves the hall's question pictures from route (the same); null: 404.
  void setPackMediaRoute(const PackMediaRoute* route);

 private:
  void upgrade(QTcpSocket* socket);
  void onNewWebSocket();

  HttpGate* gate_ = nullptr;
  QWebSocketServer* ws_ = nullptr;
  std::vector<QPointer<QTcpSocket>> upgrading_;  // handed to ws_, handshake not done
  qint64 maxUnsentBytes_ = 0;
};

}  // namespace buzznet
