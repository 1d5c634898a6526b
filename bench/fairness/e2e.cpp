// bench-fairness-e2e: the fairness bench end to end. Simulated phones speak
// the LAN protocol (doc/lan-protocol.md) through DelayProxy, which plays
// venue Wi-Fi, to the real LAN server of bench-fairness-host; or the same
// schedule goes through buzzpanel-boxsim on a pseudo-terminal as the
// reference. A board connection, straight to the server, says which press
// the console judged. Prints; not a test. See bench/README.md ("Fairness").
//
//   bench-fairness-e2e --host PATH [--boxsim PATH] [--mode phones|box|mixed]
//                      [--questions N] [--phones N] [--gaps 1,5,15,50] [--seed N]
//                      [--hold MS] [--net wifi|lognormal]
//   bench-fairness-e2e --host PATH --boxsim PATH --wan PROFILE [--questions N]
//                      [--gaps 0,15,30,60,100] [--seed N]
//
// Beside the share judged right: first to arrive (the proxy's hand-over
// times), the ceiling (the first press reached the server no later than the
// longest hold, --hold, after the second: no arbitration that answers in time
// can do better), the share drawn, the share lost although the first press
// was within reach and not drawn (the console's own loss), and the console's
// error on the gap it shows between the two presses against the true one.
//
// --wan plays online play: two phones at home, each through WanProxy on
// the profile named (tests/support/WanPath.h: rtt40, rtt120, rtt250, loss,
// satellite, lte), a phone in the hall on the Wi-Fi model, and the box; each
// question two of them press, at least one of them at home. The ceiling is
// then a perfect judge's with the console's holds and error bounds: a first
// press that reached the server within the hold of the second is judged
// right, unless the two lie within their error bounds, where the best is a
// fair draw (half).

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "DelayProxy.h"
#include "WifiModel.h"
#include "WsFrames.h"
#include "support/SimPhone.h"
#include "support/WanProxy.h"

