// The front end's input-device starter: the console gets the source only once
// a device is plugged in, and from then on its presses reach the game and the
// answering Buzz! handset lights.

#include <QSignalSpy>
#include <QtTest>

#include "app/InputDeviceStarter.h"
#include "support/EngineRig.h"
#include "support/FakeInputDevices.h"

namespace {

using namespace buzz::testing;

struct Answering : buzz::FactListener {
  void onFact(const buzz::GameFact& f, const buzz::GameSnapshot&) override {
    if (const auto* j = std::get_if<buzz::fact::PressJudged>(&f)) rows.push_back(j->row);
    const auto* p = std::get_if<buzz::fact::PhaseChanged>(&f);
    if (p != nullptr && p->phase == buzz::Phase::Answering && buzz) lit = buzz->lit;
  }
  std::vector<int> rows;
  std::shared_ptr<FakeDeviceState> buzz;
  std::vector<bool> lit;
};

}  // namespace

class InputDeviceStarterTest : public QObject {
  Q_OBJECT
 private slots:
  void givesTheSourceOnceADeviceIsPlugged();
};

void InputDeviceStarterTest::givesTheSourceOnceADeviceIsPlugged() {
  Rig rig(buzz::GameType::BrainRing);
  FakeInputDeviceList list(rig.clock);
  Answering hall;
  InputDeviceStarter starter(rig.console, list, rig.clock);
  QSignalSpy started(&starter, &InputDeviceStarter::startedNow);
  // The console's clock runs while the starter's timer waits (no question polls yet).
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { rig.clock.advance(50); });
  ticking.start(50);

  // Nothing plugged: it keeps looking, and the console stays as it was.
  QTRY_VERIFY_WITH_TIMEOUT(list.scans >= 2, 3000);
  QVERIFY(!starter.started());

  hall.buzz = list.plug(devices::buzz("/dev/input/event5", "usb-1"));
  const std::string key = hall.buzz->identity.key();
  starter.source().setBindings({{key, 0x2c0 + 5, 2}});  // handset 2's red button
  QTRY_VERIFY_WITH_TIMEOUT(starter.started(), 3000);
  QCOMPARE(started.count(), 1);
  rig.console.facts().subscribe(hall);  // after the lamps, to see what they did

  ticking.stop();
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.ctx.teams.refreshTeamViews();
  rig.engine.OnStart();
  rig.engine.OnRestart();
  rig.run(4000);  // the random delay, the signal
  const std::int64_t us = list.deviceUs(rig.clock.nowTicks() - 20);
  hall.buzz->waiting = {{buzz::input::kKey, 0x2c5, 1, us},
                        {buzz::input::kSyn, buzz::input::kSynReport, 0, us}};
  rig.run(30);
  QCOMPARE(hall.rows, std::vector<int>{1});
  QCOMPARE(hall.lit, (std::vector<bool>{false, true, false, false}));
  rig.console.facts().unsubscribe(hall);
}

QTEST_GUILESS_MAIN(InputDeviceStarterTest)
#include "tst_input_device_starter.moc"
