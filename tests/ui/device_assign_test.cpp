// "Press to assign" on the registration page, driven as the quiz master
// drives it: a click on a row's assign button, a press on a device (a fake
// behind the input-device port, stamped like the kernel's reports), the row's
// list showing the box button; the bindings in the settings file, and back
// after a restart, where the device's press plays as that box button.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <memory>
#include <sstream>

#include "app/DeviceBindingStore.h"
#include "console/Console.h"
#include "engine/QuestionEngine.h"
#include "input/InputDeviceSource.h"
#include "pages_test_support.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"
#include "teams/DeviceAssignColumn.h"

using namespace pagestest;
using buzz::GameType;
using buzz::InputEvent;

namespace {

constexpr std::uint16_t kRed2 = 0x2c5;  // a Buzz! handset's red button (handset 2)
constexpr std::uint16_t kRed3 = 0x2ca;

// One device that has buttons; its reports are queued by press().
class FakeDevice : public buzz::InputDevice {
 public:
  FakeDevice(std::string node, buzz::InputDeviceIdentity id, std::deque<InputEvent>& q)
      : node_(std::move(node)), id_(std::move(id)), queue_(q) {}
  const std::string& node() const override { return node_; }
  const buzz::InputDeviceIdentity& identity() const override { return id_; }
  const std::vector<std::uint16_t>& buttons() const override { return buttons_; }
  ReadStatus read(std::vector<InputEvent>& out) override {
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
    return ReadStatus::Ok;
  }

 private:
  std::string node_;
  buzz::InputDeviceIdentity id_;
  std::vector<std::uint16_t> buttons_{kRed2, kRed3};
  std::deque<InputEvent>& queue_;
};

// A Buzz! receiver on one USB port, its clock the console's.
class FakeList : public buzz::InputDeviceList {
 public:
  explicit FakeList(buzz::testing::FakeClock& clock) : clock_(clock) {
    id.vendor = 0x054c;
    id.product = 0x1000;
    id.physPath = "usb-0000:00:14.0-2/input0";
    id.name = "Logitech Logitech Buzz(tm) Controller V1";
  }
  std::vector<std::unique_ptr<buzz::InputDevice>> scan(
      const std::vector<std::string>& open) override {
    std::vector<std::unique_ptr<buzz::InputDevice>> out;
    if (open.empty()) out.push_back(std::make_unique<FakeDevice>("/dev/input/event7", id, queue));
    return out;
  }
  void takeMessages(std::vector<std::string>&) override {}
  std::int64_t nowUs() override { return std::int64_t{clock_.now} * 1000; }