namespace {

using buzz::testing::SimPhone;
using buzz::testing::WanProfile;
using buzz::testing::WanProxy;
using fairness::DelayProxy;

// What the phone source said of a press (the host's FATE line).
struct Fate {
  double touchMs = 0;  // corrected, on the steady clock
  double errorMs = 0;
  double arrivalMs = 0;
  double holdMs = 0;
};

double nowMs() {
  return DelayProxy::nowMs();
}

QByteArray json(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// One simulated phone: its clock, its socket through the proxy, its results.
struct Phone {
  int row = 0;
  SimPhone clock;
  std::unique_ptr<QWebSocket> ws;
  bool joined = false;
  int seq = 0;
  std::map<int, double> toldAt;  // seq -> when its result came
  std::map<int, QString> result;
  double readingAt(double ms) const { return clock.readingAt(ms * 10); }
};

// A press of the question being played.
struct Press {
  int row = -1;
  bool onBox = false;
  int phone = -1;
  int seq = 0;
  double touchMs = -1;    // when it was made (the steady clock)
  double arrivedMs = -1;  // phones: when the proxy handed it to the server
  std::optional<Fate> fate;
};

struct Question {
  double gapMs = 0;
  Press first, second;  // by schedule; who was really first is from touchMs
  int judgedRow = -1;
  bool drawn = false;
  std::optional<double> shownGapMs;  // the other press's gap as the hall is shown it
};

// "+14.8 мс" or "−3.1 мс" as the board shows a gap: its milliseconds.
std::optional<double> gapMs(QString text) {
  text.replace(QChar(0x2212), '-');
  bool ok = false;
  const double v = text.section(' ', 0, 0).toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

class Bench : public QObject {
 public:
  Bench(const QStringList& args) {
    auto value = [&](const QString& name, const QString& def) {
      const int i = static_cast<int>(args.indexOf(name));
      return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
    };
    hostPath_ = value("--host", "");
    boxsimPath_ = value("--boxsim", "");
    mode_ = value("--mode", "phones");
    const QString wan = value("--wan", "");
    if (!wan.isEmpty()) {
      const auto p = WanProfile::named(wan.toStdString());
      if (!p) {
        std::fprintf(stderr, "bench-fairness-e2e: no WAN profile %s\n", wan.toUtf8().constData());
        std::exit(2);
      }
      wanProfile_ = *p;
      mode_ = "wan";
    }
    perGap_ = value("--questions", "100").toInt();
    phoneCount_ = mode_ == "box" ? 0 : mode_ == "wan" ? 3 : value("--phones", "8").toInt();
    seed_ = value("--seed", "1").toULongLong();
    holdMs_ = value("--hold", "120").toDouble();
    if (value("--net", "wifi") == "lognormal") wifi_ = fairness::WifiModel::lognormal();
    for (const QString& g : value("--gaps", "1,5,15,50").split(',')) gaps_.push_back(g.toDouble());
    rng_.seed(seed_);
  }

  int start() {
    if (hostPath_.isEmpty() || (mode_ != "phones" && boxsimPath_.isEmpty())) {
      std::fprintf(stderr, "bench-fairness-e2e: --host (and --boxsim for the box) needed\n");
      return 2;
    }
    QStringList hostArgs;
    if (mode_ != "phones") {
      boxsim_.start(boxsimPath_, {"--seed", QString::number(seed_)});
      if (!boxsim_.waitForReadyRead(5000)) return fail("the box simulator did not start");
      const QString pty = QString::fromUtf8(boxsim_.readLine()).trimmed();
      // Keep both pipes drained: a child blocked on a full pipe stalls the run.
      connect(&boxsim_, &QProcess::readyReadStandardOutput, this, [this] { boxsim_.readAll(); });
      connect(&boxsim_, &QProcess::readyReadStandardError, this,
              [this] { boxsim_.readAllStandardError(); });
      hostArgs << "--box" << pty;
      if (mode_ == "box") hostArgs << "--no-phones";
    }
    host_.start(hostPath_, hostArgs);
    if (!host_.waitForStarted(5000)) return fail("the host did not start");
    while (port_ == 0 || code_.isEmpty()) {
      if (!host_.waitForReadyRead(10000)) return fail("the host said nothing");
      while (host_.canReadLine()) {
        const QString line = QString::fromUtf8(host_.readLine()).trimmed();
        if (line.startsWith("PORT ")) port_ = static_cast<quint16>(line.mid(5).toInt());
        if (line.startsWith("CODE ")) code_ = line.mid(5);
      }
    }
    connect(&host_, &QProcess::readyReadStandardOutput, this, [this] {
      while (host_.canReadLine()) hostLine(QString::fromUtf8(host_.readLine()).trimmed());
    });
    connect(&host_, &QProcess::readyReadStandardError, this,
            [this] { host_.readAllStandardError(); });
    proxy_ = std::make_unique<DelayProxy>(wifi_, port_, seed_);
    // In WAN play the hall's one phone is the last to connect, through the
    // Wi-Fi proxy; the two at home come first, through the WAN proxy.
    const int wifiFirst = mode_ == "wan" ? kHome : 0;
    proxy_->onClientFrame([this, wifiFirst](int conn, double at, const QByteArray& payload) {
      clientPayload(conn + wifiFirst, at, payload);
    });
    if (mode_ == "wan") {
      wan_ = std::make_unique<WanProxy>(wanProfile_, port_, seed_);
      wan_->onUpstream([this](int conn, double at, const QByteArray& bytes) {
        splitters_[conn].feed(bytes,
                              [&](const QByteArray& payload) { clientPayload(conn, at, payload); });
      });
    }
    board_.open(QUrl(QString("ws://127.0.0.1:%1/ws").arg(port_)));
    connect(&board_, &QWebSocket::connected, this, [this] {
      board_.sendTextMessage(json({{"type", "board"}}));
    });
    connect(&board_, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { onHall(QJsonDocument::fromJson(t.toUtf8()).object()); });
    std::uniform_real_distribution<double> offset(1'000, 3'000'000);
    std::uniform_real_distribution<double> drift(-60, 60);
    phones_.resize(static_cast<std::size_t>(phoneCount_));
    for (int i = 0; i < phoneCount_; ++i) {
      phones_[static_cast<std::size_t>(i)].row = i;
      phones_[static_cast<std::size_t>(i)].clock = SimPhone{offset(rng_), drift(rng_)};
    }
    connectPhone(0);
    return 0;
  }

 private:
  int fail(const char* what) {
    std::fprintf(stderr, "bench-fairness-e2e: %s\n", what);
    return 1;
  }

  // One at a time, so the proxy numbers the connections in phone order.
  void connectPhone(int i) {
    if (i >= phoneCount_) {
      ready_ = true;
      return;
    }
    Phone& p = phones_[static_cast<std::size_t>(i)];
    p.ws = std::make_unique<QWebSocket>();
    connect(p.ws.get(), &QWebSocket::connected, this, [this, i] { connectPhone(i + 1); });
    connect(p.ws.get(), &QWebSocket::textMessageReceived, this, [this, i](const QString& t) {
      onPhone(i, QJsonDocument::fromJson(t.toUtf8()).object());
    });
    const quint16 port = mode_ == "wan" && i < kHome ? wan_->port() : proxy_->port();
    p.ws->open(QUrl(QString("ws://127.0.0.1:%1/ws").arg(port)));
  }

  void clientPayload(int phone, double at, const QByteArray& payload) {
    const QJsonObject m = QJsonDocument::fromJson(payload).object();
    if (m.value("type").toString() != "press") return;
    arrivals_[{phone, m.value("seq").toInt()}] = at;
  }

  // The host's lines after PORT and CODE: what the phone source said.
  void hostLine(const QString& line) {
    const QStringList w = line.split(' ');
    if (w.size() == 6 && w[0] == "FATE") {
      const int button = w[1].toInt();
      Fate f;
      f.errorMs = w[3].toDouble() / 10;
      f.holdMs = w[5].toDouble() / 10;
      const double now = nowMs();
      f.touchMs = fromTicks(w[2].toUInt(), now);
      f.arrivalMs = fromTicks(w[4].toUInt(), now);
      fates_[button].push_back(f);
    } else if (w.size() == 2 && w[0] == "HOLD") {
      holdMs_now_ = w[1].toDouble() / 10;
      holds_.push_back(holdMs_now_);
    }
  }

  // The console's ticks (steady clock / 100 us, modulo 2^32) near now as ms.
  static double fromTicks(std::uint32_t ticks, double nearMs) {
    const auto nowTicks = static_cast<std::uint32_t>(static_cast<std::uint64_t>(nearMs * 10));
    const auto back = static_cast<std::int32_t>(ticks - nowTicks);
    return nearMs + back / 10.0;
  }

  void onPhone(int i, const QJsonObject& m) {
    Phone& p = phones_[static_cast<std::size_t>(i)];
    const QString type = m.value("type").toString();
    if (type == "hello") {
      p.ws->sendTextMessage(json({{"type", "join"}, {"code", code_}, {"row", p.row}}));
    } else if (type == "joined") {
      p.joined = true;
    } else if (type == "ping") {
      // The page answers in its message handler: its clock now.
      p.ws->sendTextMessage(
          json({{"type", "pong"}, {"id", m.value("id")}, {"pt", p.readingAt(nowMs())}}));
    } else if (type == "result") {
      const int seq = m.value("seq").toInt();
      if (p.toldAt.count(seq) == 0) {
        p.toldAt[seq] = nowMs();
        QString r = m.value("result").toString();
        if (r == "tie") r += m.value("won").toBool() ? "/won" : "/lost";
        p.result[seq] = r;
      }
    }
  }

  void onHall(const QJsonObject& hall) {
    const QString phase = hall.value("phase").toString();
    if (phase != lastPhase_) {
      if (phase == "time") questionOpened();
      lastPhase_ = phase;
    }
    // The gap of the press that lost, as long as frames of its question come.
    Question* q = current_ ? &*current_ : (followLast_ && !done_.empty() ? &done_.back() : nullptr);
    if (q != nullptr && q->judgedRow >= 0) {
      const int other = q->judgedRow == q->first.row ? q->second.row : q->first.row;
      for (const QJsonValue& v : hall.value("presses").toArray()) {
        const QJsonObject p = v.toObject();
        if (p.value("row").toInt() == other && p.contains("gap"))
          q->shownGapMs = gapMs(p.value("gap").toString());
      }
    }
    if (!current_ || current_->judgedRow >= 0) return;
    for (const QJsonValue& v : hall.value("presses").toArray()) {
      const QJsonObject p = v.toObject();
      if (!p.value("judged").toBool()) continue;
      current_->judgedRow = p.value("row").toInt();
      current_->drawn = p.contains("tie");
      break;
    }
    maybeFinish();
  }

  // A question counts once it was judged and both of its presses were made
  // (the box's first press is judged before the second is made).
  void maybeFinish() {
    if (!current_ || current_->judgedRow < 0 || current_->first.touchMs < 0 ||
        current_->second.touchMs < 0) {
      return;
    }
    done_.push_back(*current_);
    current_.reset();
    followLast_ = true;
    report();
  }

  void questionOpened() {
    if (current_) current_.reset();  // nobody was judged: the question is not counted
    followLast_ = false;
    const bool allJoined = ready_ && std::all_of(phones_.begin(), phones_.end(),
                                                 [](const Phone& p) { return p.joined; });
    if (!allJoined) return;
    if (gapIndex_ >= gaps_.size()) return;
    Question q;
    q.gapMs = gaps_[gapIndex_];
    if (mode_ == "wan") {
      // Two at home (0, 1), the hall's phone (2), the box's button 4 (row 3):
      // every pair with one at home, in turn, either first.
      static const std::pair<int, int> kPairs[] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}};
      const auto [a, b] = kPairs[questionsAsked_ % 5];
      const bool swap = std::uniform_int_distribution<int>(0, 1)(rng_) == 1;
      q.first.row = swap ? b : a;
      q.second.row = swap ? a : b;
      for (Press* p : {&q.first, &q.second}) {
        p->onBox = p->row == kBoxRow;
        p->phone = p->onBox ? -1 : p->row;
      }
      current_ = q;
      ++questionsAsked_;
      std::uniform_real_distribution<double> when(300, 800);
      const double at = nowMs() + when(rng_);
      schedule(at, true);
      schedule(at + q.gapMs, false);
      return;
    }
    const int rows = mode_ == "box" ? 8 : phoneCount_;
    std::uniform_int_distribution<int> pick(0, rows - 1);
    q.first.row = pick(rng_);
    do {
      q.second.row = pick(rng_);
    } while (q.second.row == q.first.row);
    const bool firstOnBox = mode_ == "box" || (mode_ == "mixed" && questionsAsked_ % 2 == 0);
    const bool secondOnBox = mode_ == "box" || (mode_ == "mixed" && !firstOnBox);
    q.first.onBox = firstOnBox;
    q.second.onBox = secondOnBox;
    q.first.phone = firstOnBox ? -1 : q.first.row;
    q.second.phone = secondOnBox ? -1 : q.second.row;
    current_ = q;
    ++questionsAsked_;
    std::uniform_real_distribution<double> when(300, 800);
    const double at = nowMs() + when(rng_);
    schedule(at, true);
    schedule(at + q.gapMs, false);
  }

  void schedule(double atMs, bool first) {
    const int ms = std::max(0, static_cast<int>(std::floor(atMs - nowMs())));
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, atMs, first, n = questionsAsked_] {
      // Spin the last fraction of a millisecond: the gaps are that fine.
      while (nowMs() < atMs) {
      }
      if (!current_ || n != questionsAsked_) return;
      Press& p = first ? current_->first : current_->second;
      p.touchMs = nowMs();
      if (p.onBox) {
        boxsim_.write(QString("press %1\n").arg(p.row + 1).toUtf8());
        boxsim_.waitForBytesWritten(100);
        maybeFinish();
        return;
      }
      Phone& ph = phones_[static_cast<std::size_t>(p.phone)];
      p.seq = ++ph.seq;
      pressed_.push_back({p.phone, p.seq, p.touchMs});
      ph.ws->sendTextMessage(
          json({{"type", "press"}, {"seq", p.seq}, {"pt", ph.readingAt(p.touchMs)}}));
      maybeFinish();
    });
  }

