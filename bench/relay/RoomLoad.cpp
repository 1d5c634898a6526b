/*
 * Plays consoles and phones against a relay on loopback, all driven by one event loop. open()
 * builds rooms through a chain of replies: create, room code, phone, open notice, hello, then the
 * next phone or the next room. On open rooms, hop() times one console-to-phone message, while
 * press() and then roundTrips() time presses answered by the console. open(), hop() and press()
 * wait in a local loop published through waiting_, which handlers quit early, so these calls must
 * not overlap.
 */
#include "RoomLoad.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <cstdio>
#include <unordered_map>

namespace buzz::bench {

struct RoomLoad::Room {
  QWebSocket* console = nullptr;
  QString code;
  std::vector<QWebSocket*> phones;
  // Shares its index with phones: a phone is opened after the one before it was announced, so
  // announcement order is opening order.
  std::vector<std::uint64_t> peers;  // the relay's id of each phone
  std::unordered_map<std::uint64_t, int> phoneOf;
  std::vector<std::int64_t> pressSentNs;  // 0: no press waiting
  int announced = 0;
};

namespace {

QString compact(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A hello as big as the console's LAN hello, roughly.
const QString kHello = QStringLiteral(
    "{\"type\":\"hello\",\"v\":1,\"game\":\"brainring\",\"phase\":\"idle\",\"teams\":["
    "{\"row\":1,\"name\":\"Эрудиты\"},{\"row\":2,\"name\":\"Знатоки\"}],\"lang\":\"ru\"}");
const QString kJoin = QStringLiteral("{\"type\":\"join\",\"code\":\"480215\",\"row\":1}");
const QString kPress = QStringLiteral("{\"type\":\"press\",\"t\":123456789}");
const QString kResult = QStringLiteral("{\"type\":\"result\",\"press\":1,\"first\":true}");

}  // namespace

RoomLoad::RoomLoad(quint16 port, int phonesPerRoom, QObject* parent)
    : QObject(parent), port_(port), phonesPerRoom_(phonesPerRoom) {
  clock_.start();
}

RoomLoad::~RoomLoad() = default;

void RoomLoad::fail(const QString& why) {
  // While close() runs, phones leaving are expected, so a "closed" notice is no failure then.
  if (closing_) return;
  if (!failed_) std::fprintf(stderr, "bench-relay: %s\n", why.toLocal8Bit().constData());
  failed_ = true;
  if (waiting_ != nullptr) waiting_->quit();
}

bool RoomLoad::open(int rooms, int concurrent, int timeoutMs) {
  // Counts rooms already open, so a second call adds to them: with 10 open and rooms = 5 it waits
  // for 15.
  wanted_ = static_cast<int>(rooms_.size()) + rooms;
  QEventLoop loop;
  waiting_ = &loop;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // Starts the first chains; each finished room starts its successor in onConsoleText(), which
  // keeps about this many in setup at once.
  for (int i = 0; i < concurrent && static_cast<int>(rooms_.size()) < wanted_; ++i) startRoom();
  if (ready_ < wanted_ && !failed_) loop.exec();
  waiting_ = nullptr;
  if (ready_ < wanted_ && !failed_)
    std::fprintf(stderr, "bench-relay: %d of %d rooms ready after %d ms\n", ready_, wanted_,
                 timeoutMs);
  return ready_ == wanted_ && !failed_;
}

void RoomLoad::startRoom() {
  // Handlers capture the index and look the room up again. Rooms sit behind unique_ptr, so a Room&
  // held by a caller survives the vector growing here.
  const int index = static_cast<int>(rooms_.size());
  rooms_.push_back(std::make_unique<Room>());
  Room& room = *rooms_.back();
  ++settingUp_;
  room.console = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  connect(room.console, &QWebSocket::connected, this, [this, index] {
    rooms_[index]->console->sendTextMessage(
        compact({{"type", "create"}, {"v", 1}, {"lang", "ru"}}));
  });
  connect(room.console, &QWebSocket::textMessageReceived, this,
          [this, index](const QString& text) { onConsoleText(index, text); });
  room.console->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/console").arg(port_)));
}

void RoomLoad::openPhone(int index) {
  Room& room = *rooms_[index];
  const int k = static_cast<int>(room.phones.size());
  auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  room.phones.push_back(ws);
  room.pressSentNs.push_back(0);
  connect(ws, &QWebSocket::textMessageReceived, this,
          [this, index, k](const QString& text) { onPhoneText(index, k, text); });
  ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?room=%2").arg(port_).arg(room.code)));
}

// The peer id travels as a JSON number through a double, exact up to 2^53.
void RoomLoad::sendTo(Room& room, std::uint64_t peer, const QString& text) {
  room.console->sendTextMessage(
      compact({{"type", "send"}, {"peer", static_cast<double>(peer)}, {"text", text}}));
}

void RoomLoad::onConsoleText(int index, const QString& text) {
  Room& room = *rooms_[index];
  const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString type = o.value(QLatin1String("type")).toString();
  const auto peer = static_cast<std::uint64_t>(o.value(QLatin1String("peer")).toDouble());
  if (type == QLatin1String("text")) {
    sendTo(room, peer, kResult);
  } else if (type == QLatin1String("open")) {
    const int k = room.announced++;
    room.peers.push_back(peer);
    room.phoneOf[peer] = k;
    sendTo(room, peer, kHello);
    // Phones join one at a time; the last one makes the room ready and hands its setup slot to the
    // next room.
    if (room.announced < phonesPerRoom_) {
      openPhone(index);
    } else {
      --settingUp_;
      ++ready_;
      if (static_cast<int>(rooms_.size()) < wanted_) startRoom();
      if (ready_ == wanted_ && waiting_ != nullptr) waiting_->quit();
    }
  } else if (type == QLatin1String("room")) {
    room.code = o.value(QLatin1String("room")).toString();
    openPhone(index);
  } else if (type == QLatin1String("closed")) {
    fail(QStringLiteral("room %1 lost a phone: %2").arg(index).arg(text));
  } else if (type == QLatin1String("error")) {
    fail(QStringLiteral("room %1's console was refused: %2").arg(index).arg(text));
  }
}

void RoomLoad::onPhoneText(int index, int k, const QString& text) {
  const std::int64_t now = clock_.nsecsElapsed();
  Room& room = *rooms_[index];
  // The first text to reach the awaited phone ends the hop whatever it says, and skips the
  // handling below, so the phone should be quiet otherwise.
  if (index == hopRoom_ && k == hopPhone_) {
    hopReceivedNs_ = now;
    hopRoom_ = hopPhone_ = -1;
    if (waiting_ != nullptr) waiting_->quit();
    return;
  }
  if (text.startsWith(QLatin1String("{\"type\":\"result\""))) {
    std::int64_t& sent = room.pressSentNs[static_cast<std::size_t>(k)];
    // Nanoseconds to microseconds: 250000 ns is stored as 250.0.
    if (sent != 0 && pressing_) trips_.push_back((now - sent) / 1000.0);
    sent = 0;
  } else if (text.startsWith(QLatin1String("{\"type\":\"hello\""))) {
    room.phones[static_cast<std::size_t>(k)]->sendTextMessage(kJoin);
  } else if (text.startsWith(QLatin1String("{\"type\":\"error\""))) {
    fail(QStringLiteral("room %1's phone %2 was told: %3").arg(index).arg(k).arg(text));
  }
}

std::int64_t RoomLoad::hop(int room, int phone, const QString& text, int timeoutMs) {
  Room& r = *rooms_[static_cast<std::size_t>(room)];
  // Built before the clock is read, so the JSON work stays out of the measured time.
  const QString envelope =
      compact({{"type", "send"}, {"peer", static_cast<double>(r.peers[phone])}, {"text", text}});
  QEventLoop loop;
  waiting_ = &loop;
  hopRoom_ = room;
  hopPhone_ = phone;
  hopReceivedNs_ = -1;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  const std::int64_t sent = clock_.nsecsElapsed();
  r.console->sendTextMessage(envelope);
  // Pushes the frame to the socket now instead of when the event loop next runs.
  r.console->flush();
  if (hopReceivedNs_ < 0) loop.exec();
  waiting_ = nullptr;
  hopRoom_ = hopPhone_ = -1;
  return hopReceivedNs_ < 0 ? -1 : hopReceivedNs_ - sent;
}

// Returns the number of presses sent. Each phone keeps one send time, so periodMs must exceed a
// round trip for an answer to match its own press.
int RoomLoad::press(int periodMs, int durationMs) {
  trips_.clear();
  pressing_ = true;
  std::vector<std::pair<int, int>> phones;
  for (int i = 0; i < static_cast<int>(rooms_.size()); ++i)
    for (int k = 0; k < static_cast<int>(rooms_[i]->phones.size()); ++k) phones.emplace_back(i, k);
  // Phone j presses at j * period / phones, then every period.
  const double perMs = static_cast<double>(phones.size()) / periodMs;
  const std::int64_t start = clock_.elapsed();
  std::size_t next = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  connect(&tick, &QTimer::timeout, this, [&] {
    const double due = (clock_.elapsed() - start) * perMs;
    // Sends everything due since the last tick, so a late tick does not lower the rate. With 100
    // phones and a 2000 ms period perMs is 0.05; 100 ms in, due is 5 and phones 0 to 4 have
    // pressed.
    while (static_cast<double>(next) < due) {
      const auto [i, k] = phones[next % phones.size()];
      Room& room = *rooms_[static_cast<std::size_t>(i)];
      room.pressSentNs[static_cast<std::size_t>(k)] = clock_.nsecsElapsed();
      room.phones[static_cast<std::size_t>(k)]->sendTextMessage(kPress);
      ++next;
    }
  });
  QEventLoop loop;
  waiting_ = &loop;
  tick.start(5);
  QTimer::singleShot(durationMs, &loop, &QEventLoop::quit);
  loop.exec();
  waiting_ = nullptr;
  return static_cast<int>(next);
}

// pressing_ stays set after press() so that answers arriving during this wait still count; the
// move then hands the samples to the caller.
std::vector<double> RoomLoad::roundTrips(int settleMs) {
  QEventLoop loop;
  QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
  loop.exec();
  pressing_ = false;
  return std::move(trips_);
}

void RoomLoad::close(int timeoutMs) {
  closing_ = true;
  int open = 0;
  QEventLoop loop;
  auto closeOne = [&](QWebSocket* ws) {
    // An unconnected socket would emit no disconnected signal, and counting it would hold the loop
    // until the timeout.
    if (ws->state() == QAbstractSocket::UnconnectedState) return;
    ++open;
    connect(ws, &QWebSocket::disconnected, &loop, [&] {
      if (--open == 0) loop.quit();
    });
    ws->close();
  };
  for (const auto& room : rooms_) {
    for (QWebSocket* ws : room->phones) closeOne(ws);
    closeOne(room->console);
  }
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // Skipped when nothing was open or every socket dropped at once, as a quit before exec() has no
  // effect.
  if (open > 0) loop.exec();
  for (const auto& room : rooms_) {
    for (QWebSocket* ws : room->phones) ws->deleteLater();
    room->console->deleteLater();
  }
  rooms_.clear();
  ready_ = wanted_ = settingUp_ = 0;
  closing_ = false;
}

}  // namespace buzz::bench
