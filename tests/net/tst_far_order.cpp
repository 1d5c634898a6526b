// A phone at home (250 ms of round trip, 0 to 120 ms of jitter each way,
// through WanProxy) and one in the hall press in turn, the far one first or
// second, 60 or 40 ms apart: the real console, its LAN server and its
// clock-synced phone source on the steady clock judge the earlier touch, as
// the hall's press order shows it, though the far press arrives over 60 ms
// after the near one. First to arrive would judge every far-first question
// wrongly; on the far phone's hard clock bound (half its round trip) every
// question would be a draw.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>
#include <chrono>
#include <memory>
#include <sstream>

#include "LanAttachment.h"
#include "SyncedSource.h"
#include "console/Console.h"
#include "platform/StdRandomSource.h"
#include "platform/SteadyMillisClock.h"
#include "support/ConsoleInternals.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"
#include "support/QtTimerHost.h"
#include "support/SimPhone.h"
#include "support/WanProxy.h"

using buzz::testing::SimPhone;
using buzz::testing::WanProfile;
using buzz::testing::WanProxy;

namespace {

QByteArray json(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A phone's page as far as this test needs it: it joins its row, answers
// every ping with its own clock at once, and presses when told.
struct Phone {
  int row = 0;
  SimPhone clock;
  QWebSocket ws;
  bool joined = false;
  int seq = 0;
  double reading(double steadyMs) const { return clock.readingAt(steadyMs * 10); }
};

}  // namespace

class TstFarOrder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void earlierTouchWins_data();
  void earlierTouchWins();
  void aTeamThatMayNotAnswerIsNotWaitedFor();

 private:
  void hook(Phone& p, quint16 port);
  // Waits until the engine judged a press of this question; null after ms.
  const buzz::PressRecord* judged(int ms);

  buzz::SteadyMillisClock clock;
  buzz::StdRandomSource random;
  buzz::testing::FakeSounds sounds;
  buzz::testing::FakeBeeper beeper;
  buzz::testing::MemoryFileSystem files;
  std::ostringstream diagnostics;
  std::unique_ptr<buzz::Console> console;
  buzznet::LanAttachment lan;
  buzz::QuestionEngine* engine = nullptr;
  std::unique_ptr<buzz::testing::QtTimerHost> timers;
  std::unique_ptr<buzz::testing::HeldBoxes> boxes;
  std::unique_ptr<WanProxy> proxy;
  Phone far, near;
};