  void report() {
    const int perGap = static_cast<int>(done_.size()) - gapStart_;
    if (perGap < perGap_) return;
    printGap(std::vector<Question>(done_.begin() + gapStart_, done_.end()));
    gapStart_ = static_cast<int>(done_.size());
    if (++gapIndex_ < gaps_.size()) return;
    // The results of the last presses are on their way: wait for them.
    QTimer::singleShot(2000, this, [this] {
      if (mode_ != "wan") printTold();
      printLatency();
      printHolds();
      host_.kill();
      host_.waitForFinished(2000);
      boxsim_.kill();
      boxsim_.waitForFinished(2000);
      QCoreApplication::quit();
    });
  }

  // The phone source's word on p (its button's fate nearest the touch).
  std::optional<Fate> fateOf(const Press& p) const {
    const auto it = fates_.find(p.row + 1);
    if (p.onBox || it == fates_.end()) return std::nullopt;
    std::optional<Fate> best;
    for (const Fate& f : it->second) {
      if (std::abs(f.touchMs - p.touchMs) < 1000 &&
          (!best || std::abs(f.touchMs - p.touchMs) < std::abs(best->touchMs - p.touchMs)))
        best = f;
    }
    return best;
  }

  // A press reached the server (the box's: when it was made; its serial
  // line on a pseudo-terminal takes well under a millisecond).
  double reached(const Press& p) const { return p.onBox ? p.touchMs : arrival(p); }

