// Simulated phones for the load test: N WebSocket clients join the game's
// rows, answer every ping, and press at random (on average every 1.5 s each)
// for the given time. Then each waits for the results still owed and the
// figures are printed. Exit 0 only when every press the server took got
// exactly one result and no phone lost its connection.
//
//   lan_load --port P --code C [--phones 100] [--seconds 60] [--rows 8]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// One tally is shared by all phones. They run on the same event loop, so the counters need no
// lock.
struct Tally {
  std::uint64_t sent = 0, got = 0, results = 0, duplicates = 0, unexpected = 0, closed = 0;
  std::map<QString, std::uint64_t> kinds;
  std::vector<double> resultMs;  // from sending a press to its result
};

// Driven by the server's messages: "hello" is answered with a join, "joined" lets press() send,
// and each press then waits in outstanding_ until its "result" arrives.
class Phone : public QObject {
 public:
  Phone(int row, quint16 port, const QString& code, Tally& tally, QElapsedTimer& clock)
      : row_(row), code_(code), tally_(tally), clock_(clock) {
    connect(&ws_, &QWebSocket::textMessageReceived, this, &Phone::onText);
    // main sets stopping once the event loop has ended, so sockets closed during teardown are not
    // counted as lost.
    connect(&ws_, &QWebSocket::disconnected, this, [this] {
      if (!stopping) ++tally_.closed;
    });
    ws_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
  }
  bool joined() const { return joined_; }
  bool owes() const { return !outstanding_.empty(); }
  void press() {
    if (!joined_) return;
    // The first seq is 1. Numbers are unique per phone, not across phones, which is enough because
    // each phone matches results in its own map.
    const std::uint32_t seq = ++seq_;
    outstanding_[seq] = clock_.nsecsElapsed() / 1e6;
    ++tally_.sent;
    send({{"type", "press"}, {"seq", static_cast<qint64>(seq)}, {"pt", now()}});
  }
  bool stopping = false;
  QWebSocket ws_;

 private:
  double now() const { return clock_.nsecsElapsed() / 1e6; }
  void send(const QJsonObject& m) {
    ws_.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
  }
  void onText(const QString& text) {
    // Text that is not a JSON object yields an empty object here, so type is empty and the message
    // is ignored without being counted.
    const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = m.value("type").toString();
    if (type == "hello") {
      send({{"type", "join"}, {"code", code_}, {"row", row_}});
    } else if (type == "joined") {
      joined_ = true;
    } else if (type == "ping") {
      send({{"type", "pong"}, {"id", m.value("id")}, {"pt", now()}});
    } else if (type == "got") {
      ++tally_.got;
    } else if (type == "result") {
      const auto seq = static_cast<std::uint32_t>(m.value("seq").toDouble());
      const auto it = outstanding_.find(seq);
      // Covers a second result for the same press, since the first one erased the entry, and also
      // a seq this phone never sent. Neither adds a latency sample.
      if (it == outstanding_.end()) {
        ++tally_.duplicates;
        return;
      }
      tally_.resultMs.push_back(now() - it->second);
      outstanding_.erase(it);
      ++tally_.results;
      QString kind = m.value("result").toString();
      // The reason becomes part of the key, so one result with two different reasons is printed as
      // two kinds.
      if (m.contains("reason")) kind += QLatin1Char('/') + m.value("reason").toString();
      ++tally_.kinds[kind];
    } else if (type == "error") {
      ++tally_.unexpected;
      std::cerr << "error: " << text.toStdString() << std::endl;
    }
  }
  int row_;
  QString code_;
  Tally& tally_;
  QElapsedTimer& clock_;
  bool joined_ = false;
  std::uint32_t seq_ = 0;
  // Maps the seq of an unanswered press to its sending time in milliseconds. Several presses may
  // be waiting at once.
  std::map<std::uint32_t, double> outstanding_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Falls back to the default when the option is absent or is the last argument with no value
  // after it.
  auto value = [&](const QString& name, const QString& def) {
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
  };
  const auto port = static_cast<quint16>(value("--port", "0").toInt());
  const QString code = value("--code", "");
  const int count = value("--phones", "100").toInt();
  const int rows = value("--rows", "8").toInt();
  const double seconds = value("--seconds", "60").toDouble();

  QElapsedTimer clock;
  clock.start();
  Tally tally;
  std::vector<std::unique_ptr<Phone>> phones;
  // Phones are dealt to the rows in turn: 100 phones on 8 rows put 13 on each of rows 0 to 3 and
  // 12 on each of rows 4 to 7.
  for (int i = 0; i < count; ++i)
    phones.push_back(std::make_unique<Phone>(i % rows, port, code, tally, clock));

  // Each phone presses with probability 1/150 per 10 ms: every 1.5 s on average.
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    for (auto& p : phones) {
      if (QRandomGenerator::global()->bounded(150) == 0) p->press();
    }
  });
  int joinedAt = 0;
  QTimer start;
  // Pressing starts when all phones have joined, or after 10 s with those that have. Stopping this
  // timer first keeps the run from being started twice. The joined count is kept because a
  // shortfall fails the run at the end.
  QObject::connect(&start, &QTimer::timeout, [&] {
    int joined = 0;
    for (auto& p : phones) joined += p->joined() ? 1 : 0;
    if (joined == count || clock.elapsed() > 10000) {
      start.stop();
      joinedAt = joined;
      presser.start(10);
      QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
        presser.stop();
        // Results still owed get 3 s more.
        QTimer::singleShot(3000, &app, &QCoreApplication::quit);
      });
    }
  });
  start.start(50);
  app.exec();

  // Counts phones with at least one open press, not the presses themselves.
  std::uint64_t owed = 0;
  for (auto& p : phones) {
    p->stopping = true;
    owed += p->owes() ? 1 : 0;
  }
  std::sort(tally.resultMs.begin(), tally.resultMs.end());
  // Needs resultMs sorted. The index is cut down to a whole number: with 10 samples, q = 0.5 gives
  // 4.5 and so element 4, while q = 1.0 gives element 9, the maximum. Without samples it returns
  // 0.
  auto pct = [&](double q) {
    if (tally.resultMs.empty()) return 0.0;
    return tally.resultMs[static_cast<std::size_t>(q * (tally.resultMs.size() - 1))];
  };
  std::cout << "phones_joined " << joinedAt << "/" << count << "\npresses_sent " << tally.sent
            << "\npresses_acknowledged " << tally.got << "\nresults " << tally.results
            << "\nphones_still_owed " << owed << "\nduplicate_results " << tally.duplicates
            << "\nerrors " << tally.unexpected << "\nconnections_lost " << tally.closed
            << "\nresult_ms_p50 " << pct(0.5) << "\nresult_ms_p95 " << pct(0.95)
            << "\nresult_ms_max " << pct(1.0) << "\n";
  for (const auto& [kind, n] : tally.kinds)
    std::cout << "result " << kind.toStdString() << ' ' << n << "\n";
  // Requiring sent > 0 keeps a run in which nobody pressed from passing on equal zeros. Duplicates
  // are checked separately because they do not raise results.
  const bool ok = joinedAt == count && tally.sent > 0 && tally.got == tally.sent &&
                  tally.results == tally.sent && tally.duplicates == 0 && tally.unexpected == 0 &&
                  tally.closed == 0;
  std::cout << (ok ? "LOAD OK" : "LOAD FAILED") << std::endl;
  return ok ? 0 : 1;
}
