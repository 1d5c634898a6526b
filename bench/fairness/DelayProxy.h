#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "WifiModel.h"

namespace fairness {

// A TCP proxy in user space that plays venue Wi-Fi for WebSocket clients:
// the HTTP upgrade goes through at once, then every WebSocket frame, either
// way, is held for a delay drawn from the client's own WifiLink and passed
// on whole, never before the frame sent ahead of it. These machines have no
// netem; this is ours.
class DelayProxy : public QObject {
 public:
  // Frames a client sent, as they are handed to the server: the client's
  // connection number (from 0, in the order they connected), the moment
  // (ms of the steady clock) and the unmasked payload.
  using ClientFrame = std::function<void(int conn, double atMs, const QByteArray& payload)>;

  DelayProxy(const WifiModel& model, quint16 serverPort, std::uint64_t seed);
  ~DelayProxy() override;
  quint16 port() const { return server_.serverPort(); }
  void onClientFrame(ClientFrame f) { clientFrame_ = std::move(f); }

  static double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  struct Pipe {
    QTcpSocket* to = nullptr;
    QByteArray buf;
    bool headDone = false;
    bool upward = false;  // client to server
    std::deque<std::pair<double, QByteArray>> due;
    QTimer timer;
  };
  struct Conn {
    int number = 0;
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    std::unique_ptr<WifiLink> link;
    Pipe up;
    Pipe down;
  };
  void accept();
  void feed(Conn& c, Pipe& p, const QByteArray& bytes);
  void flush(Conn& c, Pipe& p);

  const WifiModel& model_;
  quint16 serverPort_;
  std::uint64_t seed_;
  QTcpServer server_;
  std::vector<std::unique_ptr<Conn>> conns_;
  ClientFrame clientFrame_;
};

}  // namespace fairness