  void printWanGap(const std::vector<Question>& qs) {
    int right = 0, arrivedFirst = 0, drawn = 0, told = 0, outside = 0;
    double ceiling = 0;
    std::vector<double> gapError;
    for (const Question& q : qs) {
      const bool firstWasFirst = q.first.touchMs <= q.second.touchMs;
      const Press& t = firstWasFirst ? q.first : q.second;
      const Press& u = firstWasFirst ? q.second : q.first;
      if (q.judgedRow == t.row) ++right;
      if (q.drawn) ++drawn;
      if (reached(t) < reached(u)) ++arrivedFirst;
      const auto ft = fateOf(t), fu = fateOf(u);
      for (const auto& [f, p] : {std::pair{ft, &t}, std::pair{fu, &u}}) {
        if (!f) continue;
        ++told;
        if (std::abs(f->touchMs - p->touchMs) > f->errorMs + 0.2) ++outside;
      }
      // The second press waited this long for the first (a box press: the
      // longest hold then, what the merge of sources waits for phones).
      const double hold = fu ? fu->holdMs : holdMs_now_;
      const double errors = (ft ? ft->errorMs : 0) + (fu ? fu->errorMs : 0);
      if (reached(t) <= reached(u) + hold) ceiling += u.touchMs - t.touchMs > errors ? 1 : 0.5;
      if (q.shownGapMs) {
        const Press& judged = q.judgedRow == q.first.row ? q.first : q.second;
        const Press& other = q.judgedRow == q.first.row ? q.second : q.first;
        gapError.push_back(std::abs(*q.shownGapMs - (other.touchMs - judged.touchMs)));
      }
    }
    const double n = static_cast<double>(qs.size());
    if (!headerDone_) {
      std::printf("WAN profile %s: two phones at home, one in the hall, the box\n",
                  wanProfile_.name.c_str());
      std::printf(
          "| true gap | judged right | first to arrive | ceiling | judged − ceiling | drawn | "
          "shown gap error, median / p95 | touches outside their bound |\n");
      std::printf("|---|---|---|---|---|---|---|---|\n");
      headerDone_ = true;
    }
    std::printf(
        "| %.0f ms | %.1f %% (%zu) | %.1f %% | %.1f %% | %+.1f | %.1f %% | %.2f / %.2f ms | %d of "
        "%d |\n",
        qs.front().gapMs, 100.0 * right / n, qs.size(), 100.0 * arrivedFirst / n,
        100.0 * ceiling / n, 100.0 * (right - ceiling) / n, 100.0 * drawn / n,
        quantile(gapError, 0.5), quantile(gapError, 0.95), outside, told);
    std::fflush(stdout);
  }

