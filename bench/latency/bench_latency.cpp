// How long a press takes from the box to the question engine: the simulator
// is told to send a press report, and the clock stops when the 10 ms poll
// (a precise QTimer, as on the game page) gets it out of drainEvents.
//
// Baseline, same run: the same press read straight off the pseudo-terminal by
// a blocking poll(), no link and no timer; that is the cost of the simulator
// and the terminal alone.
//
// Usage: bench-latency [presses, default 1000]

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "QtPortOpener.h"
#include "link/ButtonSources.h"
#include "link/Link.h"
#include "platform/SteadyMillisClock.h"
#include "support/BoxSimProcess.h"
#include "support/LatencyStats.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using Stats = buzz::bench::LatencyStats;
Stats stats(std::vector<double> v) {
  return buzz::bench::latencyStats(std::move(v));
}

bool press(QProcess& sim) {
  sim.write("press 1\n");
  return sim.waitForBytesWritten(1000);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;

  QTemporaryDir dir;
  const QString linkPath = dir.filePath(QStringLiteral("box"));
  QProcess sim;
  if (!buzz::bench::startBoxSim(sim, linkPath, "bench-latency")) return 1;

  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> gapMs(3, 17);  // presses fall anywhere in the poll period

  // Baseline: the bare terminal.
  std::vector<double> bare;
  {
    const int fd = ::open(linkPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
      std::perror("bench-latency: open");
      return 1;
    }
    const int baselinePresses = std::max(10, presses / 5);
    for (int i = 0; i < baselinePresses; ++i) {
      const auto t0 = Clock::now();
      if (!press(sim)) return 1;
      std::size_t got = 0;
      unsigned char buf[64];
      while (got < buzz::kPacketSize) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      bare.push_back(msSince(t0));
      sim.readAllStandardOutput();
    }
    ::close(fd);
  }

  // The console's path: Qt serial port, link, the sources' merge, 10 ms poll.
  buzz::SteadyMillisClock clock;
  QtPortOpener opener;
  buzz::ButtonSources sources;
  auto* link = static_cast<buzz::Link*>(sources.add(std::make_unique<buzz::Link>(clock, &opener)));
  if (!link->open(linkPath.toStdString(), 57600)) {
    std::fprintf(stderr, "bench-latency: cannot open %s\n", qPrintable(linkPath));
    return 1;
  }
  std::vector<double> viaLink;
  viaLink.reserve(static_cast<std::size_t>(presses));
  int lost = 0;
  Clock::time_point sentAt{};
  bool waiting = false;
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  poll.setInterval(10);
  QTimer next;
  next.setSingleShot(true);
  next.setTimerType(Qt::PreciseTimer);
  QObject::connect(&next, &QTimer::timeout, [&] {
    sentAt = Clock::now();
    waiting = press(sim);
  });
  std::vector<double> tickGaps;   // how late the timer runs under load
  std::vector<double> drainCost;  // the link's own share: the delivering tick's calls
  Clock::time_point lastTick{};
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const auto tick = Clock::now();
    if (lastTick != Clock::time_point{}) tickGaps.push_back(msSince(lastTick));
    lastTick = tick;
    if (!sources.eventsWaiting()) {
      if (waiting && msSince(sentAt) > 1000) {  // never came: count it, go on
        ++lost;
        waiting = false;
        next.start(gapMs(rng));
      }
      return;
    }
    const auto events = sources.drainEvents();
    if (!waiting || events.empty()) return;
    viaLink.push_back(msSince(sentAt));
    drainCost.push_back(msSince(tick));
    waiting = false;
    if (static_cast<int>(viaLink.size()) + lost >= presses) {
      loop.quit();
    } else {
      next.start(gapMs(rng));
    }
  });
  poll.start();
  next.start(gapMs(rng));
  loop.exec();

  sim.write("quit\n");
  sim.waitForFinished(3000);

  const Stats b = stats(bare);
  const Stats l = stats(viaLink);
  const double wireMs = 6 * 10 / 57600.0 * 1000.0;  // 6 bytes, 10 bits each
  std::printf("presses: %zu through the link (%d lost), %zu bare\n", viaLink.size(), lost,
              bare.size());
  std::printf("wire time of 6 bytes at 57600 8N1: %.2f ms (a real box adds this)\n", wireMs);
  std::printf("bare terminal (baseline):  median %6.3f ms  p99 %6.3f ms  max %6.3f ms\n", b.median,
              b.p99, b.max);
  std::printf("link, 10 ms poll:          median %6.3f ms  p99 %6.3f ms  max %6.3f ms\n", l.median,
              l.p99, l.max);
  const Stats g = stats(tickGaps);
  const Stats d = stats(drainCost);
  std::printf("poll tick interval:        median %6.3f ms  p99 %6.3f ms  (timer period 10 ms)\n",
              g.median, g.p99);
  std::printf("the delivering drain call: median %6.3f ms  p99 %6.3f ms\n", d.median, d.p99);
  std::printf("ratio link/baseline:       median %6.1f x    p99 %6.1f x\n",
              b.median > 0 ? l.median / b.median : 0.0, b.p99 > 0 ? l.p99 / b.p99 : 0.0);
  std::printf("p99 + wire time: %.2f ms (target 12 ms)\n", l.p99 + wireMs);
  return 0;
}
