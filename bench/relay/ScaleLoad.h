#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

class QEventLoop;
class QWebSocket;

namespace buzz::bench {

// A share of the scale-out bench's rooms, in one process: each room a
// console's link that creates it on one relay and 8 phones that reach it on
// their own relays (phone k of room r on relay (r + k) % relays, the console
// on relay r % relays, so most phones are on another replica than their
// console). The consoles play the LAN server's part as the relay carries it:
// each new peer greeted with a hello, a phone's join starts its pings at the
// PingScheduler's pace between questions (a burst of 8, 40 ms apart, then one
// every 250 ms, and the others of the room pinged at most 50 ms after a
// press), each press answered with a result. Phones answer a hello with a
// join and each ping with a pong at once. Runs on the caller's thread.
class ScaleLoad : public QObject {
  Q_OBJECT
 public:
  // Hop times in 10 µs buckets up to 1 s, the last bucket holding the rest.
  static constexpr int kBuckets = 100'001;
  static constexpr double kBucketUs = 10.0;
  struct Counts {
    std::int64_t framesSent = 0;      // by consoles (envelopes) and phones, in the window
    std::int64_t framesReceived = 0;  // by consoles (envelopes) and phones, in the window
    std::int64_t presses = 0;
    std::int64_t pings = 0;
    std::vector<std::int64_t> down;  // console -> relay -> phone: pings and results
    std::vector<std::int64_t> up;    // phone -> relay(s) -> console: pongs and presses
  };

  // ports: the relays' on 127.0.0.1; firstRoom: this share's first room
  // number in the whole run (which relay a console and a phone use).
  ScaleLoad(std::vector<quint16> ports, int firstRoom, int phonesPerRoom,
            QObject* parent = nullptr);
  ~ScaleLoad() override;

  // Opens rooms until `rooms` are ready (every phone joined), at most
  // `concurrent` being set up at once; the pings run from each join on.
  // False, with what went wrong on stderr, after timeoutMs or a refusal.
  bool open(int rooms, int concurrent, int timeoutMs);

  // Counts frames and hops for durationMs while every phone presses once per
  // pressPeriodMs (spread evenly over the period).
  Counts run(int pressPeriodMs, int durationMs);

  // Closes every socket and waits (at most timeoutMs).
  void close(int timeoutMs);

 private:
  struct Room;
  struct Phone;
  void startRoom();
  void openPhone(int room);
  void onConsoleText(int room, const QString& text);
  void onPhoneText(int room, int phone, const QString& text);
  void sendTo(Room& room, std::uint64_t peer, const QString& text);
  void pingDue();
  void record(std::vector<std::int64_t>& histogram, std::int64_t ns);
  void fail(const QString& why);

  std::vector<quint16> ports_;
  int firstRoom_;
  int phonesPerRoom_;
  QElapsedTimer clock_;
  std::vector<std::unique_ptr<Room>> rooms_;
  int wanted_ = 0;
  int ready_ = 0;
  bool failed_ = false;
  bool closing_ = false;
  bool counting_ = false;
  Counts counts_;
  QEventLoop* waiting_ = nullptr;
  QTimer pingTick_;
};

}  // namespace buzz::bench