  void printHolds() {
    if (holds_.empty()) return;
    std::printf("\nlongest hold reported: median %.1f ms, max %.1f ms (%zu changes)\n",
                quantile(holds_, 0.5), quantile(holds_, 1.0), holds_.size());
  }

  void printGap(const std::vector<Question>& qs) {
    if (mode_ == "wan") {
      printWanGap(qs);
      return;
    }
    int correct = 0, arrivedFirst = 0, reachable = 0, drawn = 0, ownLoss = 0, phonePairs = 0;
    std::vector<double> gapError;
    for (const Question& q : qs) {
      // Who was really first: by the moments the presses were made.
      const bool firstWasFirst = q.first.touchMs <= q.second.touchMs;
      const int trueRow = firstWasFirst ? q.first.row : q.second.row;
      const bool right = q.judgedRow == trueRow;
      if (right) ++correct;
      if (q.drawn) ++drawn;
      if (q.shownGapMs) {
        // The judged press against the other: the true gap with its sign.
        const Press& judged = q.judgedRow == q.first.row ? q.first : q.second;
        const Press& other = q.judgedRow == q.first.row ? q.second : q.first;
        gapError.push_back(std::abs(*q.shownGapMs - (other.touchMs - judged.touchMs)));
      }
      if (!q.first.onBox && !q.second.onBox) {
        ++phonePairs;
        const Press& t = firstWasFirst ? q.first : q.second;
        const Press& u = firstWasFirst ? q.second : q.first;
        const double a = arrival(t), b = arrival(u);
        if (a < b) ++arrivedFirst;
        const bool inReach = a <= b + holdMs_;
        if (inReach) ++reachable;
        if (inReach && !right && !q.drawn) ++ownLoss;
      }
    }
    const double n = static_cast<double>(qs.size());
    auto share = [&](int k) {
      return phonePairs > 0 ? QString("%1 %").arg(100.0 * k / phonePairs, 0, 'f', 1).toStdString()
                            : std::string("—");
    };
    if (!headerDone_) {
      std::printf(
          "| true gap | %s: true first judged | first to arrive | ceiling (hold %.0f ms) | "
          "one event, drawn | lost within reach, not drawn | shown gap error, median / p95 |\n",
          mode_.toUtf8().constData(), holdMs_);
      std::printf("|---|---|---|---|---|---|---|\n");
      headerDone_ = true;
    }
    std::printf("| %.0f ms | %.1f %% (%zu) | %s | %s | %.1f %% | %s | %.2f / %.2f ms |\n",
                qs.front().gapMs, 100.0 * correct / n, qs.size(), share(arrivedFirst).c_str(),
                share(reachable).c_str(), 100.0 * drawn / n, share(ownLoss).c_str(),
                quantile(gapError, 0.5), quantile(gapError, 0.95));
    std::fflush(stdout);
  }

