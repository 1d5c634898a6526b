// The link and the Qt serial port against the box simulator on a real
// pseudo-terminal: the protocol end to end, cut packets, and the device
// vanishing and coming back while the 10 ms poll runs.

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>

#include "QtPortOpener.h"
#include "link/Link.h"
#include "platform/SteadyMillisClock.h"

namespace {

double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

class LinkSerialTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString linkPath_;
  std::unique_ptr<QProcess> sim_;
  QStringList simLines_;
  buzz::SteadyMillisClock clock_;
  QtPortOpener opener_;
  std::unique_ptr<buzz::Link> link_;

  void simSay(const QByteArray& line) {
    sim_->write(line + '\n');
    sim_->waitForBytesWritten(1000);
  }

  // Waits up to ms for a line of the simulator that starts with prefix.
  QString simAwait(const QString& prefix, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      while (sim_->canReadLine()) simLines_ << QString::fromUtf8(sim_->readLine()).trimmed();
      for (int i = 0; i < simLines_.size(); ++i) {
        if (simLines_[i].startsWith(prefix)) return simLines_.takeAt(i);
      }
      if (t.elapsed() > ms) return {};
      sim_->waitForReadyRead(50);
    }
  }

  // Runs the console's 10 ms poll in an event loop, like the game page's
  // timer, until done(events so far) holds or ms passed. Returns the events
  // it drained.
  using Done = std::function<bool(const std::vector<buzz::ButtonEvent>&)>;
  std::vector<buzz::ButtonEvent> poll(int ms, const Done& done = {}) {
    std::vector<buzz::ButtonEvent> got;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, &loop, [&] {
      if (link_->eventsWaiting()) {
        for (const auto& e : link_->drainEvents()) got.push_back(e);
      }
      if (done && done(got)) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    return got;
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    linkPath_ = dir_.filePath(QStringLiteral("box"));
    sim_ = std::make_unique<QProcess>();
    sim_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim_->start(QStringLiteral(BOXSIM_PATH),
                {QStringLiteral("--link"), linkPath_, QStringLiteral("--clock-start"),
                 QStringLiteral("4294960000")});
    QVERIFY(sim_->waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (!sim_->canReadLine() && t.elapsed() < 5000) sim_->waitForReadyRead(100);
    const QString first = QString::fromUtf8(sim_->readLine()).trimmed();
    QVERIFY2(first.startsWith(QLatin1String("/dev/")), qPrintable(first));
    QCOMPARE(QFileInfo(linkPath_).symLinkTarget(), first);

    link_ = std::make_unique<buzz::Link>(clock_, &opener_);
    QVERIFY(link_->open(linkPath_.toStdString(), 57600));
  }

  void cleanup() {
    link_.reset();
    if (sim_) {
      simSay("quit");
      if (!sim_->waitForFinished(3000)) sim_->kill();
      sim_->waitForFinished(1000);
      QVERIFY(!QFileInfo(linkPath_).isSymLink());  // the simulator removes its link
    }
    sim_.reset();
    simLines_.clear();
  }

  void commandsAreAnswered() {
    simSay("hold 3 12");
    QVERIFY(!simAwait(QStringLiteral("held")).isEmpty());
    std::uint16_t held = 0;
    QVERIFY(link_->sendRestart(held));
    QCOMPARE(held, std::uint16_t{0x0804});
    QVERIFY(!simAwait(QStringLiteral("rx 72")).isEmpty());

    // A press that a restart wait kept is still buffered when the stop comes.
    simSay("press 1");
    QVERIFY(!simAwait(QStringLiteral("tx 00 01")).isEmpty());
    QVERIFY(link_->sendRestart(held));
    QCOMPARE(link_->buffer().count(), 1);
    QVERIFY(link_->sendStop());
    QVERIFY(link_->buffer().empty());  // the acknowledgement empties the buffer

    std::uint32_t t1 = 0;
    std::uint32_t t2 = 0;
    QVERIFY(link_->readBoxTime(t1));
    QTest::qSleep(50);
    QVERIFY(link_->readBoxTime(t2));
    // The box clock runs in 0.1 ms ticks, across the wrap it started near.
    const std::uint32_t d = t2 - t1;
    QVERIFY2(d >= 400 && d < 5000, qPrintable(QString::number(d)));
  }

  void pressesArriveInOrder() {
    simSay("press 1");
    simSay("press 2 3");
    simSay("press 12");
    const auto events = poll(3000, [](const auto& got) { return got.size() >= 3; });
    QCOMPARE(events.size(), std::size_t{3});
    QCOMPARE(events[0].mask, std::uint16_t{0x0001});
    QCOMPARE(events[1].mask, std::uint16_t{0x0006});
    QCOMPARE(events[2].mask, std::uint16_t{0x0800});
    QCOMPARE(events[0].type, std::uint16_t{0});
    QVERIFY(static_cast<std::int32_t>(events[2].time - events[0].time) >= 0);
  }

  void pressBeforeTheReplyIsKept() {
    simSay("press 5");
    QVERIFY(!simAwait(QStringLiteral("tx 00 10")).isEmpty());
    std::uint16_t held = 0xFFFF;
    QVERIFY(link_->sendRestart(held));
    QCOMPARE(held, std::uint16_t{0});
    const auto events = link_->drainEvents();
    QCOMPARE(events.size(), std::size_t{1});
    QCOMPARE(events[0].mask, std::uint16_t{0x0010});
  }

  void silentBoxTimesOut() {
    simSay("silent on");
    QVERIFY(!simAwait(QStringLiteral("silent on")).isEmpty());
    QElapsedTimer t;
    t.start();
    std::uint16_t held = 0;
    QVERIFY(!link_->sendRestart(held));
    // 200 ms and the scheduling slack of a busy machine; a freeze is seconds.
    QVERIFY2(t.elapsed() >= 195 && t.elapsed() < 800, qPrintable(QString::number(t.elapsed())));
    QVERIFY(link_->portOpen());
  }

  void cutPacketIsDroppedAndTheLinkGoesOn() {
    simSay("cut 7");
    QVERIFY(!simAwait(QStringLiteral("tx 00 40 ")).isEmpty());
    QVERIFY(poll(600).empty());
    QVERIFY(link_->portOpen());
    simSay("press 4");
    const auto events = poll(1000, [](const auto& got) { return !got.empty(); });
    QCOMPARE(events.size(), std::size_t{1});
    QCOMPARE(events[0].mask, std::uint16_t{0x0008});
  }

  void portIsOpenedExclusively() {
    QVERIFY(opener_.open(linkPath_.toStdString(), 57600) == nullptr);
    QVERIFY(opener_.open(dir_.filePath(QStringLiteral("nothing")).toStdString(), 57600) == nullptr);
  }

  void simulatorRemovesItsLinkOnSigterm() {
    sim_->terminate();
    QVERIFY(sim_->waitForFinished(3000));
    QCOMPARE(sim_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim_->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(linkPath_));
    QVERIFY(!QFileInfo(linkPath_).isSymLink());
    sim_.reset();
  }

  void vanishingBoxIsReopenedWithoutSpinning() {
    simSay("unplug");
    QVERIFY(!simAwait(QStringLiteral("unplugged")).isEmpty());

    // The poll goes on over the dead port for a second: no crash, little CPU.
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    poll(1000);
    const double cpu = cpuSeconds() - cpu0;
    const double share = cpu / (static_cast<double>(wall.elapsed()) / 1000.0);
    QVERIFY2(share < 0.25, qPrintable(QStringLiteral("CPU share %1").arg(share)));
    QVERIFY(!link_->portOpen());
    QCOMPARE(link_->lossCount(), std::uint64_t{1});

    // A reset meanwhile fails at once: without a port nothing can answer, so
    // neither command waits.
    QElapsedTimer t;
    t.start();
    std::uint16_t held = 0;
    QVERIFY(!link_->sendStop());
    QVERIFY(!link_->sendRestart(held));
    QVERIFY2(t.elapsed() < 50, qPrintable(QString::number(t.elapsed())));

    simSay("replug");
    QVERIFY(!simAwait(QStringLiteral("plugged")).isEmpty());
    QElapsedTimer back;
    back.start();
    poll(3000, [&](const auto&) { return link_->portOpen(); });
    QVERIFY(link_->portOpen());
    QVERIFY2(back.elapsed() < 2000, qPrintable(QString::number(back.elapsed())));

    QVERIFY(link_->sendRestart(held));
    simSay("press 9");
    const auto events = poll(1000, [](const auto& got) { return !got.empty(); });
    QCOMPARE(events.size(), std::size_t{1});
    QCOMPARE(events[0].mask, std::uint16_t{0x0100});
  }
};

QTEST_GUILESS_MAIN(LinkSerialTest)
#include "tst_link_serial.moc"
