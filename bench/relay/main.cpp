// bench-relay: what the relay's hop costs. In one run, beside a bare
// WebSocket echo on the same loopback (its own process, the baseline):
//  1. latency: a frame console -> relay -> phone, with `rooms` rooms open on
//     the relay (a console and a phone each, all but the one timed idle),
//     against the same frame client -> echo -> client, samples interleaved;
//  2. memory: the relay's resident set from 0 rooms to `rooms` rooms with a
//     console and 8 phones each (a fresh relay process);
//  3. CPU: the relay's, with those rooms idle, then with a press per phone
//     every 5 s, each answered by its console.
// Prints the figures and their ratios to the goals; not a test.
// With --scale, the scale-out over replicas instead (ScaleRun.h).
//
//   bench-relay [--rooms N] [--samples N] [--phones N] [--seconds S] [--wrap "PROGRAM ARGS"]
//   bench-relay --scale [--steps 1000,3000,10000] [--replicas 3] [--workers 6] [--seconds 20]
//               [--setup-seconds 180] [--nodelay]

#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>
#include <cstdio>
#include <memory>
#include <vector>

#include "RoomLoad.h"
#include "ScaleRun.h"
#include "support/LatencyStats.h"
#include "support/OpenFileLimit.h"

using buzz::bench::latencyStats;
using buzz::bench::LatencyStats;
using buzz::bench::RoomLoad;

namespace {

// A server process of bench-relay-host and its port.
struct Host {
  QProcess process;
  quint16 port = 0;
  // wrap: a program to run the host under (a profiler), or empty.
  bool start(const QString& mode, const QStringList& wrap = {}) {
    process.setStandardErrorFile(QProcess::nullDevice());
    const QString host =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench-relay-host");
    if (wrap.isEmpty())
      process.start(host, {mode});
    else
      process.start(wrap.first(), wrap.mid(1) + QStringList{host, mode});
    if (!process.waitForStarted(5000)) return false;
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(60000)) out += process.readAll();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("listening on (\\d+)")).match(QString::fromLatin1(out));
    if (!m.hasMatch()) return false;
    port = static_cast<quint16>(m.captured(1).toUInt());
    return true;
  }
  // SIGTERM first: a profiler it runs under writes its figures then.
  ~Host() {
    process.terminate();
    if (!process.waitForFinished(60000)) process.kill();
    process.waitForFinished(5000);
  }
  qint64 pid() const { return process.processId(); }
};