  // What the phones were told, as a player would count: the true first's
  // phone told it won, and the phone of the press the console judged told
  // it won (anything else contradicts the console).
  void printTold() {
    if (phoneCount_ == 0) return;
    std::printf(
        "\n| true gap | the true first's phone told it won | the judged press's phone told it won "
        "|\n");
    std::printf("|---|---|---|\n");
    for (std::size_t g = 0; g < gaps_.size(); ++g) {
      int pairs = 0, trueTold = 0, judgedTold = 0;
      for (const Question& q : done_) {
        if (q.gapMs != gaps_[g] || q.first.onBox || q.second.onBox) continue;
        ++pairs;
        const Press& t = q.first.touchMs <= q.second.touchMs ? q.first : q.second;
        const Press& j = q.judgedRow == q.first.row ? q.first : q.second;
        if (wonTold(t)) ++trueTold;
        if (wonTold(j)) ++judgedTold;
      }
      if (pairs == 0) continue;
      std::printf("| %.0f ms | %.1f %% | %.1f %% |\n", gaps_[g], 100.0 * trueTold / pairs,
                  100.0 * judgedTold / pairs);
    }
  }

  bool wonTold(const Press& p) const {
    const Phone& ph = phones_[static_cast<std::size_t>(p.phone)];
    const auto it = ph.result.find(p.seq);
    return it != ph.result.end() && (it->second == "first" || it->second == "tie/won");
  }

