// "Press to assign" on the registration page, driven as the quiz master
// drives it: a click on a row's assign button, a press on a device (a fake
// Buzz! receiver behind the input-device port, stamped like the kernel's reports), the row's
// list showing the box button; the bindings in the settings file, and back
// after a restart, where the device's press plays as that box button.

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sstream>

#include "app/DeviceAccessNotice.h"
#include "app/DeviceBindingStore.h"
#include "console/Console.h"
#include "engine/QuestionEngine.h"
#include "input/InputDeviceSource.h"
#include "pages_test_support.h"
#include "support/ConsoleInternals.h"
#include "support/FakeInputDevices.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"
#include "teams/DeviceAssignColumn.h"

using namespace buzz::testing;
using buzz::GameType;

namespace {

constexpr std::uint16_t kRed2 = 0x2c5;  // a Buzz! handset's red button (handset 2)
constexpr std::uint16_t kRed3 = 0x2ca;

// Presses the receiver's button code in one report and lets go a report later,
// stamped on the device clock as the kernel would.
void pressOn(buzz::testing::FakeInputDeviceList& list, buzz::testing::FakeDeviceState& device,
             std::uint16_t code) {
  const std::int64_t t = list.nowUs();
  device.waiting.insert(device.waiting.end(),
                        {{buzz::input::kKey, code, 1, t},
                         {buzz::input::kSyn, buzz::input::kSynReport, 0, t},
                         {buzz::input::kKey, code, 0, t + 80'000},
                         {buzz::input::kSyn, buzz::input::kSynReport, 0, t + 80'000}});
}

// The views seam of the main sheet: the page's rows and the column's texts.
class Views : public buzz::TeamViews {
 public:
  void refreshTeamViews(const buzz::TeamTable&) override {
    if (page != nullptr) page->refreshFromTable();
    if (column != nullptr) column->refresh();
  }
  RegistrationPage* page = nullptr;
  DeviceAssignColumn* column = nullptr;
};

// The registration page with its assign column on a console whose score log
// is in memory; the settings in an INI file that outlives the rig.
struct Rig {
  Rig(GameType type, const QString& settingsFile)
      : console(settings(type),
                buzz::ConsolePorts{clock, random, sounds, beeper, nullptr, files, out}),
        ctx(buzz::ConsoleInternals::context(console)),
        list(clock),
        receiver(list.plug(
            buzz::testing::devices::buzz("/dev/input/event7", "usb-0000:00:14.0-2/input0"))),
        store(settingsFile) {
    console.onLineAppended([this](int index, const buzz::TeamRecord& row) {
      log.push_back(QString::fromStdString(buzz::cp1251ToUtf8(buzz::LogLine::format(index, row))));
    });
    console.setTeamViews(&views);
    source = static_cast<buzz::InputDeviceSource*>(
        console.addSource(std::make_unique<buzz::InputDeviceSource>(list, clock, out)));
    page = std::make_unique<RegistrationPage>(console);
    page->setBeeper(&beeper);
    column = new DeviceAssignColumn(*page, console, *source, store);
    column->setBeeper(&beeper);
    views.page = page.get();
    views.column = column;
  }
  ~Rig() { console.setTeamViews(nullptr); }
  static buzz::ConsoleSettings settings(GameType type) {
    buzz::ConsoleSettings s;
    s.format = &buzz::FormatCatalog::builtIn(type);
    return s;
  }
  void seed(int i, const QString& name, int button) {
    ctx.teams.setTeamName(i, name.toStdString(), false);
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
  void press(std::uint16_t code) { pressOn(list, *receiver, code); }
  bool assignByPress(int row, std::uint16_t code) {
    QTest::mouseClick(assign(row), Qt::LeftButton);
    if (column->capturingRow() != row) return false;
    press(code);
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
  buzz::testing::FakeInputDeviceList list;
  std::shared_ptr<buzz::testing::FakeDeviceState> receiver;
  DeviceBindingStore store;
  buzz::InputDeviceSource* source = nullptr;
  Views views;
  QStringList log;
  std::unique_ptr<RegistrationPage> page;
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
  void accessMessageShownOnce();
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
  rig.press(kRed2);
  QTRY_COMPARE(rig.assign(row)->text(), QStringLiteral("Сменить геймпад"));
  QVERIFY(rig.assign(row)->toolTip().contains(QStringLiteral("Buzz(tm)")));
  QCOMPARE(rig.shownButtons(), shown.mid(0, rig.ctx.teams.teamCount()));
  QCOMPARE(rig.log, logged);
  const std::vector<buzz::ButtonBinding> expected{{rig.receiver->identity.key(), kRed2, bound}};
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
  const std::vector<buzz::ButtonBinding> expected{{rig.receiver->identity.key(), kRed3, 2}};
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
  rig.press(kRed2);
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
  rig.console.setPresentationHooks(rig.page.get());
  rig.console.start(timers, game);
  QTest::mouseClick(rig.page->findChild<QPushButton*>(QStringLiteral("presentation")),
                    Qt::LeftButton);
  QVERIFY(rig.ctx.teams.presentationMode());
  rig.log.clear();
  rig.clock.advance(500);
  rig.press(kRed3);
  rig.console.fireTimer(buzz::QuestionEngine::kPollTimer);
  // On the console's clock the press leaves once nothing earlier can still come.
  rig.clock.advance(10);
  rig.console.fireTimer(buzz::QuestionEngine::kPollTimer);
  QCOMPARE(rig.log, QStringList{"0|Эрудиты|2|200|0"});
  QCOMPARE(rig.list_(0)->currentText(), QStringLiteral("2"));
}

void DeviceAssignTest::accessMessageShownOnce() {
  init();
  Rig rig(GameType::Brainzion, settingsFile());
  QVERIFY(showActive(*rig.page));
  DeviceAccessNotice notice(*rig.source, rig.page.get());
  notice.check();
  QVERIFY(notice.box() == nullptr);  // nothing refused yet

  const std::string refused =
      "Cannot read the input device /dev/input/event9: Permission denied. Add the user to the "
      "group 'input' (sudo usermod -aG input $USER, then log in again), or install the "
      "package's udev rule for joysticks.";
  rig.list.messages.push_back(refused);
  rig.clock.advance(1000);  // the source's next scan
  rig.source->poll();
  QTRY_VERIFY(notice.box() != nullptr);
  QMessageBox* box = notice.box();
  QVERIFY(box->isVisible());
  QVERIFY(!box->isModal());  // the game goes on behind it
  QCOMPARE(box->text(), DeviceAccessNotice::text());
  QVERIFY(box->text().contains(QStringLiteral("sudo usermod -aG input $USER")));
  QCOMPARE(box->detailedText(), QString::fromStdString(refused));

  // Closed, and another device refused: no second box.
  box->close();
  QTRY_VERIFY(notice.box() == nullptr);
  rig.list.messages.push_back(
      "Cannot read the input device /dev/input/event10: Permission denied.");
  rig.clock.advance(1000);
  rig.source->poll();
  notice.check();
  QVERIFY(notice.box() == nullptr);
  QVERIFY(rig.page->findChildren<QMessageBox*>().isEmpty());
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
#include "tst_device_assign.moc"
