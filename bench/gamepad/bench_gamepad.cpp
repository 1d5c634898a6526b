// How long a gamepad press takes from the kernel's stamp of its report to the
// event the question engine gets out of drainEvents, beside the box's
// path, in one run. The 10 ms poll is a precise QTimer, as on the game page.
//
// No input device can be made here (no /dev/uinput), so the device is a pipe
// that carries the core's InputEvent records: the "kernel" writes a report
// at a random moment of the poll period, stamped with CLOCK_MONOTONIC as
// evdev stamps it on receipt, and the real InputDeviceSource reads it
// through the port. Everything after the stamp is the console's own path.
//
// Rows, each its own presses:
//   pipe        the pipe read by a blocking poll(): the fake transport alone
//   box alone   the baseline: the box simulator through the pseudo-terminal
//               and Link, as the console plays without a gamepad
//   gamepad     InputDeviceSource alone on the common clock (no box)
//   box+gamepad the box in a console that has a gamepad too: its clock is
//               mapped and its presses held for Link::kTransitTicks
//   gamepad+box the gamepad's presses in that same console
//
// Usage: bench-gamepad [presses per row, default 500]

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "QtPortOpener.h"
#include "input/InputDeviceSource.h"
#include "link/ButtonSources.h"
#include "link/Link.h"
#include "platform/SteadyMillisClock.h"
#include "support/BoxSimProcess.h"
#include "support/LatencyStats.h"

namespace {

std::int64_t monoUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// A device whose reports come through a pipe, as from the kernel.
class PipeDevice : public buzz::InputDevice {
 public:
  explicit PipeDevice(int fd) : fd_(fd) {
    identity_ = {0x0079, 0x0006, "", "bench-pipe", "bench encoder"};
    buttons_ = {0x120};
  }
  const std::string& node() const override { return node_; }
  const buzz::InputDeviceIdentity& identity() const override { return identity_; }
  const std::vector<std::uint16_t>& buttons() const override { return buttons_; }
  ReadStatus read(std::vector<buzz::InputEvent>& out) override {
    buzz::InputEvent buf[64];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return ReadStatus::Ok;
      out.insert(out.end(), buf, buf + static_cast<std::size_t>(n) / sizeof(buzz::InputEvent));
    }
  }

 private:
  int fd_;
  std::string node_ = "bench-pipe";
  buzz::InputDeviceIdentity identity_;
  std::vector<std::uint16_t> buttons_;
};

class PipeList : public buzz::InputDeviceList {
 public:
  explicit PipeList(int fd) : fd_(fd) {}
  std::vector<std::unique_ptr<buzz::InputDevice>> scan(
      const std::vector<std::string>& open) override {
    std::vector<std::unique_ptr<buzz::InputDevice>> out;
    if (open.empty()) out.push_back(std::make_unique<PipeDevice>(fd_));
    return out;
  }
  void takeMessages(std::vector<std::string>&) override {}
  std::int64_t nowUs() override { return monoUs(); }

 private:
  int fd_;
};

// The "kernel": one report, button down and the report's end, stamped now.
std::int64_t sendReport(int fd, int value) {
  const std::int64_t t = monoUs();
  const buzz::InputEvent r[2] = {{buzz::input::kKey, 0x120, value, t},
                                 {buzz::input::kSyn, buzz::input::kSynReport, 0, t}};
  if (::write(fd, r, sizeof r) != static_cast<ssize_t>(sizeof r)) return -1;
  return t;
}

using Stats = buzz::bench::LatencyStats;
Stats stats(std::vector<double> v) {
  return buzz::bench::latencyStats(std::move(v));
}

void row(const char* name, const std::vector<double>& v, const Stats& base) {
  const Stats s = stats(v);
  std::printf("%-12s n=%4zu  p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms   p50 %6.1f x  p99 %6.1f x\n",
              name, v.size(), s.median, s.p99, s.max, base.median > 0 ? s.median / base.median : 0,
              base.p99 > 0 ? s.p99 / base.p99 : 0);
}