  double arrival(const Press& p) const {
    const auto it = arrivals_.find({p.phone, p.seq});
    return it == arrivals_.end() ? HUGE_VAL : it->second;
  }

  void printLatency() {
    std::vector<double> told, afterArrival;
    int untold = 0;
    for (const auto& [phone, seq, touch] : pressed_) {
      const Phone& p = phones_[static_cast<std::size_t>(phone)];
      const auto it = p.toldAt.find(seq);
      if (it == p.toldAt.end()) {
        ++untold;
        continue;
      }
      told.push_back(it->second - touch);
      const auto a = arrivals_.find({phone, seq});
      if (a != arrivals_.end()) afterArrival.push_back(it->second - a->second);
    }
    if (told.empty()) return;
    std::printf("\nphone presses: %zu, told: %zu (%d without a result)\n", pressed_.size(),
                told.size(), untold);
    std::printf("  touch to the phone told:   median %.1f ms, p95 %.1f ms, p99 %.1f ms\n",
                quantile(told, 0.5), quantile(told, 0.95), quantile(told, 0.99));
    std::printf("  arrival to the phone told: median %.1f ms, p95 %.1f ms, p99 %.1f ms\n",
                quantile(afterArrival, 0.5), quantile(afterArrival, 0.95),
                quantile(afterArrival, 0.99));
  }

  static constexpr int kHome = 2;    // phones 0 and 1 are at home
  static constexpr int kBoxRow = 3;  // the box's button 4

  struct Made {
    int phone;
    int seq;
    double touchMs;
  };

  QString hostPath_, boxsimPath_, mode_;
  int perGap_ = 100;
  double holdMs_ = 120;
  bool followLast_ = false;  // frames still show the last finished question
  int phoneCount_ = 8;
  std::uint64_t seed_ = 1;
  std::vector<double> gaps_;
  std::mt19937_64 rng_;
  fairness::WifiModel wifi_;
  QProcess host_, boxsim_;
  quint16 port_ = 0;
  QString code_;
  std::unique_ptr<DelayProxy> proxy_;
  WanProfile wanProfile_;
  std::unique_ptr<WanProxy> wan_;
  std::map<int, fairness::FrameSplitter> splitters_;
  std::map<int, std::vector<Fate>> fates_;  // by button
  double holdMs_now_ = 120;
  std::vector<double> holds_;
  QWebSocket board_;
  std::vector<Phone> phones_;
  bool ready_ = false;
  QString lastPhase_;
  std::optional<Question> current_;
  int questionsAsked_ = 0;
  std::vector<Question> done_;
  int gapStart_ = 0;
  std::size_t gapIndex_ = 0;
  bool headerDone_ = false;
  std::map<std::pair<int, int>, double> arrivals_;  // (phone, seq) -> handed to the server
  std::vector<Made> pressed_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Bench bench(app.arguments());
  if (const int rc = bench.start()) return rc;
  return app.exec();
}
