#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QEventLoop;
class QWebSocket;

namespace buzz::bench {

// The rooms of the relay bench, as consoles and phones on loopback see them:
// each room a console's link (/console) that creates it and a number of
// phones (/ws?room=CODE). The consoles play their part of the relay's
// protocol (doc/relay-protocol.md): each new peer is greeted with a hello,
// each frame a phone sends is answered with a result frame to that phone.
// Phones answer a hello with a join. Everything runs on the caller's thread
// and event loop; the calls that wait run it.
class RoomLoad : public QObject {
  Q_OBJECT
 public:
  // port: the relay's on 127.0.0.1.
  RoomLoad(quint16 port, int phonesPerRoom, QObject* parent = nullptr);
  ~RoomLoad() override;

  // Opens rooms until `rooms` are ready (every phone announced to its
  // console and greeted), at most `concurrent` of them being set up at once;
  // false, with what went wrong on stderr, when that takes over timeoutMs or
  // the relay refuses one.
  bool open(int rooms, int concurrent, int timeoutMs);
  int ready() const { return ready_; }

  // One frame from room's console to its phone: the console's "send" of
  // text, timed from just before it is written to the moment the phone has
  // it. Nanoseconds; -1 when it did not come within timeoutMs.
  std::int64_t hop(int room, int phone, const QString& text, int timeoutMs);

  // Every phone presses once per periodMs (the phones spread evenly over
  // the period), for durationMs; each press is answered by its console.
  // Returns the presses sent; the answers still under way are taken in by
  // roundTrips.
  int press(int periodMs, int durationMs);
  // After press: runs settleMs for the last answers, then gives the round
  // trips phone -> console -> phone, in microseconds.
  std::vector<double> roundTrips(int settleMs);

  // Closes every socket and waits (at most timeoutMs) until they are closed.
  void close(int timeoutMs);

 private:
  struct Room;
  void startRoom();
  void openPhone(int room);
  void onConsoleText(int room, const QString& text);
  void onPhoneText(int room, int phone, const QString& text);
  void sendTo(Room& room, std::uint64_t peer, const QString& text);
  void fail(const QString& why);

  quint16 port_;
  int phonesPerRoom_;
  QElapsedTimer clock_;
  std::vector<std::unique_ptr<Room>> rooms_;
  int wanted_ = 0;
  int settingUp_ = 0;
  int ready_ = 0;
  bool failed_ = false;
  bool closing_ = false;  // what the relay tells of the closing is no failure
  QEventLoop* waiting_ = nullptr;
  // The hop being timed: room, phone, and when it came.
  int hopRoom_ = -1;
  int hopPhone_ = -1;
  std::int64_t hopReceivedNs_ = -1;
  bool pressing_ = false;
  std::vector<double> trips_;
};

}  // namespace buzz::bench
