/*
 * Runs a local WebSocket server that routes JSON frames between one console socket and numbered
 * peer sockets. accept() sorts each new socket by its URL path; a console link becomes the current
 * console once onConsole() has taken its create or reclaim frame, while a peer gets an id at once
 * that names it in the console's frames. The room, the secret and the peer map are kept apart from
 * the console socket, so they outlast a cut link. The work is done in Qt signal handlers, so a
 * test has to run an event loop for frames to move.
 */
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstdint>
#include <map>
#include <utility>

namespace buzznet::testing {

// A relay on loopback that speaks the console's side of
// doc/relay-protocol.md and nothing more: one room, its secret, peers on
// /ws?room=CODE held while the console is away and announced again when it
// reclaims the room. No bounds, no TLS: it is the console's listener under
// test. It can cut the console's link and send it any frame.
class FakeRelay : public QObject {
 public:
  FakeRelay() : server_("fake-relay", QWebSocketServer::NonSecureMode) {
    // Port 0 lets the system pick a free port, so several relays can run side by side; port()
    // reads back the one chosen.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* s = server_.nextPendingConnection()) accept(s);
    });
  }
  // The sockets go before the server that made them.
  ~FakeRelay() override {
    for (QWebSocket* s : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
      // A socket may report its disconnection while it is being deleted; cutting the handlers
      // first keeps them from sending to other sockets in mid-teardown.
      s->disconnect(this);
      delete s;
    }
  }
  quint16 port() const { return server_.serverPort(); }
  QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(port()); }
  const QString& room() const { return room_; }
  const QString& secret() const { return secret_; }
  bool consoleHere() const { return console_ != nullptr; }
  int consoleLinks() const { return links_; }
  // Every frame the console sent, in order.
  QList<QJsonObject> fromConsole;

  // Cuts the console's link at once, as a dropped network does.
  void dropConsole() {
    if (console_ != nullptr) console_->abort();
  }
  // Forgets the room, as a relay whose grace ran out.
  void forgetRoom() {
    room_.clear();
    secret_.clear();
  }
  // The frame goes out as it stands, without a check that it is JSON, and is dropped when no
  // console is current.
  void toConsole(const QString& frame) {
    if (console_ != nullptr) console_->sendTextMessage(frame);
  }

 private:
  static QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
  }
  static QString randomWord(const char* alphabet, int n) {
    QString out;
    const int size = static_cast<int>(qstrlen(alphabet));
    for (int i = 0; i < n; ++i) out += QChar(alphabet[QRandomGenerator::global()->bounded(size)]);
    return out;
  }

  void accept(QWebSocket* s) {
    // Makes the socket a direct child of the relay, which is where the destructor looks for it.
    s->setParent(this);
    const QUrl url = s->requestUrl();
    if (url.path() == "/console") {
      ++links_;
      connect(s, &QWebSocket::textMessageReceived, this,
              [this, s](const QString& t) { onConsole(s, t); });
      connect(s, &QWebSocket::disconnected, this, [this, s] {
        // A link that a newer create or reclaim has replaced must not clear console_ or tell the
        // peers that the console is away.
        if (console_ == s) {
          console_ = nullptr;
          for (auto& [id, p] : peers_) {
            if (p != nullptr)
              p->sendTextMessage(compact({{"type", "error"}, {"code", "console-away"}}));
          }
        }
        s->deleteLater();
      });
      return;
    }
    // The test for an empty room_ matters after forgetRoom() or an end frame: a missing room
    // parameter reads as empty too and would otherwise match.
    if (url.path() != "/ws" || room_.isEmpty() || QUrlQuery(url).queryItemValue("room") != room_) {
      s->sendTextMessage(compact({{"type", "error"}, {"code", "bad-room"}}));
      s->close(QWebSocketProtocol::CloseCodePolicyViolated, "bad-room");
      return;
    }
    const std::uint64_t id = nextPeer_++;
    peers_[id] = s;
    // Text that arrives while the console is away is dropped, not queued for the reclaim.
    connect(s, &QWebSocket::textMessageReceived, this, [this, id](const QString& t) {
      if (console_ != nullptr)
        console_->sendTextMessage(compact({{"type", "text"}, {"peer", qint64(id)}, {"text", t}}));
    });
    // The id is already out of peers_ if the console closed this peer or ended the room, so
    // "closed" reports just the peers that went by themselves.
    connect(s, &QWebSocket::disconnected, this, [this, id, s] {
      if (peers_.erase(id) != 0 && console_ != nullptr)
        console_->sendTextMessage(
            compact({{"type", "closed"}, {"peer", qint64(id)}, {"why", "left"}}));
      s->deleteLater();
    });
    if (console_ != nullptr) announce(id);
  }
  // Uses console_ unchecked, so callers make sure it is set: accept() tests it and reclaim assigns
  // it first.
  void announce(std::uint64_t id) {
    console_->sendTextMessage(compact(
        {{"type", "open"}, {"peer", qint64(id)}, {"path", "/ws"}, {"from", "a1b2c3d4e5f60718"}}));
  }
  void onConsole(QWebSocket* s, const QString& text) {
    const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
    fromConsole.append(m);
    const QString type = m.value("type").toString();
    if (type == "create") {
      room_ = randomWord("abcdefghjkmnpqrstuvwxyz23456789", 16);
      secret_ = randomWord("0123456789abcdef", 64);
      console_ = s;
      s->sendTextMessage(compact({{"type", "room"},
                                  {"v", 1},
                                  {"room", room_},
                                  {"secret", secret_},
                                  {"graceMs", 60000},
                                  {"maxPeers", 64}}));
    } else if (type == "reclaim") {
      if (room_.isEmpty() || m.value("room").toString() != room_ ||
          m.value("secret").toString() != secret_) {
        s->sendTextMessage(compact({{"type", "error"}, {"code", "refused"}}));
        s->close(QWebSocketProtocol::CloseCodePolicyViolated, "refused");
        return;
      }
      console_ = s;
      s->sendTextMessage(compact({{"type", "reclaimed"}, {"v", 1}, {"room", room_}}));
      for (auto& [id, p] : peers_) announce(id);
    } else if (type == "send") {
      // A frame without a peer number reads as 0, which matches nobody because ids start at 1.
      const auto it = peers_.find(static_cast<std::uint64_t>(m.value("peer").toDouble()));
      if (it != peers_.end() && it->second != nullptr)
        it->second->sendTextMessage(m.value("text").toString());
    } else if (type == "close") {
      const auto it = peers_.find(static_cast<std::uint64_t>(m.value("peer").toDouble()));
      if (it != peers_.end()) {
        // Copied because erase destroys the map's own pointer, and the erase comes before the
        // close to keep the disconnect handler silent.
        QPointer<QWebSocket> p = it->second;
        peers_.erase(it);
        if (p != nullptr)
          p->close(static_cast<QWebSocketProtocol::CloseCode>(m.value("code").toInt()),
                   m.value("reason").toString());
      }
    } else if (type == "end") {
      // Emptying peers_ first also lets the loop walk a map that no disconnect handler can change.
      const auto peers = std::exchange(peers_, {});
      for (auto& [id, p] : peers) {
        if (p != nullptr) p->close(QWebSocketProtocol::CloseCodeGoingAway, "stopped");
      }
      room_.clear();
    }
  }

  QWebSocketServer server_;
  QPointer<QWebSocket> console_;
  int links_ = 0;
  QString room_;
  QString secret_;
  std::map<std::uint64_t, QPointer<QWebSocket>> peers_;
  std::uint64_t nextPeer_ = 1;
};

}  // namespace buzznet::testing
