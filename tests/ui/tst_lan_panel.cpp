// The LAN panel: what the quiz master reads off it with the server on and off.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

#include "LanAttachment.h"
#include "RelayListener.h"
#include "UiTestSupport.h"
#include "lan/LanPanel.h"
#include "lan/OnlineChoice.h"
#include "lan/QrCodeWidget.h"
#include "support/ArrivalSource.h"
#include "support/FakeRelay.h"

class LanPanelTest : public QObject {
  Q_OBJECT
 private slots:
  void showsAddressQrAndCodeWhileOn();
  void boundAddressIsTheOnlyOneShown();
  void remoteCodeOnlyWhenAsked();
  void farPhonesShowTheirHold();
  void playsOnlineThroughTheRelay();
  void refusesARelayItWouldNotDial_data();
  void refusesARelayItWouldNotDial();
};

namespace {

// Every text the panel shows now: its visible labels and buttons, and the QR code.
QString shownTexts(const LanPanel& panel) {
  QStringList out;
  for (const QLabel* l : panel.findChildren<QLabel*>()) {
    if (l->isVisibleTo(&panel)) out << l->text();
  }
  for (const QPushButton* b : panel.findChildren<QPushButton*>()) {
    if (b->isVisibleTo(&panel)) out << b->text();
  }
  out << panel.findChild<QrCodeWidget*>("lanQr")->text();
  return out.join('\n').remove(' ');
}

// Phones whose presses wait as long as the test says.
class FarPhones : public buzznet::testing::ArrivalSource {
 public:
  using ArrivalSource::ArrivalSource;
  std::optional<int> farHoldMs() const override { return hold; }
  std::optional<int> hold;
};

}  // namespace

void LanPanelTest::showsAddressQrAndCodeWhileOn() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  const buzznet::LanSettings settings = loopbackLan();
  LanPanel panel(server, settings);
  auto* url = panel.findChild<QLabel*>("lanUrl");
  auto* code = panel.findChild<QLabel*>("lanCode");
  auto* qr = panel.findChild<QrCodeWidget*>("lanQr");
  auto* toggle = panel.findChild<QPushButton*>("lanToggle");
  QVERIFY(url && code && qr && toggle);

  panel.turnOn();
  QVERIFY(server.running());
  QVERIFY(panel.isVisible());
  const QString expected = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
  QCOMPARE(url->text(), expected);
  QCOMPARE(qr->text(), expected);
  QVERIFY(qr->modules() >= 21);  // a version 1 code at least
  QCOMPARE(code->text().remove(' '), server.joinCode());
  QVERIFY(QRegularExpression("^[0-9]{6}$").match(server.joinCode()).hasMatch());
  // The code is for the console's screen only, never its diagnostic stream.
  QVERIFY(!QString::fromStdString(rig.out.str()).contains(server.joinCode()));

  toggle->click();
  QVERIFY(!server.running());
  QCOMPARE(url->text(), QStringLiteral("сервер выключен"));
  QCOMPARE(qr->modules(), 0);
  toggle->click();
  QVERIFY(server.running());
}

void LanPanelTest::boundAddressIsTheOnlyOneShown() {
  QCOMPARE(LanPanel::reachableAddresses(QHostAddress("10.1.2.3")), QStringList{"10.1.2.3"});
  const QStringList all = LanPanel::reachableAddresses(QHostAddress::Any);
  QVERIFY(!all.isEmpty());
  for (const QString& a : all) {
    QVERIFY2(QHostAddress(a).protocol() == QAbstractSocket::IPv4Protocol, qPrintable(a));
    QVERIFY(a != "127.0.0.1" || all.size() == 1);
  }
}

void LanPanelTest::remoteCodeOnlyWhenAsked() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  LanPanel panel(server, loopbackLan());
  auto* show = panel.findChild<QPushButton*>("lanShowRemoteCode");
  QVERIFY(show);
  panel.turnOn();
  const QString code = server.hostCode();
  QVERIFY(QRegularExpression("^[0-9]{8}$").match(code).hasMatch());
  // The players may be reading the panel: neither the code nor the remote's
  // address is in the QR code, and the code is not shown at first.
  auto* qr = panel.findChild<QrCodeWidget*>("lanQr");
  QVERIFY(!qr->text().contains("host") && !qr->text().contains(code));
  QVERIFY2(!shownTexts(panel).contains(code), qPrintable(shownTexts(panel)));
  QCOMPARE(show->text(), QStringLiteral("Показать код пульта"));

  show->click();
  QVERIFY(shownTexts(panel).contains(code));
  QCOMPARE(show->text(), QStringLiteral("Скрыть код пульта"));
  show->click();
  QVERIFY(!shownTexts(panel).contains(code));

  // Shown, then the panel closed: reopened, the code is hidden again.
  show->click();
  QVERIFY(shownTexts(panel).contains(code));
  panel.hide();
  panel.turnOn();
  QVERIFY(!shownTexts(panel).contains(code));
  // And with the server turned off and on again.
  show->click();
  panel.findChild<QPushButton*>("lanToggle")->click();
  QVERIFY(!show->isEnabled());
  panel.findChild<QPushButton*>("lanToggle")->click();
  QVERIFY(!shownTexts(panel).contains(code));
}