  // One report: code down, then (a report later) up.
  void press(std::uint16_t code) {
    const std::int64_t t = nowUs();
    queue.push_back({buzz::input::kKey, code, 1, t});
    queue.push_back({buzz::input::kSyn, buzz::input::kSynReport, 0, t});
    queue.push_back({buzz::input::kKey, code, 0, t + 80'000});
    queue.push_back({buzz::input::kSyn, buzz::input::kSynReport, 0, t + 80'000});
  }

  buzz::InputDeviceIdentity id;
  std::deque<InputEvent> queue;

 private:
  buzz::testing::FakeClock& clock_;
};

// The views seam of the main sheet: the page's rows and the column's texts.
class Views : public buzz::TeamViews {
 public:
  void refreshTeamViews(const buzz::TeamTable&) override {
    if (page != nullptr) page->refreshFromTable();
    if (column != nullptr) column->refresh();
  }
  CTeams* page = nullptr;
  DeviceAssignColumn* column = nullptr;
};

// The registration page with its assign column on a console whose score log
// is in memory; the settings in an INI file that outlives the rig.
struct Rig {
  Rig(GameType type, const QString& settingsFile)
      : console(settings(type),
                buzz::ConsolePorts{clock, random, sounds, beeper, nullptr, files, out}),
        ctx(console.context()),
        list(clock),
        store(settingsFile) {
    console.onLineAppended([this](int index, const buzz::TeamRecord& row) {
      log.push_back(QString::fromStdString(buzz::cp1251ToUtf8(buzz::LogLine::format(index, row))));
    });
    console.setTeamViews(&views);
    source = static_cast<buzz::InputDeviceSource*>(
        console.addSource(std::make_unique<buzz::InputDeviceSource>(list, clock, out)));
    page = std::make_unique<CTeams>(ctx);
    page->setBeeper(&beeper);
    column = new DeviceAssignColumn(*page, ctx.teams, type, *source, store);
    column->setBeeper(&beeper);
    views.page = page.get();
    views.column = column;
  }
  ~Rig() { console.setTeamViews(nullptr); }
  static buzz::ConsoleSettings settings(GameType type) {
    buzz::ConsoleSettings s;
    s.type = type;
    return s;
  }
  void seed(int i, const QString& name, int button) {
    ctx.teams.setTeamName(i, cp(name), false);
    ctx.teams.mutableRow(i).button = button;
  }
  QComboBox* list_(int i) {
    return page->findChild<QComboBox*>(QStringLiteral("buttonList%1").arg(i));
  }
  QPushButton* assign(int i) {
    return page->findChild<QPushButton*>(QStringLiteral("assignDevice%1").arg(i));
  }
  QStringList shownButtons() {
    QStringList shown;
    for (int i = 0; i < ctx.teams.teamCount(); ++i) shown << list_(i)->currentText();
    return shown;
  }
  // Clicks row's assign button and presses code on the device; true once the
  // column has taken it.
  bool assignByPress(int row, std::uint16_t code) {
    QTest::mouseClick(assign(row), Qt::LeftButton);
    if (column->capturingRow() != row) return false;
    list.press(code);
    return QTest::qWaitFor([this] { return column->capturingRow() < 0; }, 2000);
  }

  CountingBeeper beeper;
  buzz::testing::FakeClock clock{5'000'000};
  buzz::testing::ScriptedRandom random;
  buzz::testing::FakeSounds sounds;
  buzz::testing::MemoryFileSystem files;
  std::ostringstream out;
  buzz::Console console;
  buzz::AppContext& ctx;
  FakeList list;
  DeviceBindingStore store;
  buzz::InputDeviceSource* source = nullptr;
  Views views;
  QStringList log;
  std::unique_ptr<CTeams> page;
  DeviceAssignColumn* column = nullptr;  // owned by the page
};

}  // namespace

class DeviceAssignTest : public QObject {
  Q_OBJECT
 private slots:
  void pressAssignsTheRow_data();
  void pressAssignsTheRow();
  void reassigningMovesTheBinding();
  void waitEnds_data();
  void waitEnds();
  void bindingsComeBackAfterARestart();
  void storeReadsOnlyPlausibleBindings_data();
  void storeReadsOnlyPlausibleBindings();

 private:
  QTemporaryDir dir_;
  QString settingsFile() const { return dir_.filePath(QStringLiteral("buzzpanel.ini")); }
  void init() { QFile::remove(settingsFile()); }
};

void DeviceAssignTest::pressAssignsTheRow_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QList<int>>("buttons");  // rows 0.. before
  QTest::addColumn<int>("row");
  QTest::addColumn<QStringList>("shown");  // the lists after
  QTest::addColumn<QStringList>("logged");
  QTest::addColumn<int>("bound");  // the box button the device button plays as
  // A row that holds a button keeps it: nothing to log.
  QTest::newRow("own button") << int(GameType::Brainzion) << QList<int>{3, 1, 2} << 0
                              << QStringList{"3", "1", "2", "", "", "", "", ""} << QStringList{}
                              << 3;
  // A row without one takes the lowest free one, as the log says.
  QTest::newRow("lowest free") << int(GameType::Brainzion) << QList<int>{1, 0, 2} << 1
                               << QStringList{"1", "3", "2", "", "", "", "", ""}
                               << QStringList{"1|Знатоки|3|200|0"} << 3;
  QTest::newRow("Brain-Ring's two")
      << int(GameType::BrainRing) << QList<int>{0, 1} << 0 << QStringList{"2", "1"}
      << QStringList{"0|Эрудиты|2|200|0"} << 2;
}

void DeviceAssignTest::pressAssignsTheRow() {
  QFETCH(int, type);
  QFETCH(QList<int>, buttons);
  QFETCH(int, row);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, logged);
  QFETCH(int, bound);
  init();
  Rig rig(static_cast<GameType>(type), settingsFile());
  const QStringList names{"Эрудиты", "Знатоки", "Совы"};
  for (int i = 0; i < buttons.size(); ++i) rig.seed(i, names[i], buttons[i]);
  QVERIFY(showActive(*rig.page));
  QCOMPARE(rig.assign(row)->text(), QStringLiteral("Геймпад…"));

  QTest::mouseClick(rig.assign(row), Qt::LeftButton);
  QCOMPARE(rig.assign(row)->text(), QStringLiteral("Нажмите кнопку…"));
  rig.list.press(kRed2);
  QTRY_COMPARE(rig.assign(row)->text(), QStringLiteral("Сменить геймпад"));
  QVERIFY(rig.assign(row)->toolTip().contains(QStringLiteral("Buzz(tm)")));
  QCOMPARE(rig.shownButtons(), shown.mid(0, rig.ctx.teams.teamCount()));
  QCOMPARE(rig.log, logged);
  const std::vector<buzz::ButtonBinding> expected{{rig.list.id.key(), kRed2, bound}};
  QVERIFY(DeviceBindingStore(settingsFile()).load() == expected);
  // The captured press did not play.
  QVERIFY(!rig.source->hasEvents());
}

void DeviceAssignTest::reassigningMovesTheBinding() {
  init();
  Rig rig(GameType::Brainzion, settingsFile());
  rig.seed(0, QStringLiteral("Эрудиты"), 1);
  rig.seed(1, QStringLiteral("Знатоки"), 2);
  QVERIFY(showActive(*rig.page));
  QVERIFY(rig.assignByPress(0, kRed2));
  // The same handset to the second team: the first loses it.
  QVERIFY(rig.assignByPress(1, kRed2));
  QCOMPARE(rig.assign(0)->text(), QStringLiteral("Геймпад…"));
  QCOMPARE(rig.assign(1)->text(), QStringLiteral("Сменить геймпад"));
  // Another handset for the second team: its first one goes.
  QVERIFY(rig.assignByPress(1, kRed3));
  const std::vector<buzz::ButtonBinding> expected{{rig.list.id.key(), kRed3, 2}};
  QVERIFY(rig.source->bindings() == expected);
  QVERIFY(DeviceBindingStore(settingsFile()).load() == expected);
  QVERIFY(rig.log.isEmpty());
}

void DeviceAssignTest::waitEnds_data() {
  QTest::addColumn<bool>("hide");
  QTest::newRow("second click") << false;
  QTest::newRow("page hidden") << true;
}

void DeviceAssignTest::waitEnds() {
  QFETCH(bool, hide);
  init();
  Rig rig(GameType::Brainzion, settingsFile());
  rig.seed(0, QStringLiteral("Эрудиты"), 0);
  QVERIFY(showActive(*rig.page));
  QTest::mouseClick(rig.assign(0), Qt::LeftButton);
  QCOMPARE(rig.column->capturingRow(), 0);
  if (hide)
    rig.page->hide();
  else
    QTest::mouseClick(rig.assign(0), Qt::LeftButton);
  QCOMPARE(rig.column->capturingRow(), -1);
  QCOMPARE(rig.assign(0)->text(), QStringLiteral("Геймпад…"));
  rig.list.press(kRed2);
  rig.source->poll();
  QTest::qWait(50);
  QVERIFY(rig.log.isEmpty());
  QVERIFY(rig.source->bindings().empty());
  QVERIFY(DeviceBindingStore(settingsFile()).load().empty());
}

void DeviceAssignTest::bindingsComeBackAfterARestart() {
  init();
  {
    Rig first(GameType::Brainzion, settingsFile());
    first.seed(0, QStringLiteral("Эрудиты"), 0);
    first.seed(1, QStringLiteral("Знатоки"), 1);
    QVERIFY(showActive(*first.page));
    QVERIFY(first.assignByPress(0, kRed3));
    QCOMPARE(first.shownButtons().mid(0, 2), (QStringList{"2", "1"}));
  }
  // The next start: the log gives the rows their buttons, the settings the handset.
  Rig rig(GameType::Brainzion, settingsFile());
  rig.seed(0, QStringLiteral("Эрудиты"), 2);
  rig.seed(1, QStringLiteral("Знатоки"), 1);
  QVERIFY(showActive(*rig.page));
  QCOMPARE(rig.assign(0)->text(), QStringLiteral("Сменить геймпад"));
  QCOMPARE(rig.assign(1)->text(), QStringLiteral("Геймпад…"));

  // The presentation: every row gives up its button and claims it afresh
  // with a press, here the handset's, through the question engine's poll.
  buzz::testing::FakePage game;
  buzz::testing::FakeTimers timers(&rig.clock);
  buzz::QuestionEngine& engine = rig.console.engine();
  engine.setPresentationHooks(rig.page.get());
  rig.console.start(timers, game);
  QTest::mouseClick(rig.page->findChild<QPushButton*>(QStringLiteral("presentation")),
                    Qt::LeftButton);
  QVERIFY(rig.ctx.teams.presentationMode());
  rig.log.clear();
  rig.clock.advance(500);
  rig.list.press(kRed3);
  engine.OnTimer(buzz::QuestionEngine::kPollTimer);
  // On the console's clock the press leaves once nothing earlier can still come.
  rig.clock.advance(10);
  engine.OnTimer(buzz::QuestionEngine::kPollTimer);
  QCOMPARE(rig.log, QStringList{"0|Эрудиты|2|200|0"});
  QCOMPARE(rig.list_(0)->currentText(), QStringLiteral("2"));
}

void DeviceAssignTest::storeReadsOnlyPlausibleBindings_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<int>("kept");  // of the two entries, which survive: bit 0 first, bit 1 second
  const QString good = QStringLiteral(
      "1\\device=054c:1000:p=usb-1/input0\n1\\code=709\n"
      "1\\button=3\n");
  const auto second = [](const QString& device, const QString& code, const QString& button) {
    return QStringLiteral("2\\device=%1\n2\\code=%2\n2\\button=%3\n").arg(device, code, button);
  };
  const QString key = QStringLiteral("045e:028e:s=0A1B");
  QTest::newRow("both good") << good + second(key, "304", "12") << 3;
  QTest::newRow("button 0") << good + second(key, "304", "0") << 1;
  QTest::newRow("button 13") << good + second(key, "304", "13") << 1;
  QTest::newRow("a keyboard key") << good + second(key, "30", "4") << 1;
  QTest::newRow("code not a number") << good + second(key, "x", "4") << 1;
  QTest::newRow("code past 16 bits") << good + second(key, "65824", "4") << 1;
  QTest::newRow("empty device") << good + second("", "304", "4") << 1;
  QTest::newRow("not a device key") << good + second("keyboard", "304", "4") << 1;
  QTest::newRow("control character") << good + second("045e:028e:s=\\t", "304", "4") << 1;
}

void DeviceAssignTest::storeReadsOnlyPlausibleBindings() {
  QFETCH(QString, ini);
  QFETCH(int, kept);
  init();
  {
    QFile f(settingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("[inputDevices]\n" + ini + "size=2\n").toUtf8());
  }
  const std::vector<buzz::ButtonBinding> all{{"054c:1000:p=usb-1/input0", 709, 3},
                                             {"045e:028e:s=0A1B", 304, 12}};
  std::vector<buzz::ButtonBinding> expected;
  for (int i = 0; i < 2; ++i) {
    if ((kept >> i) & 1) expected.push_back(all[static_cast<std::size_t>(i)]);
  }
  const std::vector<buzz::ButtonBinding> loaded = DeviceBindingStore(settingsFile()).load();
  QCOMPARE(loaded.size(), expected.size());
  for (std::size_t i = 0; i < loaded.size() && i < expected.size(); ++i) {
    QCOMPARE(QString::fromStdString(loaded[i].deviceKey),
             QString::fromStdString(expected[i].deviceKey));
    QCOMPARE(loaded[i].code, expected[i].code);
    QCOMPARE(loaded[i].button, expected[i].button);
  }
}

QTEST_MAIN(DeviceAssignTest)
#include "device_assign_test.moc"
