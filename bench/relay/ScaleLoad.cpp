/*
 * Plays both ends of the relay's rooms, consoles and phones, as WebSocket clients on one event
 * loop, and times what passes between them. startRoom opens a console, and the code it gets lets
 * openPhone connect the phones one after another, each once the last has joined. From a phone's
 * join on, pingDue sends it pings through sendTo; onPhoneText answers them, and onConsoleText
 * takes in the pongs and presses. Both ends stamp with the same clock_, so a hop is a plain
 * difference. The order of calls is open, run, close.
 */
#include "ScaleLoad.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>

namespace buzz::bench {

namespace {

// The PingScheduler's pace between questions (src/net/PingScheduler.cpp).
constexpr std::int64_t kPingEveryUs = 250'000;
// The least time between a phone's last ping and one that another phone's press brings forward.
constexpr std::int64_t kPingGapUs = 50'000;
constexpr std::int64_t kBurstGapUs = 40'000;
constexpr int kJoinBurst = 8;

// Texts that go through sendTo may need no escaping but that of quotes. The type comes first in
// each, because the receiving side tells frames apart by how they begin.
const QString kHello = QStringLiteral(
    "{\"type\":\"hello\",\"v\":1,\"game\":\"brainring\",\"phase\":\"idle\",\"teams\":["
    "{\"row\":1,\"name\":\"Эрудиты\"},{\"row\":2,\"name\":\"Знатоки\"}],\"lang\":\"ru\"}");
const QString kJoin = QStringLiteral("{\"type\":\"join\",\"code\":\"480215\",\"row\":1}");
const QString kResult = QStringLiteral("{\"type\":\"result\",\"press\":1,\"first\":true}");

// The number after `key` in a flat JSON text, or -1.
double numberAfter(const QString& text, QLatin1String key) {
  // The first place where key stands counts, so key carries its quotes and colon: with "pt": the
  // text {"type":"pong","id":7,"pt":12.5} gives 12.5. The scan takes digits and dots alone; a sign
  // or a string after the key leaves nothing to convert and gives -1.
  const int at = static_cast<int>(text.indexOf(key));
  if (at < 0) return -1;
  int end = at + static_cast<int>(key.size());
  while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.'))) ++end;
  bool ok = false;
  const double v = QStringView(text).mid(at + key.size(), end - at - key.size()).toDouble(&ok);
  return ok ? v : -1;
}

}  // namespace

struct ScaleLoad::Phone {
  QWebSocket* ws = nullptr;
  std::uint64_t peer = 0;  // the console's id of it
  bool joined = false;
  // Pings still to be followed by the short burst gap; set at the join.
  int burstLeft = 0;
  std::int64_t nextPingUs = 0;
  std::int64_t lastPingUs = 0;
  std::uint32_t nextPingId = 0;
  std::deque<std::pair<std::uint32_t, std::int64_t>> pingsOut;  // id, sent (ns)
  // When the console sent the result now on its way to this phone, 0 when none is.
  std::int64_t resultSentNs = 0;
};

// Held by pointer in rooms_, so a Room& stays valid when startRoom adds another room in the middle
// of a handler.
struct ScaleLoad::Room {
  QWebSocket* console = nullptr;
  QString code;
  std::vector<Phone> phones;
  // From the relay's peer id to the index in phones. Its size is also the index that the next
  // "open" frame is given.
  std::unordered_map<std::uint64_t, int> phoneOf;
  int joined = 0;
};

// The ping timer runs from here on, but pingDue passes over phones that have not joined, so
// nothing is sent before open.
ScaleLoad::ScaleLoad(std::vector<quint16> ports, int firstRoom, int phonesPerRoom, QObject* parent)
    : QObject(parent),
      ports_(std::move(ports)),
      firstRoom_(firstRoom),
      phonesPerRoom_(phonesPerRoom) {
  clock_.start();
  // record takes size() - 1 as its last bucket, so the histograms must have their full size before
  // anything is counted.
  counts_.down.assign(kBuckets, 0);
  counts_.up.assign(kBuckets, 0);
  // The LAN server's tick.
  pingTick_.setTimerType(Qt::PreciseTimer);
  connect(&pingTick_, &QTimer::timeout, this, &ScaleLoad::pingDue);
  pingTick_.start(10);
}

// Defined here, where Room is complete: the unique_ptrs in rooms_ need that to delete it.
ScaleLoad::~ScaleLoad() = default;

// Keeps to the first reason, as one broken room can bring many more, and ends whichever wait is
// running so that open need not sit out its timeout.
void ScaleLoad::fail(const QString& why) {
  if (closing_) return;
  if (!failed_) std::fprintf(stderr, "bench-relay: %s\n", why.toLocal8Bit().constData());
  failed_ = true;
  if (waiting_ != nullptr) waiting_->quit();
}

void ScaleLoad::record(std::vector<std::int64_t>& histogram, std::int64_t ns) {
  if (!counting_ || ns < 0) return;
  // Nanoseconds to 10 µs buckets: 1,234,567 ns is 1234.567 µs and goes to bucket 123. Whatever
  // lies past the end is put in the last one.
  const auto bucket = static_cast<std::size_t>(static_cast<double>(ns) / 1000.0 / kBucketUs);
  ++histogram[std::min(bucket, histogram.size() - 1)];
}

bool ScaleLoad::open(int rooms, int concurrent, int timeoutMs) {
  // Counts on from the rooms already there, so a second call adds to them.
  wanted_ = static_cast<int>(rooms_.size()) + rooms;
  QEventLoop loop;
  waiting_ = &loop;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // Starts the first batch only. After that each room that gets ready starts the next one, which
  // keeps the number being set up at `concurrent`.
  for (int i = 0; i < concurrent && static_cast<int>(rooms_.size()) < wanted_; ++i) startRoom();
  // A quit before exec would be lost, so the loop is entered only while there is something to wait
  // for.
  if (ready_ < wanted_ && !failed_) loop.exec();
  waiting_ = nullptr;
  // After a failure fail has already given the reason; this line is for the timeout.
  if (ready_ < wanted_ && !failed_)
    std::fprintf(stderr, "bench-relay: %d of %d rooms ready after %d ms\n", ready_, wanted_,
                 timeoutMs);
  return ready_ == wanted_ && !failed_;
}

void ScaleLoad::startRoom() {
  const int index = static_cast<int>(rooms_.size());
  rooms_.push_back(std::make_unique<Room>());
  Room& room = *rooms_.back();
  // Room for all phones at once, so that openPhone's emplace_back does not move the Phone objects
  // that handlers hold references to.
  room.phones.reserve(static_cast<std::size_t>(phonesPerRoom_));
  room.console = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  connect(room.console, &QWebSocket::connected, this, [this, index] {
    rooms_[index]->console->sendTextMessage(
        QStringLiteral("{\"type\":\"create\",\"v\":1,\"lang\":\"ru\"}"));
  });
  connect(room.console, &QWebSocket::textMessageReceived, this,
          [this, index](const QString& text) { onConsoleText(index, text); });
  // With 3 relays, firstRoom_ 4 and index 1 the console goes to relay 5 % 3 = 2, and phones 0, 1
  // and 2 of the room to relays 2, 0 and 1.
  const quint16 port = ports_[static_cast<std::size_t>(firstRoom_ + index) % ports_.size()];
  room.console->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/console").arg(port)));
}

void ScaleLoad::openPhone(int index) {
  Room& room = *rooms_[index];
  const int k = static_cast<int>(room.phones.size());
  room.phones.emplace_back();
  auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  room.phones.back().ws = ws;
  connect(ws, &QWebSocket::textMessageReceived, this,
          [this, index, k](const QString& text) { onPhoneText(index, k, text); });
  const quint16 port = ports_[static_cast<std::size_t>(firstRoom_ + index + k) % ports_.size()];
  ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?room=%2").arg(port).arg(room.code)));
}

void ScaleLoad::sendTo(Room& room, std::uint64_t peer, const QString& text) {
  QString escaped = text;
  // Only quotes are escaped, so text must hold no backslash and no control character, or the
  // envelope is not valid JSON.
  escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
  room.console->sendTextMessage(
      QStringLiteral("{\"type\":\"send\",\"peer\":%1,\"text\":\"%2\"}").arg(peer).arg(escaped));
  if (counting_) ++counts_.framesSent;
}

void ScaleLoad::onConsoleText(int index, const QString& text) {
  // Taken before the JSON is parsed, so that the parsing does not count as part of the hop.
  const std::int64_t now = clock_.nsecsElapsed();
  if (counting_) ++counts_.framesReceived;
  Room& room = *rooms_[index];
  const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString type = o.value(QLatin1String("type")).toString();
  const auto peer = static_cast<std::uint64_t>(o.value(QLatin1String("peer")).toDouble());
  if (type == QLatin1String("text")) {
    const auto it = room.phoneOf.find(peer);
    if (it == room.phoneOf.end()) return;
    Phone& phone = room.phones[static_cast<std::size_t>(it->second)];
    const QString inner = o.value(QLatin1String("text")).toString();
    if (inner.startsWith(QLatin1String("{\"type\":\"pong\""))) {
      // The phone's pt is in milliseconds of the same clock_; times 1e6 it is nanoseconds.
      record(counts_.up,
             now - static_cast<std::int64_t>(numberAfter(inner, QLatin1String("\"pt\":")) * 1e6));
    } else if (inner.startsWith(QLatin1String("{\"type\":\"press\""))) {
      record(counts_.up,
             now - static_cast<std::int64_t>(numberAfter(inner, QLatin1String("\"pt\":")) * 1e6));
      phone.resultSentNs = clock_.nsecsElapsed();
      sendTo(room, peer, kResult);
      // The others are asked soon: their answers tell whether they pressed earlier.
      const std::int64_t t = now / 1000;
      // A ping is only ever brought forward. With a press at 1000 ms, a phone last asked at 900
      // and due at 1150 is asked at once; one last asked at 980 is asked at 1030, when its gap is
      // over.
      for (Phone& other : room.phones)
        if (&other != &phone && other.joined)
          other.nextPingUs = std::min(other.nextPingUs, std::max(t, other.lastPingUs + kPingGapUs));
    } else if (inner.startsWith(QLatin1String("{\"type\":\"join\"")) && !phone.joined) {
      phone.joined = true;
      phone.burstLeft = kJoinBurst;
      phone.nextPingUs = now / 1000;
      if (++room.joined < phonesPerRoom_) {
        openPhone(index);
      } else {
        ++ready_;
        if (static_cast<int>(rooms_.size()) < wanted_) startRoom();
        if (ready_ == wanted_ && waiting_ != nullptr) waiting_->quit();
      }
    }
  } else if (type == QLatin1String("open")) {
    // The frame does not say which phone it is about. As one phone at a time is being connected,
    // it is the one opened last, whose index equals the number of peers known so far.
    const int k = static_cast<int>(room.phoneOf.size());
    if (k >= static_cast<int>(room.phones.size())) return;
    room.phoneOf[peer] = k;
    room.phones[static_cast<std::size_t>(k)].peer = peer;
    sendTo(room, peer, kHello);
  } else if (type == QLatin1String("room")) {
    room.code = o.value(QLatin1String("room")).toString();
    openPhone(index);
  } else if (type == QLatin1String("closed")) {
    fail(QStringLiteral("room %1 lost a phone: %2").arg(firstRoom_ + index).arg(text));
  } else if (type == QLatin1String("error")) {
    fail(QStringLiteral("room %1's console was refused: %2").arg(firstRoom_ + index).arg(text));
  }
}

void ScaleLoad::onPhoneText(int index, int k, const QString& text) {
  const std::int64_t now = clock_.nsecsElapsed();
  if (counting_) ++counts_.framesReceived;
  Phone& phone = rooms_[index]->phones[static_cast<std::size_t>(k)];
  if (text.startsWith(QLatin1String("{\"type\":\"ping\""))) {
    const auto id = static_cast<std::uint32_t>(numberAfter(text, QLatin1String("\"id\":")));
    // Ids rise, so entries in front of the answered one were passed over and are dropped. With 5,
    // 6 and 7 out, a ping 6 drops 5, times 6 and leaves 7. An unknown id empties the queue and
    // records nothing.
    while (!phone.pingsOut.empty() && phone.pingsOut.front().first != id)
      phone.pingsOut.pop_front();
    if (!phone.pingsOut.empty()) {
      record(counts_.down, now - phone.pingsOut.front().second);
      phone.pingsOut.pop_front();
    }
    // Stamped anew rather than with `now`, so the phone's own work is in neither hop. Four
    // decimals of a millisecond keep 100 ns.
    phone.ws->sendTextMessage(
        QStringLiteral("{\"type\":\"pong\",\"id\":%1,\"pt\":%2}")
            .arg(id)
            .arg(static_cast<double>(clock_.nsecsElapsed()) / 1e6, 0, 'f', 4));
    if (counting_) ++counts_.framesSent;
  } else if (text.startsWith(QLatin1String("{\"type\":\"result\""))) {
    if (phone.resultSentNs != 0) record(counts_.down, now - phone.resultSentNs);
    phone.resultSentNs = 0;
  } else if (text.startsWith(QLatin1String("{\"type\":\"hello\""))) {
    phone.ws->sendTextMessage(kJoin);
  } else if (text.startsWith(QLatin1String("{\"type\":\"error\""))) {
    fail(
        QStringLiteral("room %1's phone %2 was told: %3").arg(firstRoom_ + index).arg(k).arg(text));
  }
}

void ScaleLoad::pingDue() {
  const std::int64_t t = clock_.nsecsElapsed() / 1000;
  for (const auto& room : rooms_) {
    for (Phone& phone : room->phones) {
      // Looked at every 10 ms, so a ping leaves up to about one tick after it is due.
      if (!phone.joined || t < phone.nextPingUs) continue;
      const std::uint32_t id = phone.nextPingId++;
      phone.lastPingUs = t;
      // Pings a pong never answered are forgotten, as the scheduler does.
      while (phone.pingsOut.size() > 32) phone.pingsOut.pop_front();
      phone.pingsOut.emplace_back(id, clock_.nsecsElapsed());
      sendTo(*room, phone.peer,
             QStringLiteral("{\"type\":\"ping\",\"id\":%1,\"rtt\":1.2}").arg(id));
      if (counting_) ++counts_.pings;
      // The choice of gap is made after each ping: while burstLeft lasts the next one follows 40
      // ms later, and once it is 0 every 250 ms.
      if (phone.burstLeft > 0) {
        --phone.burstLeft;
        phone.nextPingUs = t + kBurstGapUs;
      } else {
        phone.nextPingUs = t + kPingEveryUs;
      }
    }
  }
}

ScaleLoad::Counts ScaleLoad::run(int pressPeriodMs, int durationMs) {
  counts_.framesSent = counts_.framesReceived = counts_.presses = counts_.pings = 0;
  std::fill(counts_.down.begin(), counts_.down.end(), 0);
  std::fill(counts_.up.begin(), counts_.up.end(), 0);
  counting_ = true;
  std::vector<std::pair<int, int>> phones;
  for (int i = 0; i < static_cast<int>(rooms_.size()); ++i)
    for (int k = 0; k < static_cast<int>(rooms_[i]->phones.size()); ++k) phones.emplace_back(i, k);
  // Presses due per millisecond over all phones: 800 phones and a period of 5000 ms give 0.16, or
  // 0.8 per 5 ms tick.
  const double perMs = static_cast<double>(phones.size()) / pressPeriodMs;
  const std::int64_t start = clock_.elapsed();
  std::size_t next = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  connect(&tick, &QTimer::timeout, this, [&] {
    // Reckoned from the start and not per tick, so a late tick sends all the presses it missed and
    // the rate holds. next walks the list round and round, which spaces each phone's presses by
    // one period.
    const double due = static_cast<double>(clock_.elapsed() - start) * perMs;
    while (static_cast<double>(next) < due && !phones.empty()) {
      const auto [i, k] = phones[next % phones.size()];
      Phone& phone = rooms_[static_cast<std::size_t>(i)]->phones[static_cast<std::size_t>(k)];
      phone.ws->sendTextMessage(
          QStringLiteral("{\"type\":\"press\",\"pt\":%1}")
              .arg(static_cast<double>(clock_.nsecsElapsed()) / 1e6, 0, 'f', 4));
      ++counts_.framesSent;
      ++counts_.presses;
      ++next;
    }
  });
  QEventLoop loop;
  waiting_ = &loop;
  tick.start(5);
  QTimer::singleShot(durationMs, &loop, &QEventLoop::quit);
  loop.exec();
  waiting_ = nullptr;
  counting_ = false;
  return counts_;
}

void ScaleLoad::close(int timeoutMs) {
  // Set before the first socket closes: the consoles are told of phones that leave, and fail must
  // not take that for a lost phone.
  closing_ = true;
  pingTick_.stop();
  int open = 0;
  QEventLoop loop;
  auto closeOne = [&](QWebSocket* ws) {
    if (ws == nullptr || ws->state() == QAbstractSocket::UnconnectedState) return;
    ++open;
    // The lambda uses open and loop of this call; with loop as its context the connection ends
    // when loop does.
    connect(ws, &QWebSocket::disconnected, &loop, [&] {
      if (--open == 0) loop.quit();
    });
    ws->close();
  };
  for (const auto& room : rooms_) {
    for (Phone& phone : room->phones) closeOne(phone.ws);
    closeOne(room->console);
  }
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  if (open > 0) loop.exec();
  // Frees the rooms' records. The sockets are children of this object and go with it.
  rooms_.clear();
}

}  // namespace buzz::bench