// While phones far away lengthen the hold, the panel says how long presses
// wait; with every phone near it says nothing of it.
void LanPanelTest::farPhonesShowTheirHold() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  auto source = std::make_unique<FarPhones>(rig.clock);
  FarPhones& phones = *source;
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  buzznet::LanAttachment lan = buzznet::attachLan(*rig.console, std::move(source), rig.out, attach);
  LanPanel panel(*lan.server, loopbackLan());
  panel.turnOn();
  QVERIFY(!shownTexts(panel).contains(QStringLiteral("посети")));
  phones.hold = 183;
  QTRY_VERIFY_WITH_TIMEOUT(shownTexts(panel).contains(QStringLiteral("посети:ждёмдо183мс")), 3000);
  phones.hold = std::nullopt;
  QTRY_VERIFY_WITH_TIMEOUT(!shownTexts(panel).contains(QStringLiteral("посети")), 3000);
  phones.hold = 240;
  panel.turnOff();
  QVERIFY(!shownTexts(panel).contains(QStringLiteral("посети")));
}

void LanPanelTest::playsOnlineThroughTheRelay() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  buzznet::testing::FakeRelay relay;
  buzznet::RelayListener link(rig.out);
  QTemporaryDir dir;
  const QString file = dir.filePath("settings.ini");
  auto choice = std::make_unique<OnlineChoice>(file);
  {
    LanPanel panel(server, loopbackLan(), nullptr, &link, choice.get());
    auto* online = panel.findChild<QCheckBox*>("lanOnline");
    auto* address = panel.findChild<QLineEdit*>("lanRelay");
    auto* url = panel.findChild<QLabel*>("lanOnlineUrl");
    auto* qr = panel.findChild<QrCodeWidget*>("lanOnlineQr");
    auto* code = panel.findChild<QLabel*>("lanCode");
    QVERIFY(online && address && url && qr && code);
    QVERIFY(!online->isChecked());

    // Online only, the LAN's port closed: the relay's room and the game's code.
    address->setText(relay.url());
    online->click();
    QVERIFY(QTest::qWaitFor([&] { return !relay.room().isEmpty(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return url->text().contains(relay.room()); }, 3000));
    QVERIFY(!server.running());
    QCOMPARE(QUrl(url->text()).host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(QUrlQuery(QUrl(url->text())).queryItemValue("room"), relay.room());
    QCOMPARE(qr->text(), url->text());
    QCOMPARE(code->text().remove(' '), server.joinCode());
    QVERIFY(panel.findChild<QLabel*>("lanOnlineState")->text().contains("127.0.0.1"));
    // The secret is nowhere on the panel, nor in the log.
    QVERIFY(!shownTexts(panel).contains(relay.secret()));
    QVERIFY(!panel.findChild<QPlainTextEdit*>("lanStatus")->toPlainText().contains(relay.secret()));
    QVERIFY(!QString::fromStdString(rig.out.str()).contains(relay.secret()));

    // Remembered for the next start.
    QVERIFY(OnlineChoice(file).on());
    QCOMPARE(OnlineChoice(file).relay(), relay.url());

    online->click();
    QCOMPARE(link.state(), buzznet::RelayListener::State::Off);
    QVERIFY(!qr->isVisibleTo(&panel));
    QCOMPARE(code->text(), QStringLiteral("—"));
    QVERIFY(!OnlineChoice(file).on());
    QCOMPARE(OnlineChoice(file).relay(), relay.url());
  }
  // Left on, the next panel plays online again once turned on.
  choice->remember(true, relay.url());
  LanPanel again(server, loopbackLan(), nullptr, &link, choice.get());
  QCOMPARE(again.findChild<QLineEdit*>("lanRelay")->text(), relay.url());
  again.turnOn();
  QVERIFY(link.started());
  QVERIFY(again.findChild<QCheckBox*>("lanOnline")->isChecked());
  again.turnOff();
  QVERIFY(!link.started());
}

void LanPanelTest::refusesARelayItWouldNotDial_data() {
  QTest::addColumn<QString>("address");
  QTest::newRow("plain ws elsewhere") << "ws://relay.example.org";
  QTest::newRow("not an address") << "relay example";
  QTest::newRow("empty") << "";
}

void LanPanelTest::refusesARelayItWouldNotDial() {
  QFETCH(QString, address);
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::RelayListener link(rig.out);
  QTemporaryDir dir;
  OnlineChoice choice(dir.filePath("settings.ini"));
  LanPanel panel(*lan.server, loopbackLan(), nullptr, &link, &choice);
  auto* online = panel.findChild<QCheckBox*>("lanOnline");
  panel.findChild<QLineEdit*>("lanRelay")->setText(address);
  online->click();
  QVERIFY(!online->isChecked());
  QVERIFY(!link.started());
  QVERIFY(panel.findChild<QPlainTextEdit*>("lanStatus")->toPlainText().contains("wss://"));
  QVERIFY(!choice.on());
}

QTEST_MAIN(LanPanelTest)
#include "tst_lan_panel.moc"
