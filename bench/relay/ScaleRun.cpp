/*
 * Runs the scale-out bench in two roles of one executable. runScale is the parent: for each step
 * it has measure start the relays, and nats-server when there are several, then the load
 * processes, and compares the figures of one relay with those of the replicas. runScaleWorker is a
 * load process, which drives its share of the rooms through ScaleLoad. The two talk over pipes in
 * a fixed order: the worker prints "ready", the parent writes "go", and the worker prints "done"
 * with its totals after writing its hop histograms to a file that the parent adds up.
 */
#include "ScaleRun.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "ScaleLoad.h"
#include "support/OpenFileLimit.h"

namespace buzz::bench {

namespace {

// The argument after the first `name`, whatever it looks like; def when the name is absent or
// stands last.
QString option(const QStringList& args, const QString& name, const QString& def) {
  const int i = static_cast<int>(args.indexOf(name));
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
}

// Waits with the event loop running, so that the child processes' output and exits are noticed
// meanwhile.
void pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// -1 when the process is gone or the line is not found.
qint64 residentKiB(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                                        .match(QString::fromLatin1(f.readAll()));
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

double cpuSeconds(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray stat = f.readAll();
  // The command name stands in parentheses and may itself hold spaces or a ')', so the split
  // starts after the last one. There fields[0] is the process state, the third field of the line,
  // which makes 11 and 12 the user and system time, fields 14 and 15.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  // The times are in clock ticks: at 100 a second, 250 ticks are 2.5 s.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

qint64 memAvailableKiB() {
  QFile f(QStringLiteral("/proc/meminfo"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("MemAvailable:\\s+(\\d+) kB"))
                                        .match(QString::fromLatin1(f.readAll()));
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The local ports a client may connect from: how many connections one
// address reaches one listening port with.
long ephemeralPorts() {
  QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (!f.open(QIODevice::ReadOnly)) return 28232;
  // The two numbers are parted by a tab, which simplified() turns into a space. 32768 and 60999
  // give 28232 ports, which is also the answer when the file cannot be read.
  const QList<QByteArray> v = f.readAll().simplified().split(' ');
  return v.size() == 2 ? v[1].toLong() - v[0].toLong() + 1 : 28232;
}

// Soft and hard limit of open files raised to `wanted` when this process
// may (root may go to fs.nr_open); the soft limit in force after.
long raiseOpenFilesTo(long wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (static_cast<long>(limit.rlim_cur) < wanted) {
    rlimit more = limit;
    more.rlim_cur = static_cast<rlim_t>(wanted);
    // The hard limit is raised when it is too low and otherwise left as it is. Raising it takes
    // privileges; when that is refused, raiseOpenFileLimit does what it can without.
    more.rlim_max = std::max(limit.rlim_max, static_cast<rlim_t>(wanted));
    if (setrlimit(RLIMIT_NOFILE, &more) != 0) return raiseOpenFileLimit();
  }
  getrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<long>(limit.rlim_cur);
}

// The listener closes on return, which leaves the port for nats-server to bind. 0 when listening
// failed.
quint16 freePort() {
  QTcpServer s;
  if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
  return s.serverPort();
}

// A child process of the run: started, its pid, killed at the end.
class Child {
 public:
  // Every way out of measure, the early returns too, stops its relays and nats-server through
  // this.
  ~Child() { stop(); }
  QProcess process;
  // The host picks its own port and names it in its first line of output, as in "listening on
  // 41234". False when it does not start, says nothing for 60 s or begins with another line.
  bool startHost(const QStringList& args) {
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench-relay-host"),
                  args);
    if (!process.waitForStarted(5000)) return false;
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(60000)) out += process.readAll();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("listening on (\\d+)")).match(QString::fromLatin1(out));
    if (!m.hasMatch()) return false;
    port = static_cast<quint16>(m.captured(1).toUInt());
    return true;
  }
  void stop() {
    if (process.state() == QProcess::NotRunning) return;
    // Asks first and gives it 20 s to end by itself; the last wait collects the process after a
    // kill.
    process.terminate();
    if (!process.waitForFinished(20000)) process.kill();
    process.waitForFinished(5000);
  }
  qint64 pid() const { return process.processId(); }
  quint16 port = 0;
};

// nats-server's output is thrown away, so a connection that succeeds is the sign that it is up. A
// refused connection returns at once, hence the pause between tries.
bool waitForPort(quint16 port, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (s.waitForConnected(200)) return true;
    pump(100);
  }
  return false;
}

// What measure found. While ran is false the other figures may be partly filled and are not to be
// used.
struct Figures {
  bool ran = false;
  double framesPerSecond = 0, offeredPerSecond = 0;
  // Hop times in microseconds, as percentile gives them; they are printed in milliseconds.
  double downP50 = 0, downP99 = 0, upP50 = 0, upP99 = 0;
  double kibPerRoom = 0;       // all relays' growth over the rooms
  double kibPerRoomWorst = 0;  // the replica that grew most, over its share of rooms
  double natsKibPerRoom = 0;
  double relayCpu = 0;  // share of one core, all relays
  double natsCpu = 0;
  double workerCpuMax = 0;  // the busiest load process
  double presses = 0;
};

// The middle of the bucket that holds the hop of that rank, in microseconds. With 10 hops and q
// 0.9 the rank is 8 (9 * 0.9 rounded down), so it is the bucket where the running count first
// passes 8, the ninth hop's. Bucket 123 reads as 1235 µs. Hops beyond the range all read as the
// last bucket's middle, and no hops at all give 0.
double percentile(const std::vector<std::int64_t>& h, double q) {
  std::int64_t total = 0;
  for (std::int64_t c : h) total += c;
  if (total == 0) return 0;
  const auto rank = static_cast<std::int64_t>(static_cast<double>(total - 1) * q);
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    seen += h[i];
    if (seen > rank) return (static_cast<double>(i) + 0.5) * ScaleLoad::kBucketUs;
  }
  return static_cast<double>(h.size()) * ScaleLoad::kBucketUs;
}

// One configuration at one step: `relays` relay processes (NATS when more
// than one), the rooms over `workers` load processes.
Figures measure(int rooms, int relays, int workers, int phones, int seconds, int setupSeconds,
                bool nodelay, const QString& label) {
  Figures f;
  // Connections per relay, rounded up; a room has one for its console and one per phone. 3000
  // rooms of 8 phones are 27000 on one relay and fit in 28232 local ports; 10000 rooms on three
  // relays are 30000 each and do not.
  const long perPort = (static_cast<long>(rooms) * (phones + 1) + relays - 1) / relays;
  const long ports = ephemeralPorts();
  if (perPort > ports) {
    std::printf(
        "  %s: cannot run here: %ld connections from 127.0.0.1 to each relay's port, and the "
        "machine has %ld local ports (net.ipv4.ip_local_port_range)\n",
        label.toLocal8Bit().constData(), perPort, ports);
    return f;
  }
  // A load process holds its share of all connections, with 1024 more for its other files: 3000
  // rooms over 6 processes give 5524.
  const long perWorker = static_cast<long>(rooms) * (phones + 1) / workers + 1024;
  // Raised here in the parent because child processes inherit the limit. More is asked for than
  // the check below needs, so a limit that falls a little short still passes.
  const long files = raiseOpenFilesTo(std::max(perPort, perWorker) + 1024);
  if (files < perPort + 256 || files < perWorker) {
    std::printf(
        "  %s: cannot run here: a relay wants %ld open files, a load process %ld, the "
        "limit is %ld (ulimit -n)\n",
        label.toLocal8Bit().constData(), perPort + 256, perWorker, files);
    return f;
  }
  // About 150 KiB a room in the relays (one relay's figure) and as much in
  // the clients, twice over for the replicas' second legs.
  const qint64 wantKiB = static_cast<qint64>(rooms) * (relays > 1 ? 600 : 300);
  const qint64 haveKiB = memAvailableKiB();
  // Leaves a quarter of the available memory alone: 3000 rooms on replicas want 1,800,000 KiB, so
  // 2,400,000 must be available. An unreadable figure (-1) skips the check.
  if (haveKiB >= 0 && wantKiB > haveKiB * 3 / 4) {
    std::printf("  %s: cannot run here: about %lld MiB wanted, %lld MiB available\n",
                label.toLocal8Bit().constData(), static_cast<long long>(wantKiB / 1024),
                static_cast<long long>(haveKiB / 1024));
    return f;
  }
  // Declared before the processes, so it is destroyed after them: nats-server has stopped by the
  // time its store directory is removed.
  QTemporaryDir dir;
  Child nats;
  QString natsUrl;
  if (relays > 1) {
    const quint16 port = freePort();
    nats.process.setStandardOutputFile(QProcess::nullDevice());
    nats.process.setStandardErrorFile(QProcess::nullDevice());
    nats.process.start(QStringLiteral("nats-server"),
                       {QStringLiteral("-js"), QStringLiteral("-a"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("-p"), QString::number(port), QStringLiteral("-sd"),
                        dir.filePath(QStringLiteral("nats"))});
    if (!nats.process.waitForStarted(5000) || !waitForPort(port, 10000)) {
      std::printf("  %s: nats-server did not start (is it installed?)\n",
                  label.toLocal8Bit().constData());
      return f;
    }
    natsUrl = QStringLiteral("nats://127.0.0.1:%1").arg(port);
  }
  // --nodelay: the relays' sockets and the load's without Nagle.
  const QStringList extra = nodelay ? QStringList{QStringLiteral("--nodelay")} : QStringList{};
  // By pointer, because a Child holds a QProcess and cannot be moved when the vector grows.
  std::vector<std::unique_ptr<Child>> hosts;
  QStringList portList;
  for (int i = 0; i < relays; ++i) {
    hosts.push_back(std::make_unique<Child>());
    QStringList a{QStringLiteral("relay")};
    if (!natsUrl.isEmpty()) a << QStringLiteral("--nats") << natsUrl;
    a << extra;
    if (!hosts.back()->startHost(a)) {
      std::printf("  %s: bench-relay-host did not start\n", label.toLocal8Bit().constData());
      return f;
    }
    // The order matters: a relay's place in this list is the number by which ScaleLoad deals out
    // consoles and phones.
    portList << QString::number(hosts.back()->port);
  }
  // Lets the start-up settle, so that the readings that follow are the memory without rooms.
  pump(1000);
  std::vector<qint64> rss0;
  for (const auto& h : hosts) rss0.push_back(residentKiB(h->pid()));
  const qint64 natsRss0 = relays > 1 ? residentKiB(nats.pid()) : 0;

  // The load: rooms dealt out in turn, so each process has consoles on every relay.
  std::vector<std::unique_ptr<QProcess>> load;
  QElapsedTimer opening;
  opening.start();
  int first = 0;
  for (int w = 0; w < workers; ++w) {
    // The remainder goes to the first processes, one room each: 10 rooms over 4 make 3, 3, 2 and
    // 2, with first at 0, 3, 6 and 8. Room numbers thus run on without gaps through all processes.
    const int share = rooms / workers + (w < rooms % workers ? 1 : 0);
    load.push_back(std::make_unique<QProcess>());
    QProcess& p = *load.back();
    // What a load process reports on stderr appears in this run's own output; its stdout stays a
    // pipe for the words waitAll looks for.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same executable in its worker role. The rooms set up at once are shared out so that a
    // relay sees about 32: with 3 relays and 6 processes each sets up 16, together 96; with one
    // relay each sets up 5, together 30.
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--worker"), QStringLiteral("--ports"), portList.join(QLatin1Char(',')),
             QStringLiteral("--first"), QString::number(first), QStringLiteral("--rooms"),
             QString::number(share), QStringLiteral("--phones"), QString::number(phones),
             QStringLiteral("--seconds"), QString::number(seconds),
             QStringLiteral("--setup-seconds"), QString::number(setupSeconds),
             QStringLiteral("--concurrent"), QString::number(std::max(1, 32 * relays / workers)),
             QStringLiteral("--out"), dir.filePath(QStringLiteral("hops-%1").arg(w))});
    first += share;
  }
  // Everything each process has printed so far. It is kept whole, since a word may come in pieces
  // and the totals after "done" are read from it later.
  std::vector<QByteArray> out(load.size());
  // True once every load process has printed word. The output is looked at before the state, so a
  // process that printed it and then ended still counts; one that ended without it makes the wait
  // false at once.
  auto waitAll = [&](const QByteArray& word, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      bool all = true;
      for (std::size_t i = 0; i < load.size(); ++i) {
        out[i] += load[i]->readAllStandardOutput();
        if (!out[i].contains(word)) {
          all = false;
          if (load[i]->state() == QProcess::NotRunning) return false;
        }
      }
      if (all) return true;
      if (t.elapsed() > timeoutMs) return false;
      pump(50);
    }
  };
  // 30 s more than the processes allow themselves, so that they give up first and report how many
  // rooms they had.
  if (!waitAll("ready", setupSeconds * 1000 + 30000)) {
    std::printf("  %s: the rooms did not open within %d s (each load process's count above)\n",
                label.toLocal8Bit().constData(), setupSeconds);
    return f;
  }
  const double openSeconds = opening.elapsed() / 1000.0;
  // Lets the work of opening die down before memory is read; the rooms are open but no phone
  // presses yet.
  pump(3000);
  double kibGrowth = 0;
  double worst = 0;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const double grew = static_cast<double>(residentKiB(hosts[i]->pid()) - rss0[i]);
    kibGrowth += grew;
    // Growth over the relay's even share of rooms: 64,000 KiB on one of three relays with 3000
    // rooms is 64 KiB for each of its 1000.
    worst = std::max(worst, grew / (static_cast<double>(rooms) / relays));
  }
  f.kibPerRoom = kibGrowth / rooms;
  f.kibPerRoomWorst = worst;
  if (relays > 1)
    f.natsKibPerRoom = static_cast<double>(residentKiB(nats.pid()) - natsRss0) / rooms;

  std::vector<double> cpu0;
  for (const auto& h : hosts) cpu0.push_back(cpuSeconds(h->pid()));
  const double natsCpu0 = relays > 1 ? cpuSeconds(nats.pid()) : 0;
  QElapsedTimer wall;
  wall.start();
  // Sent to all in one go, after the CPU readings, so that the windows start nearly together and
  // fall inside the measured time.
  for (const auto& p : load) p->write("go\n");
  // Each load process prints "done" once its window is over, before it closes.
  if (!waitAll("done", seconds * 1000 + 120000)) {
    std::printf("  %s: a load process failed in the window\n", label.toLocal8Bit().constData());
    return f;
  }
  // CPU time is divided by the time that really passed from "go" to the last "done", which is a
  // little longer than the window.
  const double elapsed = wall.elapsed() / 1000.0;
  for (std::size_t i = 0; i < hosts.size(); ++i)
    f.relayCpu += (cpuSeconds(hosts[i]->pid()) - cpu0[i]) / elapsed;
  if (relays > 1) f.natsCpu = (cpuSeconds(nats.pid()) - natsCpu0) / elapsed;

  std::vector<std::int64_t> down(ScaleLoad::kBuckets, 0);
  std::vector<std::int64_t> up(ScaleLoad::kBuckets, 0);
  double sent = 0, received = 0;
  for (std::size_t i = 0; i < load.size(); ++i) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("done (\\d+) (\\d+) (\\d+) ([0-9.]+)"))
            .match(QString::fromLatin1(out[i]));
    sent += m.captured(1).toDouble();
    received += m.captured(2).toDouble();
    f.presses += m.captured(3).toDouble();
    f.workerCpuMax = std::max(f.workerCpuMax, m.captured(4).toDouble());
    // Complete by now, as a process closes this file before it prints "done".
    QFile h(dir.filePath(QStringLiteral("hops-%1").arg(i)));
    if (!h.open(QIODevice::ReadOnly)) continue;
    while (!h.atEnd()) {
      const QList<QByteArray> v = h.readLine().simplified().split(' ');
      if (v.size() != 3) continue;
      // A line is the direction, the bucket and its count, as in "d 123 45"; buckets missing from
      // the file are zero. Adding the counts bucket by bucket gives percentiles over all hops,
      // which the processes' own percentiles could not.
      auto& into = v[0] == "d" ? down : up;
      into[static_cast<std::size_t>(v[1].toLongLong())] += v[2].toLongLong();
    }
  }
  // The window the workers counted is their own --seconds.
  f.framesPerSecond = received / seconds;
  f.offeredPerSecond = sent / seconds;
  f.presses /= seconds;
  f.downP50 = percentile(down, 0.5);
  f.downP99 = percentile(down, 0.99);
  f.upP50 = percentile(up, 0.5);
  f.upP99 = percentile(up, 0.99);
  std::printf(
      "  %-9s hop p90 / p95 / p99.9: console->phone %.2f / %.2f / %.2f ms, phone->console "
      "%.2f / %.2f / %.2f ms\n",
      label.toLocal8Bit().constData(), percentile(down, 0.9) / 1000, percentile(down, 0.95) / 1000,
      percentile(down, 0.999) / 1000, percentile(up, 0.9) / 1000, percentile(up, 0.95) / 1000,
      percentile(up, 0.999) / 1000);
  // The load closes its sockets while the relays still run; they are stopped only when this method
  // returns.
  for (const auto& p : load) p->waitForFinished(60000);
  f.ran = true;
  // The CPU figure per 1,000 rooms makes steps comparable: 0.45 of a core at 3000 rooms prints as
  // 15 %.
  std::printf(
      "  %-9s set up in %.0f s; %.0f frames/s arrived of %.0f/s sent (%.0f presses/s); "
      "hop p50/p99: console->phone %.2f / %.2f ms, phone->console %.2f / %.2f ms\n"
      "  %-9s memory: %.1f KiB per room over all relays (the fullest replica: %.1f KiB per room "
      "of its share; nats-server %.1f); CPU: relays %.1f %%, nats-server %.1f %% of a core, "
      "%.1f %% per 1,000 rooms; busiest load process %.1f %%\n",
      label.toLocal8Bit().constData(), openSeconds, f.framesPerSecond, f.offeredPerSecond,
      f.presses, f.downP50 / 1000, f.downP99 / 1000, f.upP50 / 1000, f.upP99 / 1000, "",
      f.kibPerRoom, f.kibPerRoomWorst, f.natsKibPerRoom, f.relayCpu * 100, f.natsCpu * 100,
      (f.relayCpu + f.natsCpu) * 100 / (rooms / 1000.0), f.workerCpuMax * 100);
  return f;
}

}  // namespace