// Resident set of a process, KiB.
qint64 residentKiB(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                                        .match(QString::fromLatin1(f.readAll()));
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// User and system CPU time of a process, seconds.
double cpuSeconds(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray stat = f.readAll();
  // The fields after the command's ")": state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

void pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// One echo client: each frame timed until it is back.
class Echo {
 public:
  bool open(quint16 port) {
    QEventLoop loop;
    QObject::connect(&ws_, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    ws_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    loop.exec();
    QObject::connect(&ws_, &QWebSocket::textMessageReceived, &ws_, [this](const QString&) {
      back_ = clock_.nsecsElapsed();
      if (waiting_ != nullptr) waiting_->quit();
    });
    clock_.start();
    return ws_.state() == QAbstractSocket::ConnectedState;
  }
  // Nanoseconds; -1 after timeoutMs.
  std::int64_t hop(const QString& text, int timeoutMs) {
    QEventLoop loop;
    waiting_ = &loop;
    back_ = -1;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    const std::int64_t sent = clock_.nsecsElapsed();
    ws_.sendTextMessage(text);
    ws_.flush();
    if (back_ < 0) loop.exec();
    waiting_ = nullptr;
    return back_ < 0 ? -1 : back_ - sent;
  }

 private:
  QWebSocket ws_;
  QElapsedTimer clock_;
  QEventLoop* waiting_ = nullptr;
  std::int64_t back_ = -1;
};

void printStats(const char* name, const LatencyStats& s) {
  std::printf("  %-6s p50 %7.1f us   p99 %7.1f us   max %8.1f us\n", name, s.median, s.p99, s.max);
}

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is known, also into a pipe
  const QStringList args = app.arguments();
  if (args.contains(QStringLiteral("--scale"))) return buzz::bench::runScale(args);
  if (args.contains(QStringLiteral("--worker"))) return buzz::bench::runScaleWorker(args);
  auto value = [&](const QString& name, int def) {
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : def;
  };
  const int rooms = value(QStringLiteral("--rooms"), 1000);
  const int samples = value(QStringLiteral("--samples"), 20000);
  const int phones = value(QStringLiteral("--phones"), 8);
  const int seconds = value(QStringLiteral("--seconds"), 30);
  // --wrap "valgrind --tool=massif": the relay of the memory and CPU runs
  // under a profiler (its figures are then the profiler's, not the relay's).
  const int w = static_cast<int>(args.indexOf(QStringLiteral("--wrap")));
  const QStringList wrap = w >= 0 && w + 1 < args.size()
                               ? args[w + 1].split(QLatin1Char(' '), Qt::SkipEmptyParts)
                               : QStringList{};
  // Each room's sockets are open here and in the relay at once.
  const long files = buzz::bench::raiseOpenFileLimit();
  const long needed = static_cast<long>(rooms) * (phones + 1) + 256;
  if (files < needed) {
    std::fprintf(stderr,
                 "bench-relay: %d rooms of %d phones want %ld open files, the limit is %ld "
                 "(ulimit -n)\n",
                 rooms, phones, needed, files);
    return 1;
  }
  const int concurrent = 32;  // rooms being set up at once, under the relay's 64 pending heads

  // --- 1. the hop -----------------------------------------------------------
  Host echoHost;
  Host relayHost;
  if (!echoHost.start(QStringLiteral("echo")) || !relayHost.start(QStringLiteral("relay"))) {
    std::fprintf(stderr, "bench-relay: bench-relay-host did not start\n");
    return 1;
  }
  Echo echo;
  if (!echo.open(echoHost.port)) {
    std::fprintf(stderr, "bench-relay: the echo did not answer\n");
    return 1;
  }
  auto load = std::make_unique<RoomLoad>(relayHost.port, 1);
  QElapsedTimer opening;
  opening.start();
  if (!load->open(rooms, concurrent, 120000)) return 1;
  std::printf("relay hop: %d rooms open (a console and a phone each), set up in %.1f s\n", rooms,
              opening.elapsed() / 1000.0);
  pump(1000);
  std::vector<double> relayUs;
  std::vector<double> echoUs;
  const int warmup = samples / 10;
  for (int i = 0; i < samples + warmup; ++i) {
    // A frame of the size a console sends its phones, numbered.
    const QString text =
        QStringLiteral(
            "{\"type\":\"phase\",\"seq\":%1,\"phase\":\"answer\",\"clock\":60,\"row\":3}")
            .arg(i);
    const QString envelope =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "send"}, {"peer", 1}, {"text", text}})
                              .toJson(QJsonDocument::Compact));
    // The echo carries the console's envelope both ways: never fewer bytes
    // than the relay's two legs.
    const std::int64_t e = echo.hop(envelope, 2000);
    const std::int64_t r = load->hop(i % rooms, 0, text, 2000);
    if (e < 0 || r < 0) {
      std::fprintf(stderr, "bench-relay: a frame was lost (echo %lld, relay %lld)\n",
                   static_cast<long long>(e), static_cast<long long>(r));
      return 1;
    }
    if (i < warmup) continue;
    echoUs.push_back(e / 1000.0);
    relayUs.push_back(r / 1000.0);
  }
  const LatencyStats es = latencyStats(echoUs);
  const LatencyStats rs = latencyStats(relayUs);
  std::printf("  %d frames each, interleaved, after %d to warm up\n", samples, warmup);
  printStats("echo", es);
  printStats("relay", rs);
  const double p99Ratio = rs.p99 / es.p99;
  std::printf("  ratio  p50 %.2fx   p99 %.2fx   (goal: p99 <= 1.2x the echo: %s)\n",
              rs.median / es.median, p99Ratio, verdict(p99Ratio <= 1.2));
  load->close(10000);
  load.reset();
  relayHost.process.kill();
  relayHost.process.waitForFinished(5000);

  // --- 2. memory per room ----------------------------------------------------
  Host fresh;
  if (!fresh.start(QStringLiteral("relay"), wrap)) return 1;
  pump(500);
  const qint64 rss0 = residentKiB(fresh.pid());
  auto full = std::make_unique<RoomLoad>(fresh.port, phones);
  opening.restart();
  if (!full->open(rooms, concurrent, 300000)) return 1;
  pump(2000);
  const qint64 rss1 = residentKiB(fresh.pid());
  const double perRoom = static_cast<double>(rss1 - rss0) / rooms;
  std::printf("\nmemory: %d rooms with a console and %d phones each (set up in %.1f s)\n", rooms,
              phones, opening.elapsed() / 1000.0);
  std::printf("  relay's resident set: %lld KiB at 0 rooms, %lld KiB at %d rooms\n",
              static_cast<long long>(rss0), static_cast<long long>(rss1), rooms);
  std::printf("  %.1f KiB per room (goal: <= 64 KiB: %s)\n", perRoom, verdict(perRoom <= 64));

  // --- 3. CPU ----------------------------------------------------------------
  const qint64 pid = fresh.pid();
  const double idle0 = cpuSeconds(pid);
  QElapsedTimer wall;
  wall.start();
  pump(10000);
  const double idleShare = (cpuSeconds(pid) - idle0) / (wall.elapsed() / 1000.0);
  const double busy0 = cpuSeconds(pid);
  const double self0 = cpuSeconds(QCoreApplication::applicationPid());
  wall.restart();
  const int pressed = full->press(5000, seconds * 1000);
  const double elapsed = wall.elapsed() / 1000.0;
  const double busyShare = (cpuSeconds(pid) - busy0) / elapsed;
  const double selfShare = (cpuSeconds(QCoreApplication::applicationPid()) - self0) / elapsed;
  const std::vector<double> trips = full->roundTrips(1000);
  const LatencyStats ts = latencyStats(trips);
  const double perSecond = pressed / elapsed;
  if (static_cast<int>(trips.size()) != pressed)
    std::printf("  %d presses sent, %zu answered\n", pressed, trips.size());
  std::printf("\nCPU: the relay with those %d rooms (%d phones)\n", rooms, rooms * phones);
  std::printf("  idle, 10 s: %.2f%% of one core\n", idleShare * 100);
  std::printf(
      "  a press per phone every 5 s, %d s: %.0f presses a second, each answered: %.1f%% of one "
      "core\n",
      seconds, perSecond, busyShare * 100);
  std::printf(
      "  press round trips phone -> console -> phone: p50 %.0f us, p99 %.0f us, max %.0f us\n",
      ts.median, ts.p99, ts.max);
  std::printf("  (the bench's own process: %.1f%% of one core)\n", selfShare * 100);
  full->close(20000);
  return 0;
}