// Presses through sources, one at a time at random moments of the poll
// period; each press's latency (ms) from its start to the drain that
// delivered it. send() starts a press and returns its start in CLOCK_MONOTONIC
// microseconds.
std::vector<double> drive(buzz::ButtonSources& sources, int presses,
                          const std::function<std::int64_t()>& send) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> gapMs(3, 17);
  std::vector<double> out;
  std::int64_t startedUs = -1;
  int lost = 0;
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  poll.setInterval(10);
  QTimer next;
  next.setSingleShot(true);
  next.setTimerType(Qt::PreciseTimer);
  QObject::connect(&next, &QTimer::timeout, [&] { startedUs = send(); });
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool any = sources.eventsWaiting();
    const auto events = any ? sources.drainEvents() : std::vector<buzz::SourcedEvent>{};
    if (startedUs < 0) return;
    if (events.empty()) {
      if (monoUs() - startedUs > 1'000'000) {  // never came: count it, go on
        ++lost;
        startedUs = -1;
        next.start(gapMs(rng));
      }
      return;
    }
    out.push_back(static_cast<double>(monoUs() - startedUs) / 1000.0);
    startedUs = -1;
    if (static_cast<int>(out.size()) + lost >= presses) {
      loop.quit();
    } else {
      next.start(gapMs(rng));
    }
  });
  poll.start();
  next.start(gapMs(rng));
  loop.exec();
  if (lost > 0) std::printf("(%d presses lost)\n", lost);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  int pipefd[2];
  if (::pipe2(pipefd, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::perror("bench-gamepad: pipe");
    return 1;
  }
  buzz::SteadyMillisClock clock;
  std::ostringstream diag;

  // Baseline: the pipe alone, read by a blocking poll().
  std::vector<double> bare;
  for (int i = 0; i < presses; ++i) {
    const std::int64_t t = sendReport(pipefd[1], 1);
    pollfd p{pipefd[0], POLLIN, 0};
    ::poll(&p, 1, 1000);
    buzz::InputEvent buf[2];
    (void)!::read(pipefd[0], buf, sizeof buf);
    bare.push_back(static_cast<double>(monoUs() - t) / 1000.0);
  }

  QTemporaryDir dir;
  const QString linkPath = dir.filePath(QStringLiteral("box"));
  QProcess sim;
  if (!buzz::bench::startBoxSim(sim, linkPath, "bench-gamepad")) return 1;
  const auto boxPress = [&] {
    const std::int64_t t = monoUs();
    sim.write("press 1\n");
    sim.waitForBytesWritten(1000);
    return t;
  };
  QtPortOpener opener;

  // Baseline: the box alone, as the console plays today.
  std::vector<double> boxAlone;
  {
    buzz::ButtonSources sources;
    auto* link =
        static_cast<buzz::Link*>(sources.add(std::make_unique<buzz::Link>(clock, &opener)));
    if (!link->open(linkPath.toStdString(), 57600)) {
      std::fprintf(stderr, "bench-gamepad: cannot open %s\n", qPrintable(linkPath));
      return 1;
    }
    boxAlone = drive(sources, presses, boxPress);
  }

  // A key down is a press only after its release: every press is down then
  // up, the up sent with the down so the next press is a new one.
  const auto press = [&] {
    const std::int64_t t = sendReport(pipefd[1], 1);
    sendReport(pipefd[1], 0);
    return t;
  };

  // The gamepad alone, as the console has it when no box answers.
  std::vector<double> alone;
  {
    PipeList list(pipefd[0]);
    buzz::ButtonSources sources;
    auto* pad = static_cast<buzz::InputDeviceSource*>(
        sources.add(std::make_unique<buzz::InputDeviceSource>(list, clock, diag)));
    pad->setBindings({{"0079:0006:p=bench-pipe", 0x120, 1}});
    sources.setCommonClock(&clock);
    alone = drive(sources, presses, press);
  }

  std::vector<double> box, beside;
  {
    PipeList list(pipefd[0]);
    buzz::ButtonSources sources;
    auto* link =
        static_cast<buzz::Link*>(sources.add(std::make_unique<buzz::Link>(clock, &opener)));
    auto* pad = static_cast<buzz::InputDeviceSource*>(
        sources.add(std::make_unique<buzz::InputDeviceSource>(list, clock, diag)));
    pad->setBindings({{"0079:0006:p=bench-pipe", 0x120, 2}});
    // As Console::addSource does for a gamepad.
    sources.setCommonClock(&clock);
    link->mapClock(true);
    if (!link->open(linkPath.toStdString(), 57600)) {
      std::fprintf(stderr, "bench-gamepad: cannot open %s\n", qPrintable(linkPath));
      return 1;
    }
    std::uint16_t held = 0;
    link->sendRestart(held);  // the clock map's sample, as between questions
    box = drive(sources, presses, boxPress);
    beside = drive(sources, presses, press);
  }
  sim.write("quit\n");
  sim.waitForFinished(3000);

  const Stats base = stats(boxAlone);
  std::printf("presses per row: %d; ratios against the box alone in this run\n", presses);
  row("pipe", bare, base);
  row("box alone", boxAlone, base);
  row("gamepad", alone, base);
  row("box+gamepad", box, base);
  row("gamepad+box", beside, base);
  std::printf(
      "box row: from telling the simulator to send (it adds its own write and the\n"
      "terminal); gamepad rows: from the report's stamp. Box's hold with a gamepad: %u ms\n",
      buzz::Link::kTransitTicks / 10);
  return 0;
}