// Returns 1 when a configuration of some step could not be measured, else 0; the memory verdicts
// are printed and do not change it.
int runScale(const QStringList& args) {
  QList<int> steps;
  for (const QString& s : option(args, QStringLiteral("--steps"), QStringLiteral("1000,3000,10000"))
                              .split(QLatin1Char(','), Qt::SkipEmptyParts))
    steps << s.toInt();
  const int workers = option(args, QStringLiteral("--workers"), QStringLiteral("6")).toInt();
  const int seconds = option(args, QStringLiteral("--seconds"), QStringLiteral("20")).toInt();
  const int phones = option(args, QStringLiteral("--phones"), QStringLiteral("8")).toInt();
  const int replicas = option(args, QStringLiteral("--replicas"), QStringLiteral("3")).toInt();
  const int setup = option(args, QStringLiteral("--setup-seconds"), QStringLiteral("180")).toInt();
  const bool nodelay = args.contains(QStringLiteral("--nodelay"));
  std::printf(
      "relay scale-out: rooms of a console and %d phones, a press per phone every 5 s, pings at "
      "the console's pace; %d replicas and nats-server beside one relay without NATS; %d load "
      "processes, %d s each\n",
      phones, replicas, workers, seconds);
  int status = 0;
  for (const int rooms : steps) {
    std::printf("\n%d rooms (%d phones)\n", rooms, rooms * phones);
    // The two configurations run one after the other: measure has stopped all its processes when
    // it returns, so they do not compete for the machine.
    const Figures one =
        measure(rooms, 1, workers, phones, seconds, setup, nodelay, QStringLiteral("one"));
    const Figures many = measure(rooms, replicas, workers, phones, seconds, setup, nodelay,
                                 QStringLiteral("%1 + NATS").arg(replicas));
    // Without both sides there is nothing to compare, but the remaining steps are still tried.
    if (!one.ran || !many.ran) {
      status = 1;
      continue;
    }
    // Gives 0 instead of dividing by zero, for instance when no hop was recorded.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf(
        "  ratios, replicas / one: frames/s %.2fx, p99 console->phone %.2fx, phone->console "
        "%.2fx, memory per room %.2fx, CPU per 1,000 rooms %.2fx\n",
        ratio(many.framesPerSecond, one.framesPerSecond), ratio(many.downP99, one.downP99),
        ratio(many.upP99, one.upP99), ratio(many.kibPerRoom, one.kibPerRoom),
        ratio(many.relayCpu + many.natsCpu, one.relayCpu));
    // The replicas are held to the sum over all relays, not to the fullest one.
    std::printf("  memory per room <= 64 KiB: one %s, replicas %s\n",
                one.kibPerRoom <= 64 ? "met" : "MISSED", many.kibPerRoom <= 64 ? "met" : "MISSED");
  }
  return status;
}

