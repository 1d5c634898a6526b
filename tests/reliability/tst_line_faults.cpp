// The console's core on a real pseudo-terminal with the box simulator: random
// bytes at the line's full rate in "Брейн-Ринг" with every box answered Cancel,
// and the box unplugged and plugged back in the middle of a question.
//
// GARBAGE_SECONDS sets the length of the garbage run (default 10);
// linegarbage.sh runs it for a minute.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "LineRig.h"

using buzz::testing::LineRig;

namespace {

double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string rows(const buzz::TeamTable& t) {
  std::string s;
  for (int i = 0; i < buzz::TeamTable::kRows; ++i) {
    const auto& r = t.row(i);
    s += r.name + "/" + std::to_string(r.button) + "/" + std::to_string(r.money) + "/" +
         std::to_string(r.score) + ";";
  }
  return s;
}

}  // namespace

class LineFaultsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString boxPath_;
  std::unique_ptr<QProcess> sim_;
  QStringList simLines_;

  // Commands go to the simulator through a FIFO, so the feeder thread of the
  // garbage run can write to it while this thread is blocked in the link.
  int cmdFd_ = -1;
  void simSay(const QByteArray& text) {
    const char* p = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(cmdFd_, p, static_cast<std::size_t>(left));
      if (n <= 0) return;
      p += n;
      left -= n;
    }
  }
  // Its output is read as it comes: a full pipe would stall the simulator.
  void collect() {
    while (sim_->canReadLine()) {
      const QString l = QString::fromUtf8(sim_->readLine()).trimmed();
      // Byte traffic is dropped; an empty send ("tx garbage") marks the end.
      const bool traffic =
          (l.startsWith(QLatin1String("tx ")) && l != QLatin1String("tx garbage")) ||
          l.startsWith(QLatin1String("rx "));
      if (!traffic) simLines_ << l;
    }
  }
  bool simAwait(const QString& prefix, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      collect();
      for (int i = 0; i < simLines_.size(); ++i) {
        if (simLines_[i].startsWith(prefix)) {
          simLines_.removeAt(i);
          return true;
        }
      }
      buzz::testing::nestedLoop(20);
    }
    return false;
  }

  // Two teams on buttons 1 and 2, as the registration page would log them.
  void registerTeams(LineRig& rig) {
    rig.ctx->teams.setTeamName(0, "Эрудиты", true);
    rig.ctx->teams.setTeamButton(0, 1, true);
    rig.ctx->teams.setTeamName(1, "Знатоки", true);
    rig.ctx->teams.setTeamButton(1, 2, true);
    rig.ctx->teams.setTeamScore(1, 3, true);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    boxPath_ = dir_.filePath(QStringLiteral("box"));
    sim_ = std::make_unique<QProcess>();
    sim_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(sim_.get(), &QProcess::readyReadStandardOutput, this, [this] { collect(); });
    const QString fifo = dir_.filePath(QStringLiteral("commands"));
    QFile::remove(fifo);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    sim_->start(QStringLiteral(BOXSIM_PATH),
                {QStringLiteral("--link"), boxPath_, QStringLiteral("--seed"), QStringLiteral("11"),
                 QStringLiteral("--script"), fifo});
    QVERIFY(sim_->waitForStarted(5000));
    cmdFd_ = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(cmdFd_ >= 0);
    QVERIFY(sim_->waitForReadyRead(5000));
    QVERIFY(QFileInfo::exists(boxPath_));
  }
  void cleanup() {
    if (sim_) {
      simSay("quit\n");
      ::close(cmdFd_);
      cmdFd_ = -1;
      if (!sim_->waitForFinished(3000)) sim_->kill();
      sim_->waitForFinished(1000);
    }
    sim_.reset();
    simLines_.clear();
  }

  void garbageOnTheLineChangesNothing() {
    const int seconds = qEnvironmentVariableIntValue("GARBAGE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("GARBAGE_SECONDS")
                            : 10;
    LineRig rig(buzz::GameType::BrainRing, boxPath_.toStdString());
    const QString logPath = QString::fromStdString(rig.log->path());
    registerTeams(rig);
    rig.open();
    QVERIFY2(rig.out.str().find("Start fail mask") != std::string::npos, rig.out.str().c_str());
    const QByteArray logBefore = readAll(logPath);
    const std::string rowsBefore = rows(rig.ctx->teams);
    QVERIFY(!logBefore.isEmpty());

    // 5760 bytes a second, what 57600 baud carries (8N1: ten bits a byte),
    // fed by a thread of its own in small bursts that keep up with the wall
    // clock, so bytes go on arriving while the console blocks in a link wait.
    constexpr double kBytesPerMs = 5.76;
    rig.engine.OnStart();
    rig.timers.resetGaps();
    const int restartsBefore = rig.counted->restarts;
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    std::atomic<bool> stop{false};
    long long sent = 0;
    double fedSecs = 0;
    double feederLag = 0, lastFeed = 0;  // the feeder's longest pause, ms
    std::thread feeder([&] {
      const auto t0 = std::chrono::steady_clock::now();
      while (!stop) {
        const std::chrono::duration<double, std::milli> since =
            std::chrono::steady_clock::now() - t0;
        const auto due = static_cast<long long>(since.count() * kBytesPerMs);
        if (due > sent) simSay("garbage " + QByteArray::number(due - sent) + "\n");
        sent = std::max(sent, due);
        fedSecs = since.count() / 1000.0;
        feederLag = std::max(feederLag, since.count() - lastFeed);
        lastFeed = since.count();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    rig.run(seconds * 1000);
    stop = true;
    feeder.join();
    simSay("garbage 0\n");
    // The empty burst marks the end of what was sent.
    const bool finished = simAwait(QStringLiteral("tx garbage"), 10000);
    const double secs = static_cast<double>(wall.elapsed()) / 1000.0;
    const double busy = (cpuSeconds() - cpu0) / secs;

    qInfo(
        "garbage %ds: %.0f bytes/s, ticks=%ld longest-gap=%lldms verdicts=%d false-starts=%d "
        "errors=%d resets=%d cpu=%.0f%% losses=%llu longest-drain=%lldms(%zu events) "
        "longest-handler=%lldms "
        "gap-between=%d,%d feeder-lag=%.0fms",
        seconds, static_cast<double>(sent) / fedSecs, rig.timers.ticks,
        static_cast<long long>(rig.timers.maxGap.count()), rig.page.verdicts, rig.page.warnings,
        rig.page.errors, rig.counted->restarts - restartsBefore, busy * 100,
        static_cast<unsigned long long>(rig.link.lossCount()),
        static_cast<long long>(rig.counted->maxDrain.count()), rig.counted->maxDrainEvents,
        static_cast<long long>(rig.timers.maxHandler.count()), rig.timers.gapAfter,
        rig.timers.gapBefore, feederLag);
    QVERIFY2(finished, qPrintable(simLines_.join(QLatin1Char('\n')).right(2000)));
    QCOMPARE(rows(rig.ctx->teams), rowsBefore);
    QCOMPARE(readAll(logPath), logBefore);
    QVERIFY2(rig.page.verdicts + rig.page.warnings > 0, "the garbage never reached judging");
    // A drain reads only the packets that were waiting when it began, so under
    // a stream that never pauses one drain costs at most a read's 200 ms wait
    // for a packet that is still coming in; add a reset's two waits (the stop,
    // the restart, up to 400 ms each) when one ran, and slack for a loaded
    // machine. Measured here: about 200 ms in 10 s and 60 s runs.
    const long long allowed = (rig.counted->restarts > restartsBefore ? 1500 : 700);
    QVERIFY2(rig.timers.maxGap.count() < allowed,
             qPrintable(QString::number(rig.timers.maxGap.count())));
    QVERIFY(rig.link.portOpen());
  }

  void unplugInTheMiddleOfAQuestion() {
    LineRig rig(buzz::GameType::BrainRing, boxPath_.toStdString());
    registerTeams(rig);
    rig.open();
    rig.engine.OnStart();
    rig.engine.OnRestart();
    rig.run(2000);  // the random delay, the signal, the window begins
    QCOMPARE(rig.console->facts().snapshot().phase, buzz::Phase::TimeCalled);

    simSay("unplug\n");
    QVERIFY(simAwait(QStringLiteral("unplugged")));
    rig.run(200);  // the poll notices
    QVERIFY(!rig.link.portOpen());
    rig.timers.resetGaps();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    rig.run(1000);
    const double busy = (cpuSeconds() - cpu0) / (static_cast<double>(wall.elapsed()) / 1000.0);
    const auto gap = rig.timers.maxGap.count();

    rig.out.str("");
    simSay("replug\n");
    QVERIFY(simAwait(QStringLiteral("plugged")));
    QElapsedTimer back;
    back.start();
    while (!rig.link.portOpen() && back.elapsed() < 3000) rig.run(10);
    rig.engine.OnReset();
    const auto resetAfter = back.elapsed();
    qInfo("unplugged 1s: cpu=%.1f%% longest-gap=%lldms; reset works %lldms after the return",
          busy * 100, static_cast<long long>(gap), static_cast<long long>(resetAfter));
    QVERIFY2(busy < 0.30, qPrintable(QString::number(busy)));
    QVERIFY2(rig.out.str().find("Start fail mask") != std::string::npos, rig.out.str().c_str());
    // The link retries once a second; more than that only on a loaded machine.
    QVERIFY2(resetAfter < 1500, qPrintable(QString::number(resetAfter)));
    QCOMPARE(rig.console->facts().snapshot().phase, buzz::Phase::Idle);
  }
};

QTEST_GUILESS_MAIN(LineFaultsTest)
#include "tst_line_faults.moc"