void TstFarOrder::initTestCase() {
  buzz::ConsoleSettings settings;
  settings.format = &buzz::FormatCatalog::builtIn(buzz::GameType::MultiBrain);
  settings.portName = "CON";
  settings.logPath = "scores.log";
  console = std::make_unique<buzz::Console>(
      settings, buzz::ConsolePorts{clock, random, sounds, beeper, nullptr, files, diagnostics});
  for (int i = 0; i < 2; ++i) {
    buzz::ConsoleInternals::teams(*console).setTeamName(i, "Команда " + std::to_string(i + 1),
                                                        false);
    buzz::ConsoleInternals::teams(*console).setTeamButton(i, i + 1, false);
  }
  lan = buzznet::attachLan(*console, std::make_unique<buzznet::SyncedSource>(clock), diagnostics);
  timers = std::make_unique<buzz::testing::QtTimerHost>(engine);
  boxes = std::make_unique<buzz::testing::HeldBoxes>(*console);
  boxes->boxMs = 50;
  boxes->verdict = buzz::Verdict::Yes;
  engine = &buzz::ConsoleInternals::engine(*console);
  console->start(*timers, *boxes);
  buzznet::LanSettings s;
  s.port = 0;
  s.address = QHostAddress::LocalHost;
  QVERIFY(lan.server->start(s));

  WanProfile home = WanProfile::even("rtt250", 250, 40);
  proxy = std::make_unique<WanProxy>(home, lan.server->port(), 7);
  far.row = 0;
  far.clock = SimPhone{123'456.0, 40};
  near.row = 1;
  near.clock = SimPhone{-5'000.0, -25};
  hook(far, proxy->port());
  hook(near, lan.server->port());
  QTRY_VERIFY_WITH_TIMEOUT(far.joined && near.joined, 10'000);
  // The join burst and the idle pings: the far phone's clock sync settles.
  QTest::qWait(4000);
  const auto* net = &static_cast<buzznet::SyncedSource&>(*lan.phones).source();
  QVERIFY2(net->longestHoldTicks() > net->hallHoldTicks(),
           "the far phone should lengthen the hold beyond the hall's");
}

void TstFarOrder::cleanupTestCase() {
  far.ws.close();
  near.ws.close();
  proxy.reset();
  lan.server.reset();
}

void TstFarOrder::hook(Phone& p, quint16 port) {
  connect(&p.ws, &QWebSocket::textMessageReceived, this, [this, &p](const QString& t) {
    const QJsonObject m = QJsonDocument::fromJson(t.toUtf8()).object();
    const QString type = m.value("type").toString();
    if (type == "hello") {
      p.ws.sendTextMessage(
          json({{"type", "join"}, {"code", lan.server->joinCode()}, {"row", p.row}}));
    } else if (type == "joined") {
      p.joined = true;
    } else if (type == "ping") {
      p.ws.sendTextMessage(
          json({{"type", "pong"}, {"id", m.value("id")}, {"pt", p.reading(WanProxy::nowMs())}}));
    }
  });
  p.ws.open(QUrl(QString("ws://127.0.0.1:%1/ws").arg(port)));
}

const buzz::PressRecord* TstFarOrder::judged(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    const auto& snap = console->facts().snapshot();
    if (const auto i = snap.presses.firstJudged()) return &snap.presses.presses()[*i];
    QTest::qWait(5);
  }
  return nullptr;
}

void TstFarOrder::earlierTouchWins_data() {
  QTest::addColumn<bool>("farFirst");
  QTest::addColumn<int>("gapMs");
  for (int gap : {60, 40}) {
    for (int k = 0; k < 2; ++k) {
      QTest::addRow("far first, %d ms, #%d", gap, k + 1) << true << gap;
      QTest::addRow("near first, %d ms, #%d", gap, k + 1) << false << gap;
    }
  }
}

void TstFarOrder::earlierTouchWins() {
  QFETCH(bool, farFirst);
  QFETCH(int, gapMs);
  QTRY_VERIFY_WITH_TIMEOUT(console->facts().snapshot().phase == buzz::Phase::Idle, 3000);
  console->startQuestion();
  QTest::qWait(300);
  console->callTime();
  QTest::qWait(200);
  Phone& first = farFirst ? far : near;
  Phone& second = farFirst ? near : far;
  auto press = [](Phone& p) {
    p.ws.sendTextMessage(
        json({{"type", "press"}, {"seq", ++p.seq}, {"pt", p.reading(WanProxy::nowMs())}}));
  };
  press(first);
  QElapsedTimer gap;
  gap.start();
  while (gap.nsecsElapsed() < static_cast<qint64>(gapMs) * 1'000'000) {
    QCoreApplication::processEvents();
  }
  press(second);
  const buzz::PressRecord* won = judged(3000);
  QVERIFY(won != nullptr);
  QCOMPARE(won->row, first.row);
  // Told apart, not drawn: the far phone's clock is known within about 10 ms.
  QVERIFY(!won->drawn);
  // Let the verdict end the question before the next.
  QTRY_VERIFY_WITH_TIMEOUT(console->facts().snapshot().phase == buzz::Phase::Idle, 3000);
}

// The far phone's team answers wrongly and may not answer again in this
// question: the console waits for the far phone no more (the panel's line
// goes), and waits again in the next question.
void TstFarOrder::aTeamThatMayNotAnswerIsNotWaitedFor() {
  QTRY_VERIFY_WITH_TIMEOUT(console->facts().snapshot().phase == buzz::Phase::Idle, 3000);
  QVERIFY(lan.server->farHoldMs().has_value());
  boxes->verdict = buzz::Verdict::No;
  console->startQuestion();
  QTest::qWait(300);
  console->callTime();
  QTest::qWait(200);
  far.ws.sendTextMessage(
      json({{"type", "press"}, {"seq", ++far.seq}, {"pt", far.reading(WanProxy::nowMs())}}));
  QTRY_VERIFY_WITH_TIMEOUT((console->facts().snapshot().mayAnswer & 1u) == 0 && boxes->verdicts > 0,
                           3000);
  QTRY_VERIFY_WITH_TIMEOUT(!lan.server->farHoldMs().has_value(), 1000);
  boxes->verdict = buzz::Verdict::Yes;
  console->resetQuestion();
  console->startQuestion();
  QTRY_VERIFY_WITH_TIMEOUT(lan.server->farHoldMs().has_value(), 1000);
  console->resetQuestion();
}

QTEST_GUILESS_MAIN(TstFarOrder)
#include "tst_far_order.moc"