// Exit codes: 2 when ports or output file are not given, 1 when the rooms did not open or the file
// cannot be written to, 0 after a full window.
int runScaleWorker(const QStringList& args) {
  QStringList portText = option(args, QStringLiteral("--ports"), QString())
                             .split(QLatin1Char(','), Qt::SkipEmptyParts);
  std::vector<quint16> ports;
  for (const QString& p : portText) ports.push_back(static_cast<quint16>(p.toUInt()));
  const int first = option(args, QStringLiteral("--first"), QStringLiteral("0")).toInt();
  const int rooms = option(args, QStringLiteral("--rooms"), QStringLiteral("100")).toInt();
  const int phones = option(args, QStringLiteral("--phones"), QStringLiteral("8")).toInt();
  const int seconds = option(args, QStringLiteral("--seconds"), QStringLiteral("20")).toInt();
  const QString outPath = option(args, QStringLiteral("--out"), QString());
  if (ports.empty() || outPath.isEmpty()) {
    std::fprintf(stderr, "bench-relay --worker: --ports and --out are needed\n");
    return 2;
  }
  // Before any socket is opened, as each takes a file descriptor.
  raiseOpenFileLimit();
  prctl(PR_SET_PDEATHSIG, SIGTERM);  // a run cut short leaves no load behind
  ScaleLoad load(ports, first, phones);
  // Rooms set up at once: all processes together under a relay's 64 pending heads.
  const int concurrent = option(args, QStringLiteral("--concurrent"), QStringLiteral("8")).toInt();
  const int setup = option(args, QStringLiteral("--setup-seconds"), QStringLiteral("180")).toInt();
  if (!load.open(rooms, concurrent, setup * 1000)) return 1;
  // Done after open, when the sockets exist. QDir::System brings in the entries that are no
  // regular files, sockets among them.
  if (args.contains(QStringLiteral("--nodelay"))) {
    // Every TCP socket of this process without Nagle, as browsers send.
    for (const QString& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
      const int one = 1;
      // Fails on descriptors that are not TCP sockets, which is of no account, so the result is
      // not looked at.
      setsockopt(fd.toInt(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
  }
  std::printf("ready\n");
  // Standard output is a pipe here and buffered in full; without the flush the parent would wait
  // for a word still held in this process.
  std::fflush(stdout);
  {
    // Waits in an event loop and not in a blocking read, because the pings and pongs of the open
    // rooms go on in this thread meanwhile.
    QEventLoop loop;
    // Any input starts the window, and the line itself is left unread. The block ends the
    // notifier's life here; kept longer, it would go on firing for the unread line during the run.
    QSocketNotifier stdinReady(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinReady, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
  }
  const double cpu0 = cpuSeconds(QCoreApplication::applicationPid());
  QElapsedTimer wall;
  wall.start();
  // 5000 ms is the press every 5 s that runScale announces.
  const ScaleLoad::Counts c = load.run(5000, seconds * 1000);
  const double cpuShare =
      (cpuSeconds(QCoreApplication::applicationPid()) - cpu0) / (wall.elapsed() / 1000.0);
  QFile out(outPath);
  if (!out.open(QIODevice::WriteOnly)) return 1;
  QTextStream s(&out);
  // Empty buckets are left out, which keeps the file short: most of the 100,001 may be zero.
  for (std::size_t i = 0; i < c.down.size(); ++i)
    if (c.down[i] != 0) s << "d " << i << ' ' << c.down[i] << '\n';
  for (std::size_t i = 0; i < c.up.size(); ++i)
    if (c.up[i] != 0) s << "u " << i << ' ' << c.up[i] << '\n';
  s.flush();
  out.close();
  // Sent, received, presses and this process's share of a core, in the order in which measure's
  // pattern captures them.
  std::printf("done %lld %lld %lld %.4f\n", static_cast<long long>(c.framesSent),
              static_cast<long long>(c.framesReceived), static_cast<long long>(c.presses),
              cpuShare);
  // Flushed before closing, so that the parent takes its CPU readings without waiting for the
  // sockets to close.
  std::fflush(stdout);
  load.close(20000);
  return 0;
}

}  // namespace buzz::bench
